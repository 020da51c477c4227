import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import App from "./App";
import { tabRoundThePage } from "./components/layers";
import { installTexts } from "./i18n/translate";
import { watchTheHand } from "./lib/handPause";
import { SessionProvider } from "./session/SessionProvider";
import { SoundOutputProvider } from "./settings/SoundOutputProvider";
import { preloadScreens } from "./shell/sections";
import { TEXTS } from "./texts";

export function Root() {
  return (
    <StrictMode>
      <SessionProvider>
        <SoundOutputProvider>
          <App />
        </SoundOutputProvider>
      </SessionProvider>
    </StrictMode>
  );
}

/**
 * Starts the interface in the page's "root" element with the dictionary in
 * place; the screens take the answers of the first commands sent before it
 * (sendStartCommands). The browser's context menu is suppressed, a file
 * dropped on the window is not opened, the hand is watched from the first key (the focus ring
 * follows the keyboard), and Tab goes round at the page's ends.
 */
export function mountRoot(doc: Document = document): void {
  installTexts(TEXTS);
  const host = doc.getElementById("root");
  if (!host) throw new Error("#root missing");
  doc.addEventListener("contextmenu", (e) => e.preventDefault());
  doc.addEventListener("dragover", (e) => e.preventDefault());
  doc.addEventListener("drop", (e) => e.preventDefault());
  watchTheHand();
  tabRoundThePage();
  createRoot(host).render(<Root />);
  // The screens a start does not show are read once the first screen is on the window.
  afterFirstPaint(() => void preloadScreens().catch(() => {}));
}

function afterFirstPaint(then: () => void): void {
  if (typeof requestAnimationFrame !== "function") {
    setTimeout(then, 0);
    return;
  }
  requestAnimationFrame(() => setTimeout(then, 0));
}

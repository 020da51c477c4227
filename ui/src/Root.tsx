import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import App from "./App";
import { installTexts } from "./i18n/translate";
import { installFocusRing } from "./lib/focusRing";
import { SessionProvider } from "./session/SessionProvider";
import { SoundOutputProvider } from "./settings/SoundOutputProvider";
import { sendStartCommands } from "./ipc/startup";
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
 * place: the first commands go out before the first render. The browser's
 * context menu is suppressed, a file dropped on the window is not opened, and
 * the focus ring follows the keyboard.
 */
export function mountRoot(doc: Document = document): void {
  installTexts(TEXTS);
  const host = doc.getElementById("root");
  if (!host) throw new Error("#root missing");
  doc.addEventListener("contextmenu", (e) => e.preventDefault());
  doc.addEventListener("dragover", (e) => e.preventDefault());
  doc.addEventListener("drop", (e) => e.preventDefault());
  installFocusRing(doc);
  sendStartCommands();
  createRoot(host).render(<Root />);
}

import "@testing-library/jest-dom/vitest";
import { cleanup } from "@testing-library/react";
import { afterEach, vi } from "vitest";
import { installTexts } from "../i18n/translate";
import { resetLayerFocus } from "../components/layerFocus";
import { resetHandPauses } from "../lib/handPause";
import { TEXTS } from "../texts";

installTexts(TEXTS);

afterEach(() => {
  cleanup();
  resetLayerFocus();
  resetHandPauses();
  vi.useRealTimers();
  Reflect.deleteProperty(window, "__TAVRENA_INTERNALS__");
  delete document.documentElement.dataset.appInfo;
});

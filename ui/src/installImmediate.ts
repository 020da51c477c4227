// Imported first by the start, so that React's scheduler, loaded after it, finds the page's
// `setImmediate` (see lib/immediate.ts).
import { installImmediate } from "./lib/immediate";

installImmediate();

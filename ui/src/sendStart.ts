// Imported by the start right after installImmediate, before React and the screens: the
// start's first commands go out as soon as the page's script runs, and the native side answers
// them while the rest of the script is still being evaluated.
import { sendStartCommands } from "./ipc/startup";

sendStartCommands();

// The table of keys after the pop-up (keysAfterClose.ts) over the list group of focuses, and a pop-up over where the focus landed, at 1024 px wide.

import { SIZES } from "./harness";
import { keysAfterClose, popupOverLanding } from "./keysAfterClose";

keysAfterClose(SIZES[1], "list");
popupOverLanding(SIZES[1]);

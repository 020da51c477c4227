// The table of keys after the pop-up (keysAfterClose.ts) over the PDF group of focuses, and what ends its guard, at 1024 px wide.

import { SIZES } from "./harness";
import { keysAfterClose, whatEndsTheGuard } from "./keysAfterClose";

keysAfterClose(SIZES[1], "pdf");
whatEndsTheGuard(SIZES[1]);

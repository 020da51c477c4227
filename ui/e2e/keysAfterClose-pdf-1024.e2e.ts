// The table of keys after the pop-up (keysAfterClose.ts) over the PDF group of focuses, at 1024 px wide.

import { SIZES } from "./harness";
import { keysAfterClose } from "./keysAfterClose";

keysAfterClose(SIZES[1], "pdf");

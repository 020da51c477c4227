// A control nobody chose when something other than the cashier's keys moves (movedUnder.ts), at 1280 px wide.

import { SIZES } from "./harness";
import { movedUnder } from "./movedUnder";

movedUnder(SIZES[0]);

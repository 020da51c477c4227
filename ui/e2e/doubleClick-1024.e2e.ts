// Double clicks and bursts where something has just come under the pointer at the smallest window size (doubleClick.ts).

import { SIZES } from "./harness";
import { doubleClickScenarios } from "./doubleClick";

doubleClickScenarios(SIZES[1]);

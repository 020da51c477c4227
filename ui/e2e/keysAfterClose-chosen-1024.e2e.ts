// The keys after the pop-up (keysAfterClose.ts) on a control a key meant for the pop-up reached, until the cashier chooses it, at 1024 px wide.

import { SIZES } from "./harness";
import { untilChosen } from "./keysAfterClose";

untilChosen(SIZES[1]);

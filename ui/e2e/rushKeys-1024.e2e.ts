// A cashier's keys and aim at rush hour at the smallest window size (rushKeys.ts).

import { SIZES } from "./harness";
import { rushKeyScenarios } from "./rushKeys";

rushKeyScenarios(SIZES[1]);

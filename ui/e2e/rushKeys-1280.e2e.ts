// A cashier's keys and aim at rush hour at the usual desk size (rushKeys.ts).

import { SIZES } from "./harness";
import { rushKeyScenarios } from "./rushKeys";

rushKeyScenarios(SIZES[0]);

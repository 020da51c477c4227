// A cashier's keys and aim at rush hour (rushKeys.ts), at 1024 px wide; the table of keys after the
// pop-up runs beside it (keysAfterClose-*).

import { SIZES } from "./harness";
import { rushKeyScenarios } from "./rushKeys";

rushKeyScenarios(SIZES[1]);

// Every dialog by keys alone at the smallest window size (dialogKeys.ts).

import { SIZES } from "./harness";
import { dialogKeyScenarios } from "./dialogKeys";

dialogKeyScenarios(SIZES[1]);

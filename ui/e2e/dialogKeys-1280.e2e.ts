// Every dialog by keys alone at the usual desk size (dialogKeys.ts).

import { SIZES } from "./harness";
import { dialogKeyScenarios } from "./dialogKeys";

dialogKeyScenarios(SIZES[0]);

// The accessibility engine on every screen at the smallest window size (a11y.ts).

import { SIZES } from "./harness";
import { accessibilityScenarios } from "./a11y";

accessibilityScenarios(SIZES[1]);

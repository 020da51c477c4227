// A cashier's keys and aim at rush hour at the smallest window size (rushKeys.ts), with the keys after the
// pop-up over an order's steps and list; those over its print bar run beside it (rushPrint-1024).

import { SIZES } from "./harness";
import { keysAfterClose, rushKeyScenarios } from "./rushKeys";

keysAfterClose(SIZES[1], ["TAYYOR", "MIJOZGA TOPSHIRILDI", "the order's card", "nothing"]);
rushKeyScenarios(SIZES[1]);

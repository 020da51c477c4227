// A cashier's keys and aim at rush hour at the usual desk size (rushKeys.ts), with the keys after the
// pop-up over an order's steps and list; those over its print bar run beside it (rushPrint-1280).

import { SIZES } from "./harness";
import { keysAfterClose, rushKeyScenarios } from "./rushKeys";

keysAfterClose(SIZES[0], ["TAYYOR", "MIJOZGA TOPSHIRILDI", "the order's card", "nothing"]);
rushKeyScenarios(SIZES[0]);

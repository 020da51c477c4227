// Keys after the pop-up over an order's print bar, at the usual desk size (rushKeys.ts).

import { SIZES } from "./harness";
import { keysAfterClose } from "./rushKeys";

keysAfterClose(SIZES[0], ["Oshxona cheki", "Oshxona cheki of a waiting order", "the print box"]);

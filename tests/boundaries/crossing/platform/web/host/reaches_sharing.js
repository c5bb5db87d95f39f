// Two imports of a sharing script (one over two lines, one through import()) and one of a host
// script, which is no crossing.
import { shareFlight }
    from "./shares_flights.js";
import { keepsToItself } from "./keeps_to_itself.js";

export const later = () => import("./shares_flights.js");

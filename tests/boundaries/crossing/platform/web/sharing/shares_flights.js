// Flight sharing may use the host scripts: no crossing.
import { keepsToItself } from "./keeps_to_itself.js";

export const shareFlight = keepsToItself;

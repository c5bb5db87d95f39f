// The script each program's page loads: the page (host/flight_page.js) started with its flight
// sharing. The page's own scripts never import the sharing ones; this one brings the two together.
// The site serves both folders' files side by side, so an import names a file by itself.

import { startPage } from "./flight_page.js";
import { FlightSharing } from "./flight_sharing.js";

startPage((program, canvas, fly) => new FlightSharing(program, canvas, fly));

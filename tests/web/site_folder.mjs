// The site serves platform/web/host and platform/web/sharing side by side in one folder, so a
// sharing script names a host script by itself ("./scan_codes.js"). Run from the sources with
// `node --import site_folder.mjs`, such an import is found in the host folder, as in the site.
import { register } from "node:module";

register("./site_folder_hooks.mjs", import.meta.url);

// A flight as the link the program's page shares: "SITE/PROGRAM.html#flight.1.PROGRAM.DATA",
// what the page's encoder (platform/web/sharing/flight_link.js) makes of the same passes, so a
// flight flown on the desktop opens and replays in a browser. Deflate has many right outputs for
// one input: with the system's zlib, as Debian's Chromium has it, the link is the page's byte
// for byte; a zlib that picks other matches (Node.js's own) packs a long flight into other
// bytes that unpack alike. DATA is the base64url
// (no padding) of the raw-deflated body: the pass count as a varint, then the h, v, buttons and
// scan code columns as zigzag varints of each pass's difference from the one before, then the
// CRC-32 of all that, 4 bytes little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/scripted/scripted_platform.h"

// What the page opens: at most 75 minutes at 70 passes a second, and a fragment of 2 MiB.
inline constexpr size_t maxLinkPasses = 75 * 60 * 70;
inline constexpr size_t maxLinkFragment = 2 * 1024 * 1024;
// Where scripts/serve-web.sh serves the site.
inline constexpr const char* defaultLinkSite = "http://127.0.0.1:8000/";

// The body before compression.
std::vector<uint8_t> linkBody(const std::vector<InputStep>& flight);
// "flight.1.PROGRAM.DATA"; a flight the page would refuse is a UsageError.
std::string linkFragment(const std::string& program, const std::vector<InputStep>& flight);
// `url` as the folder the pages are in, ending in "/": an http or https address whose path
// holds only the characters an address keeps as they are (or %XX), with no query or fragment.
// Throws UsageError naming what is wrong.
std::string linkSite(const std::string& url);
// The whole link, for a site checked by linkSite.
std::string flightLink(const std::string& site, const std::string& program,
                       const std::vector<InputStep>& flight);

// The program a script's first line names, as the page's download ("recorded on checkerfly's
// page") and --record ("recorded by flightcap on checkerfly") write it; none where it names no
// program or more than one.
std::optional<std::string> programOfScript(const std::string& path);

/*
 * Packs a flight into the fragment of a web address and builds the full link around it. The steps
 * become columns of differences with a checksum, which are then deflated, written as base64url and
 * placed after the program's name. linkSite checks and normalises the folder address that
 * flightLink puts in front. Separately, programOfScript looks for the program's name in the
 * opening comment of a script.
 */
#include "tools/flightcap/links/flight_link.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string_view>

#include "tools/flightcap/flight/flight.h"
#include "tools/flightcap/messages/shown_text.h"
#include "tools/flightcap/messages/usage_error.h"

namespace {

constexpr int linkVersion = 1;

// Seven bits to a byte, lowest first, with the top bit set on every byte but the last. 300 becomes
// 0xAC 0x02, and values below 128 take one byte.
void putVarint(std::vector<uint8_t>& out, uint32_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<uint8_t>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<uint8_t>(value));
}

// 0, -1, 1, -2, ... as 0, 1, 2, 3, ...; a difference of two 16-bit readings fits 17 bits.
uint32_t zigzag(int32_t difference) {
    // -3 becomes 5 and 3 becomes 6. Small steps either way thus stay small and fit one varint
    // byte, where a plain cast would make -1 huge.
    return difference < 0 ? static_cast<uint32_t>(-2 * difference - 1)
                          : static_cast<uint32_t>(2 * difference);
}

template <typename Reading>
void putColumn(std::vector<uint8_t>& out, const std::vector<InputStep>& flight, Reading reading) {
    // The first reading is stored as its difference from 0. Readings 5, 5, 7 give differences 5,
    // 0, 2 and the bytes 10, 0, 4; a steady input gives runs of zeros, which deflate shrinks well.
    int32_t previous = 0;
    for (const InputStep& step : flight) {
        const int32_t value = reading(step);
        putVarint(out, zigzag(value - previous));
        previous = value;
    }
}

// The page's CompressionStream("deflate-raw"): zlib's defaults, no header.
std::vector<uint8_t> deflateRaw(const std::vector<uint8_t>& bytes) {
    z_stream stream{};
    // The negative window size asks zlib for raw deflate, without header or trailer.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw RunFailure("cannot start zlib's deflate");
    }
    // deflateBound gives the most that the output can need, so one call with Z_FINISH is enough
    // and no loop is required.
    std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    // Freed before the result is tested, so the throw below does not leak zlib's state.
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        throw RunFailure("zlib's deflate did not finish the flight");
    }
    return out;
}

// RFC 4648 section 5, without padding.
std::string base64Url(const std::vector<uint8_t>& bytes) {
    // EVP_EncodeBlock writes 4 characters for every 3 bytes begun, and then a zero byte, which the
    // extra 1 makes room for. 4 bytes need 8 characters, so 9 in all.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                       static_cast<int>(bytes.size()));
    // The returned length leaves out the zero byte, so this drops it. The padding can then be
    // found at the end.
    text.resize(static_cast<size_t>(length));
    while (!text.empty() && text.back() == '=') {
        text.pop_back();
    }
    std::replace(text.begin(), text.end(), '+', '-');
    std::replace(text.begin(), text.end(), '/', '_');
    return text;
}

// The characters a path keeps as they are (RFC 3986's unreserved, sub-delims, ":" and "@"),
// and "/"; "%" only before two hex digits.
bool pathCharacter(const std::string& path, size_t at) {
    const auto c = static_cast<unsigned char>(path[at]);
    if (std::isalnum(c) != 0 || std::string_view("-._~!$&'()*+,;=:@/").find(static_cast<char>(c)) !=
                                    std::string_view::npos) {
        return true;
    }
    const auto hex = [&](size_t i) {
        // The bounds test keeps a "%" at the very end of the path from reading past it.
        return i < path.size() && std::isxdigit(static_cast<unsigned char>(path[i])) != 0;
    };
    return c == '%' && hex(at + 1) && hex(at + 2);
}

bool hostCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.';
}

}  // namespace

std::vector<uint8_t> linkBody(const std::vector<InputStep>& flight) {
    std::vector<uint8_t> body;
    // Every column holds this many values, so the columns need no lengths of their own.
    putVarint(body, static_cast<uint32_t>(flight.size()));
    putColumn(body, flight, [](const InputStep& s) { return int32_t{s.horizontal}; });
    putColumn(body, flight, [](const InputStep& s) { return int32_t{s.vertical}; });
    putColumn(body, flight, [](const InputStep& s) { return int32_t{s.buttons}; });
    putColumn(body, flight, [](const InputStep& s) { return int32_t{s.scanCode}; });
    // Taken over the count and all four columns, before its own bytes are added.
    const auto check = static_cast<uint32_t>(
        crc32(crc32(0, nullptr, 0), body.data(), static_cast<uInt>(body.size())));
    for (int shift = 0; shift < 32; shift += 8) {
        // Lowest byte first on any machine: 0x11223344 is stored as 44 33 22 11.
        body.push_back(static_cast<uint8_t>(check >> shift));
    }
    return body;
}

std::string linkFragment(const std::string& program, const std::vector<InputStep>& flight) {
    if (flight.empty() || flight.size() > maxLinkPasses) {
        throw UsageError("the flight has " + std::to_string(flight.size()) +
                         " passes, and a link holds 1.." + std::to_string(maxLinkPasses));
    }
    // base64url has no dot, so the last dot marks where the data starts, whatever the program is
    // called.
    std::string fragment = "flight." + std::to_string(linkVersion) + "." + program + "." +
                           base64Url(deflateRaw(linkBody(flight)));
    // The length depends on how well the flight compresses, so it can only be checked once the
    // fragment is built.
    if (fragment.size() > maxLinkFragment) {
        throw UsageError("the flight's link would be " + std::to_string(fragment.size()) +
                         " characters, and a page opens " + std::to_string(maxLinkFragment) +
                         " at most: replay the script with --play instead");
    }
    return fragment;
}

std::string linkSite(const std::string& url) {
    const auto refuse = [&](const std::string& why) {
        // Returns the exception instead of throwing it, so that each use is a visible throw.
        return UsageError("--site: '" + shownText(url) + "' " + why);
    };
    // Lowered one character for another, so positions found here also hold in `url`. The path is
    // taken from `url`, because its case matters.
    std::string lowered = url;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    size_t schemeEnd = 0;
    if (lowered.starts_with("http://")) {
        schemeEnd = 7;
    } else if (lowered.starts_with("https://")) {
        schemeEnd = 8;
    } else {
        throw refuse("is not an http:// or https:// address");
    }
    // With no slash after the host, the path is empty and becomes "/" below.
    const size_t pathStart = std::min(url.find('/', schemeEnd), url.size());
    const std::string authority = url.substr(schemeEnd, pathStart - schemeEnd);
    std::string path = url.substr(pathStart);
    if (url.find_first_of("?#") != std::string::npos) {
        throw refuse("has a query or a fragment, which the link's own fragment would break");
    }
    // host, [IPv6] host, either with :port
    std::string host = authority;
    std::string port;
    // An IPv6 host has colons of its own, so its port can only be looked for after the closing
    // bracket.
    if (host.starts_with("[")) {
        const size_t close = host.find(']');
        if (close == std::string::npos ||
            !std::all_of(host.begin() + 1, host.begin() + static_cast<long>(close), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
            })) {
            throw refuse("has no host name");
        }
        port = host.substr(close + 1);
        host = host.substr(0, close + 1);
    } else {
        const size_t colon = host.find(':');
        if (colon != std::string::npos) {
            // The port keeps its colon, which lets the check below refuse other text after a
            // bracket and lets the result be joined as it is.
            port = host.substr(colon);
            host = host.substr(0, colon);
        }
        if (host.empty() || !std::all_of(host.begin(), host.end(), hostCharacter)) {
            throw refuse("has no host name, or one with characters no host name holds");
        }
    }
    // A colon and one to five digits. The size is tested before port[0] is read, and an empty port
    // means that none was given.
    if (!port.empty() && (port.size() < 2 || port.size() > 6 || port[0] != ':' ||
                          !std::all_of(port.begin() + 1, port.end(), [](char c) {
                              return std::isdigit(static_cast<unsigned char>(c)) != 0;
                          }))) {
        throw refuse("has a port that is not a number");
    }
    for (size_t at = 0; at < path.size(); ++at) {
        if (!pathCharacter(path, at)) {
            throw refuse("holds a character an address cannot carry as it is (write it as %XX)");
        }
    }
    if (path.ends_with(".html")) {
        throw refuse("names a page: give the folder the pages are in");
    }
    // flightLink appends the page's name directly, so the result has to end in a slash.
    if (!path.ends_with("/")) {
        path += '/';
    }
    // As a browser shows the address, and so as the page's own link starts.
    std::transform(host.begin(), host.end(), host.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    // A default port is dropped only for its own scheme: ":80" goes with http but stays with
    // https.
    if (port == (schemeEnd == 7 ? ":80" : ":443")) {
        port.clear();
    }
    return lowered.substr(0, schemeEnd) + host + port + path;
}

// `site` must come from linkSite, which guarantees the slash before the page name.
std::string flightLink(const std::string& site, const std::string& program,
                       const std::vector<InputStep>& flight) {
    return site + program + ".html#" + linkFragment(program, flight);
}

// Gives a name only when the first line is a comment that names exactly one known program. A file
// that cannot be opened gives nullopt too, not an error.
std::optional<std::string> programOfScript(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string line;
    if (!file || !std::getline(file, line) || !line.starts_with("#")) {
        return std::nullopt;
    }
    const auto isWordCharacter = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0;
    };
    std::optional<std::string> named;
    for (const SceneEntry& scene : sceneEntries()) {
        const std::string name = scene.name;
        // The search goes on one character after each hit, so a name inside a longer word does not
        // hide a proper one later in the line.
        for (size_t at = line.find(name); at != std::string::npos; at = line.find(name, at + 1)) {
            const size_t end = at + name.size();
            // Both neighbours must be other than letters or digits: a program called "sky" is
            // found in "# sky, low pass" but not in "# skyline".
            if ((at == 0 || !isWordCharacter(line[at - 1])) &&
                (end == line.size() || !isWordCharacter(line[end]))) {
                // The same name twice is fine, but two different names leave the choice open, so
                // none is returned.
                if (named && *named != name) {
                    return std::nullopt;
                }
                named = name;
            }
        }
    }
    return named;
}

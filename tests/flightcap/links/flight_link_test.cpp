// The share link in C++ against the page's encoder: the table of flights and links in
// tests/fixtures/flight_links.json, which the page's tests read too; the --site addresses that
// make a link and those that would break one; the program a script's first line names.
#include "tools/flightcap/links/flight_link.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/flightcap/messages/usage_error.h"

namespace {

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (const uint8_t byte : bytes) {
        // Two digits and the closing NUL that snprintf writes.
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

// The body a fragment's DATA unpacks to, as the page's decoder reads it.
std::vector<uint8_t> unpacked(const std::string& fragment) {
    std::string data = fragment.substr(fragment.rfind('.') + 1);
    // The fragment uses the URL form of base64 without padding, while EVP_DecodeBlock wants '+',
    // '/' and whole groups of four. Ten characters get two '=', and twelve get none because of the
    // outer remainder.
    std::replace(data.begin(), data.end(), '-', '+');
    std::replace(data.begin(), data.end(), '_', '/');
    data.append((4 - data.size() % 4) % 4, '=');
    std::vector<uint8_t> packed(data.size());
    const int decoded =
        EVP_DecodeBlock(packed.data(), reinterpret_cast<const unsigned char*>(data.data()),
                        static_cast<int>(data.size()));
    EXPECT_GE(decoded, 0) << fragment;
    // EVP_DecodeBlock counts the padding as decoded zero bytes. Ten characters padded to twelve
    // give 9, and taking off the two '=' leaves the true 7.
    packed.resize(static_cast<size_t>(std::max(decoded, 0)) -
                  static_cast<size_t>(std::count(data.end() - 2, data.end(), '=')));
    // zlib reads the allocator fields and the input fields during the init call, so they must be
    // zeroed before it.
    z_stream stream{};
    // Negative window bits mean raw deflate data, without the zlib header and checksum; 15 is the
    // largest window, 32 KB.
    inflateInit2(&stream, -15);
    std::vector<uint8_t> body(4 * 1024 * 1024);
    stream.next_in = packed.data();
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = body.data();
    stream.avail_out = static_cast<uInt>(body.size());
    // With Z_FINISH the whole body has to fit into the buffer in a single call; a larger body
    // would not reach Z_STREAM_END.
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END) << fragment;
    body.resize(stream.total_out);
    inflateEnd(&stream);
    return body;
}

// The body is byte for byte the page's. The table's links were made by the page's encoder in
// Node.js, whose own zlib packs longer flights into other bytes than the system's (the browser
// test holds flightcap's links equal to Chromium's): here the link is the page's in its prefix
// and in everything it unpacks to, and each side reads the other's.
TEST(FlightLink, EncodesTheTableOfFlightsAsThePageDoes) {
    std::ifstream file(FLIGHT_FIXTURES_DIR "/flight_links.json");
    const nlohmann::json table = nlohmann::json::parse(file);
    // An empty table would let the test pass without comparing a single flight.
    ASSERT_FALSE(table["cases"].empty());
    for (const auto& flightCase : table["cases"]) {
        SCOPED_TRACE(flightCase["name"].get<std::string>());
        std::vector<InputStep> flight;
        for (const auto& reading : flightCase["readings"]) {
            // A reading is h, v, buttons and scancode, in the order of InputStep's fields.
            flight.push_back({reading[0].get<int16_t>(), reading[1].get<int16_t>(),
                              reading[2].get<uint16_t>(), reading[3].get<uint8_t>()});
        }
        const std::string body = flightCase["body"].get<std::string>();
        EXPECT_EQ(hex(linkBody(flight)), body);
        const auto program = flightCase["program"].get<std::string>();
        const std::string fragment = linkFragment(program, flight);
        const std::string pages = flightCase["fragment"].get<std::string>();
        // Only the part before the last dot is compared as text, since the packed data after it
        // may differ between two versions of zlib. The unpacked bodies below cover the rest.
        EXPECT_EQ(fragment.substr(0, fragment.rfind('.')), pages.substr(0, pages.rfind('.')));
        EXPECT_EQ(hex(unpacked(fragment)), body);
        EXPECT_EQ(hex(unpacked(pages)), body);
    }
}

TEST(FlightLink, RefusesAFlightNoPageOpens) {
    EXPECT_THROW(linkFragment("checkerfly", {}), UsageError);
    // One pass too many is refused and exactly maxLinkPasses is taken, so the limit itself is a
    // valid length.
    EXPECT_THROW(linkFragment("checkerfly", std::vector<InputStep>(maxLinkPasses + 1)), UsageError);
    EXPECT_NO_THROW(linkFragment("checkerfly", std::vector<InputStep>(maxLinkPasses)));
}

TEST(FlightLink, TakesTheFolderOfAnHttpSiteAsABrowserWritesIt) {
    const struct {
        const char* given;
        const char* site;
    } good[] = {
        {"http://127.0.0.1:8000", "http://127.0.0.1:8000/"},
        {"https://example.org/flights", "https://example.org/flights/"},
        {"HTTPS://Example.ORG:443/Flights/", "https://example.org/Flights/"},
        {"http://example.org:80/a%20b/", "http://example.org/a%20b/"},
        {"http://[::1]:8080/", "http://[::1]:8080/"},
        {"https://host/~me/(x);v=1,2/", "https://host/~me/(x);v=1,2/"},
    };
    for (const auto& site : good) {
        SCOPED_TRACE(site.given);
        EXPECT_EQ(linkSite(site.given), site.site);
    }
    const struct {
        const char* given;
        const char* why;
    } bad[] = {
        {"ftp://example.org/", "not an http"},
        {"file:///usr/share/flight-demos/web/", "not an http"},
        {"javascript:alert(1)", "not an http"},
        {"example.org/flights", "not an http"},
        {"https://example.org/?page=1", "query or a fragment"},
        {"https://example.org/#top", "query or a fragment"},
        {"https://example.org/two words/", "cannot carry"},
        {"https://example.org/\"x\"/", "cannot carry"},
        {"https://example.org/caf\xc3\xa9/", "cannot carry"},
        {"https://example.org/50%/", "cannot carry"},
        {"https:///flights/", "no host"},
        {"https://user@example.org/", "no host"},
        {"https://example.org:http/", "port"},
        {"https://example.org/checkerfly.html", "names a page"},
    };
    for (const auto& site : bad) {
        SCOPED_TRACE(site.given);
        try {
            // The result is not needed, as only the exception counts; an address that is accepted
            // reaches the failure on the next line.
            linkSite(site.given);
            ADD_FAILURE() << "taken";
        } catch (const UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(site.why), std::string::npos) << error.what();
        }
    }
}

TEST(FlightLink, FindsTheProgramTheScriptsFirstLineNames) {
    const auto folder =
        std::filesystem::temp_directory_path() /
        ("flight-link-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    const struct {
        const char* firstLine;
        std::optional<std::string> program;
    } cases[] = {
        {"# h v buttons scancode: one line a pass, recorded on plasmafly's page", "plasmafly"},
        {"# h v buttons scancode: one line a pass, recorded by flightcap on mazewalk", "mazewalk"},
        {"# h v buttons scancode: one line a pass, recorded by flightcap", std::nullopt},
        {"# checkerfly, then plasmafly", std::nullopt},
        {"# mazewalkers", std::nullopt},
        {"0 0 0 0", std::nullopt},
    };
    for (const auto& script : cases) {
        SCOPED_TRACE(script.firstLine);
        const auto path = folder / "script.txt";
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before it is read. Opening it again truncates the file, and one path serves all the
        // cases.
        std::ofstream(path) << script.firstLine << "\n0 0 0 1\n";
        EXPECT_EQ(programOfScript(path.string()), script.program);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace

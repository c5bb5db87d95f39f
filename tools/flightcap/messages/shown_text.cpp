#include "tools/flightcap/messages/shown_text.h"

#include <vector>

namespace {

std::string escaped(char character) {
    const auto byte = static_cast<unsigned char>(character);
    if (byte == '\\') {
        return "\\\\";
    }
    if (byte >= 0x20 && byte < 0x7f) {
        return std::string(1, character);
    }
    static constexpr char hex[] = "0123456789abcdef";
    return {'\\', 'x', hex[byte >> 4], hex[byte & 15]};
}

constexpr std::string_view cutMark = "...";

// The escapes of the first bytes, as many as fit in the limit: all of them where they fit whole,
// else as many as fit beside the cut mark. Reads no further than the limit, however long the text.
std::vector<std::string> fittingEscapes(std::string_view::const_iterator first,
                                        std::string_view::const_iterator last, bool& cut) {
    std::vector<std::string> pieces;
    size_t length = 0;
    for (; first != last && length <= shownLimit; ++first) {
        pieces.push_back(escaped(*first));
        length += pieces.back().size();
    }
    cut = length > shownLimit;
    while (cut && length > shownLimit - cutMark.size()) {
        length -= pieces.back().size();
        pieces.pop_back();
    }
    return pieces;
}

}  // namespace

std::string shownText(std::string_view text) {
    bool cut = false;
    std::string shown;
    for (const std::string& piece : fittingEscapes(text.begin(), text.end(), cut)) {
        shown += piece;
    }
    return cut ? shown + std::string(cutMark) : shown;
}

std::string shownPath(const std::filesystem::path& path) {
    std::string shown;
#ifdef _WIN32
    // Windows keeps paths in UTF-16: shown by their UTF-8 bytes, as a POSIX path shows its own.
    for (const char8_t c : path.u8string()) {
        shown += escaped(static_cast<char>(c));
    }
#else
    for (const char c : path.native()) {
        shown += escaped(c);
    }
#endif
    return shown;
}

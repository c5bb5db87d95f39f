/*
 * Reads a text script into one input step for each line that is neither blank nor a comment, and
 * shapes the steps into a flight that ends with scan code 1. The file reader only opens the stream
 * and leaves the parsing to the stream version. Lines are checked from first to last, and the
 * first bad one throws, so no partial script is returned.
 */
#include "tools/flightcap/input_script.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/flightcap/usage_error.h"

namespace {

struct Field {
    const char* name;
    long min;
    long max;
};

// Indexed in step with the words of a line. Each range fits the type its value is cast to below.
constexpr Field fields[4] = {
    {"h", -32768, 32767},
    {"v", -32768, 32767},
    {"buttons", 0, 65535},
    {"scancode", 0, 255},
};

// '\r' is included because the file is read as binary, so Windows line ends reach the splitter.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && isBlank(line[at])) {
            ++at;
        }
        size_t end = at;
        while (end < line.size() && !isBlank(line[end])) {
            ++end;
        }
        // Blanks at the end of a line leave an empty stretch here, which must not become a word.
        // The callers can therefore take the first character of any word.
        if (end > at) {
            words.push_back(line.substr(at, end - at));
        }
        at = end;
    }
    return words;
}

}  // namespace

std::vector<InputStep> parseInputScript(std::istream& in, const std::string& name) {
    std::vector<InputStep> steps;
    std::string line;
    // Skipped lines are counted too, so the number in an error is the one an editor shows.
    for (long lineNumber = 1; std::getline(in, line); ++lineNumber) {
        const std::vector<std::string> words = splitWords(line);
        if (words.empty() || words.front().front() == '#') {
            continue;
        }
        const std::string where = name + ":" + std::to_string(lineNumber) + ": ";
        if (words.size() != 4) {
            throw UsageError(where + "expected four integers 'h v buttons scancode', found " +
                             std::to_string(words.size()) + " fields");
        }
        long values[4] = {};
        for (int i = 0; i < 4; ++i) {
            const std::string& word = words[static_cast<size_t>(i)];
            const char* first = word.data();
            const char* last = first + word.size();
            if (*first == '+') {
                ++first;  // from_chars takes no plus sign
            }
            // The whole word has to be used up: "12x" stops at the x and is refused, as is a lone
            // "+", which leaves nothing to read.
            const auto [end, error] = std::from_chars(first, last, values[i]);
            if (error != std::errc{} || end != last || first == last) {
                throw UsageError(where + fields[i].name + " '" + word + "' is not an integer");
            }
            // Checked before the casts below, which would otherwise turn 40000 into a negative
            // motion count.
            if (values[i] < fields[i].min || values[i] > fields[i].max) {
                throw UsageError(where + fields[i].name + " " + word + " is outside " +
                                 std::to_string(fields[i].min) + ".." +
                                 std::to_string(fields[i].max));
            }
        }
        steps.push_back({static_cast<int16_t>(values[0]), static_cast<int16_t>(values[1]),
                         static_cast<uint16_t>(values[2]), static_cast<uint8_t>(values[3])});
    }
    // getline stops in the same way at a read error and at the end, so this keeps a broken read
    // from passing as a shorter script.
    if (in.bad()) {
        throw UsageError(name + ": cannot be read");
    }
    if (steps.empty()) {
        throw UsageError(name + ": holds no input line, so there is no pass to fly");
    }
    return steps;
}

std::vector<InputStep> readInputScript(const std::string& path) {
    // Some systems open a folder as a stream and fail only on reading, so it is caught by name
    // first.
    if (std::filesystem::is_directory(path)) {
        throw UsageError(path + ": is a folder, not an input script");
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw UsageError(path + ": cannot open the input script");
    }
    return parseInputScript(file, path);
}

// The steps must not be empty, since back() is used below. The step that reads 1 is kept as the
// last pass, and those after it are dropped.
std::vector<InputStep> flightOfScript(std::vector<InputStep> steps) {
    for (size_t pass = 0; pass < steps.size(); ++pass) {
        if (steps[pass].scanCode == 1) {
            steps.resize(pass + 1);
            return steps;
        }
    }
    steps.back().scanCode = 1;
    return steps;
}

InputStep stillFlightStep(uint32_t pass, uint32_t passes) {
    InputStep step;
    // A flight of one pass reads 1 at once, in pass 0.
    step.scanCode = pass + 1 >= passes ? 1 : 0;
    return step;
}

/*
 * Turns an input script into the steps of a flight, one for each line that is neither blank nor a
 * comment. A file is opened and handed to the stream parser, which reads into a fixed buffer,
 * splits each line into words and converts them against a table of ranges. Whatever breaks the
 * format ends the parse with an error that names the line. flightOfScript then cuts or closes the
 * steps so that the last one reads Esc.
 */
#include "tools/flightcap/input/input_script.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "tools/flightcap/files/native_path.h"
#include "tools/flightcap/messages/failed_call.h"
#include "tools/flightcap/messages/shown_text.h"
#include "tools/flightcap/messages/usage_error.h"
#include "tools/flightcap/messages/whole_number.h"

namespace {

struct Field {
    const char* name;
    int64_t min;
    int64_t max;
};

// The order is that of the words on a line and of the values in parseLine. The ranges match the
// types that parseLine casts to, so widening one here would let a cast change the value.
constexpr Field fields[4] = {
    {"h", -32768, 32767},
    {"v", -32768, 32767},
    {"buttons", 0, 65535},
    {"scancode", 0, 255},
};

// '\r' counts as blank, so a script with Windows line ends reads the same although the file is
// opened as binary.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Counts the words of a line and keeps the first four: a line is at most 1 KiB, so counting
// them all is cheap, and a wrong count is reported whole.
size_t splitWords(std::string_view line, std::string_view (&words)[4]) {
    size_t count = 0;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && isBlank(line[at])) {
            ++at;
        }
        size_t end = at;
        while (end < line.size() && !isBlank(line[end])) {
            ++end;
        }
        if (end > at) {
            if (count < 4) {
                words[count] = line.substr(at, end - at);
            }
            ++count;
        }
        at = end;
    }
    return count;
}

// All four words must be filled, so the caller checks the count first.
InputStep parseLine(std::string_view (&words)[4], const std::string& where) {
    int64_t values[4] = {};
    for (size_t i = 0; i < 4; ++i) {
        const std::string_view word = words[i];
        switch (readNumber(word, fields[i].min, fields[i].max, values[i])) {
            case NumberReading::good:
                break;
            case NumberReading::notANumber:
                throw UsageError(where + fields[i].name + " '" + shownText(word) +
                                 "' is not an integer");
            case NumberReading::outOfRange:
                throw UsageError(where + fields[i].name + " " + shownText(word) + " is outside " +
                                 std::to_string(fields[i].min) + ".." +
                                 std::to_string(fields[i].max));
        }
    }
    return {static_cast<int16_t>(values[0]), static_cast<int16_t>(values[1]),
            static_cast<uint16_t>(values[2]), static_cast<uint8_t>(values[3])};
}

}  // namespace

std::vector<InputStep> parseInputScript(std::istream& in, const std::string& name) {
    const std::string shownName = shownPath(name);
    std::vector<InputStep> steps;
    // One byte past the longest line and one for the terminator getline stores.
    char line[maxScriptLine + 2];
    for (uint64_t lineNumber = 1;; ++lineNumber) {
        // getline counts the newline in gcount but does not store it. A line of 1024 bytes gives
        // 1025 with its newline, hence read - 1 below, but 1024 where the input ends without one.
        in.getline(line, sizeof line);
        const auto read = static_cast<size_t>(in.gcount());
        const bool ended = in.eof();
        const std::string where = shownName + ":" + std::to_string(lineNumber) + ": ";
        if (in.bad()) {
            break;
        }
        // Full without a newline, or one byte too long: refused before reading on.
        const size_t length = ended ? read : (in.fail() ? read : read - 1);
        // At the very end getline also sets the fail bit when it read nothing, as after a final
        // newline. That is no long line, so the end of the input is ruled out first.
        if ((in.fail() && !ended) || length > maxScriptLine) {
            throw UsageError(where + "a line longer than " + std::to_string(maxScriptLine) +
                             " bytes");
        }
        std::string_view words[4];
        const size_t count = splitWords(std::string_view(line, length), words);
        // The count is tested first, because words[0] is empty on a blank line and has no front.
        if (count != 0 && words[0].front() != '#') {
            if (count != 4) {
                throw UsageError(where + "expected four integers 'h v buttons scancode', found " +
                                 std::to_string(count) + " fields");
            }
            // Tested before the push, so a script of exactly maxScriptPasses steps is accepted and
            // comment lines do not count.
            if (steps.size() == maxScriptPasses) {
                throw UsageError(where + "a script holds at most " +
                                 std::to_string(maxScriptPasses) + " passes");
            }
            steps.push_back(parseLine(words, where));
        }
        // Checked after the line is parsed, so a last line without a newline still counts.
        if (ended) {
            break;
        }
    }
    if (in.bad()) {
        throw UsageError(failedCall("read the input script", name, errno));
    }
    if (steps.empty()) {
        throw UsageError(shownName + ": holds no input line, so there is no pass to fly");
    }
    return steps;
}

std::vector<InputStep> readInputScript(const std::string& path) {
    const std::filesystem::path native = nativePath(path);
    if (std::filesystem::is_directory(native)) {
        throw UsageError(shownPath(native) + ": is a folder, not an input script");
    }
    // Cleared so that an old error is not reported as the reason this open failed.
    errno = 0;
    std::ifstream file(native, std::ios::binary);
    if (!file) {
        throw UsageError(failedCall("read the input script", native, errno != 0 ? errno : ENOENT));
    }
    return parseInputScript(file, path);
}

// Needs at least one step, which parseInputScript guarantees. Of five steps with Esc in the third,
// three remain; with no Esc, all five remain and the fifth has its scan code replaced.
std::vector<InputStep> flightOfScript(std::vector<InputStep> steps) {
    for (size_t pass = 0; pass < steps.size(); ++pass) {
        if (steps[pass].scanCode == escPressCode) {
            steps.resize(pass + 1);
            return steps;
        }
    }
    steps.back().scanCode = escPressCode;
    return steps;
}

InputStep stillFlightStep(uint32_t pass, uint32_t passes) {
    InputStep step;
    // With 3 passes, passes 0 and 1 read 0 and pass 2 reads Esc.
    step.scanCode = pass + 1 >= passes ? escPressCode : 0;
    return step;
}

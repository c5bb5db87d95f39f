#include "tools/flightcap/hash_printer.h"

#include <cerrno>
#include <cstring>

#include "tools/flightcap/broken_pipe.h"
#include "tools/flightcap/usage_error.h"

namespace {

[[noreturn]] void failed(int code) {
    noteFailedWrite(code);
    throw UsageError(std::string("standard output: write failed") +
                     (code != 0 ? " (" + std::string(std::strerror(code)) + ")" : ""));
}

}  // namespace

// The first write that fails ends the run: a reader that has gone reads no more lines.
void HashPrinter::frame(uint32_t pass, const uint8_t* bytes) {
    errno = 0;
    if (std::fprintf(out_, "frame %u %s\n", pass, frameHash(bytes).c_str()) < 0 ||
        std::ferror(out_)) {
        failed(errno);
    }
}

void HashPrinter::finish() {
    errno = 0;
    if (std::fflush(out_) != 0 || std::ferror(out_)) {
        failed(errno);
    }
}

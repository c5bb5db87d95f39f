#include "tools/flightcap/hash_printer.h"

#include <cerrno>
#include <cstring>

#include "tools/flightcap/usage_error.h"

void HashPrinter::frame(uint32_t pass, const uint8_t* bytes) {
    std::fprintf(out_, "frame %u %s\n", pass, frameHash(bytes).c_str());
}

void HashPrinter::finish() {
    errno = 0;
    if (std::fflush(out_) != 0 || std::ferror(out_)) {
        throw UsageError(std::string("standard output: write failed") +
                         (errno != 0 ? " (" + std::string(std::strerror(errno)) + ")" : ""));
    }
}

#include "tools/flightcap/hashes/hash_printer.h"

#include <cerrno>

#include "tools/flightcap/files/broken_pipe.h"
#include "tools/flightcap/messages/failed_call.h"
#include "tools/flightcap/messages/usage_error.h"

namespace {

[[noreturn]] void failedWrite(int code) {
    noteFailedWrite(code);
    throw RunFailure(failedCall("write", "standard output", code != 0 ? code : EIO));
}

}  // namespace

// The first write that fails ends the run: a reader that has gone reads no more lines.
void HashPrinter::frame(uint32_t pass, const uint8_t* bytes) {
    errno = 0;
    if (std::fprintf(out_, "frame %u %s\n", pass, frameHash(bytes).c_str()) < 0 ||
        std::ferror(out_)) {
        failedWrite(errno);
    }
}

void HashPrinter::finish() {
    errno = 0;
    if (std::fflush(out_) != 0 || std::ferror(out_)) {
        failedWrite(errno);
    }
}

#include "tools/flightcap/staged_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "tools/flightcap/usage_error.h"

namespace {

std::string reason() {
    return std::strerror(errno);
}

}  // namespace

StagedFile::StagedFile(std::filesystem::path path)
    : path_(std::move(path)), temporary_(path_.string() + ".partial") {
    file_ = std::fopen(temporary_.c_str(), "wb");
    if (file_ == nullptr) {
        throw UsageError(path_.string() + ": cannot be written (" + reason() + ")");
    }
}

StagedFile::~StagedFile() {
    discard();
}

void StagedFile::discard() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
    }
}

void StagedFile::write(const void* bytes, size_t size) {
    if (std::fwrite(bytes, 1, size, file_) != size) {
        throw UsageError(path_.string() + ": write failed (" + reason() + ")");
    }
}

void StagedFile::commit() {
    // A write that failed earlier in a buffered stream may not fail again at the flush.
    const bool flushed = std::fflush(file_) == 0 && std::ferror(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    std::error_code error;
    if (!flushed || !closed) {
        std::filesystem::remove(temporary_, error);
        throw UsageError(path_.string() + ": write failed (" + reason() + ")");
    }
    std::filesystem::rename(temporary_, path_, error);
    if (error) {
        std::filesystem::remove(temporary_, error);
        throw UsageError(path_.string() + ": cannot be written (" + error.message() + ")");
    }
}

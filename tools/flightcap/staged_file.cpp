#include "tools/flightcap/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/flightcap/output_cleanup.h"
#include "tools/flightcap/shown_text.h"
#include "tools/flightcap/usage_error.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const fs::path& path, const char* what, int code) {
    throw UsageError(shownPath(path) + ": " + what + " (" + std::strerror(code) + ")");
}

std::string randomTag() {
    static std::mutex lock;
    static std::mt19937_64 generator{std::random_device{}()};
    const std::lock_guard hold(lock);
    static constexpr char hex[] = "0123456789abcdef";
    uint64_t bits = generator();
    std::string tag;
    for (int i = 0; i < 12; ++i, bits >>= 4) {
        tag += hex[bits & 15];
    }
    return tag;
}

// A fresh hidden name beside `target`, ".NAME.XXXXXXXXXXXX.partial", listed for removal in the
// same hold that creates it, so that a signal at any moment finds it or finds nothing made.
// `create` makes the file under that name and fails with EEXIST where the name is taken; returns
// its result, -1 with errno set on failure.
template <typename Create>
int createBeside(const fs::path& target, fs::path& name, Create create) {
    // Short enough for the tag and the marks to fit the longest file name a folder takes.
    const std::string base = target.filename().native().substr(0, 200);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target.parent_path() / ("." + base + "." + randomTag() + ".partial");
        const int result =
            cleanup::createStagingFile(name.native(), [&] { return create(name.c_str()); });
        if (result >= 0) {
            return result;
        }
        const int code = errno;
        name.clear();
        if (code != EEXIST) {
            errno = code;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

// The file that an opened descriptor reaches, by the kernel's own account.
fs::path openedFile(int descriptor, const fs::path& path) {
    std::error_code error;
    fs::path file = fs::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error);
    if (error || !file.is_absolute()) {
        file = fs::canonical(path, error);
    }
    return error ? path : file;
}

// The stdio stream's own writes, so that the reason of the first failed write is kept whoever
// wrote through the stream (giflib and libpng write to it directly).
ssize_t writeAll(void* cookie, const char* bytes, size_t size) {
    auto* descriptor = static_cast<StagedFile::Channel*>(cookie);
    size_t done = 0;
    while (done < size) {
        const ssize_t wrote = ::write(descriptor->descriptor, bytes + done, size - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            if (descriptor->firstError == 0) {
                descriptor->firstError = wrote < 0 ? errno : EIO;
            }
            return done > 0 ? static_cast<ssize_t>(done) : -1;
        }
        done += static_cast<size_t>(wrote);
    }
    return static_cast<ssize_t>(done);
}

// Seeking, for writers that go back to fill in a header (a video's index); a device or a pipe
// refuses it with the reason lseek gives.
int seekDescriptor(void* cookie, off64_t* offset, int whence) {
    auto* descriptor = static_cast<StagedFile::Channel*>(cookie);
    const off64_t at = ::lseek64(descriptor->descriptor, *offset, whence);
    if (at < 0) {
        return -1;
    }
    *offset = at;
    return 0;
}

int closeDescriptor(void* cookie) {
    auto* descriptor = static_cast<StagedFile::Channel*>(cookie);
    const int result = ::close(descriptor->descriptor);
    if (result != 0 && descriptor->firstError == 0) {
        descriptor->firstError = errno;
    }
    return result;
}

}  // namespace

StagedFile::StagedFile(fs::path path) : path_(std::move(path)), target_(path_) {
    if (!path_.has_filename()) {
        throw UsageError("'" + shownPath(path_) + "' names a folder, not a file to write");
    }
    int descriptor = -1;
    mode_t mode = 0666;  // less the umask, as for any new file
    struct stat found = {};
    if (::stat(path_.c_str(), &found) == 0) {
        if (S_ISDIR(found.st_mode)) {
            throw UsageError(shownPath(path_) + ": is a folder, not a file to write");
        }
        if (!S_ISREG(found.st_mode)) {
            descriptor = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (descriptor < 0) {
                fail(path_, "cannot be written", errno);
            }
        }
        struct stat name = {};
        if (descriptor < 0 && ::lstat(path_.c_str(), &name) == 0 && S_ISLNK(name.st_mode)) {
            // Opened through the link, so the kernel's rules on following links decide.
            descriptor = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (descriptor < 0) {
                fail(path_, "cannot be written", errno);
            }
        }
        if (descriptor >= 0 && ::fstat(descriptor, &found) == 0 && S_ISREG(found.st_mode)) {
            // A regular file after all (a link to one, or the name replaced since): staged.
            target_ = openedFile(descriptor, path_);
            ::close(descriptor);
            descriptor = -1;
        }
        if (descriptor < 0) {
            mode = found.st_mode & 0777;  // a replaced file keeps its permissions
        }
    } else if (errno != ENOENT) {
        fail(path_, "cannot be written", errno);
    }
    if (descriptor < 0) {
        descriptor = createBeside(target_, staging_, [mode](const char* name) {
            return ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        });
        if (descriptor < 0) {
            fail(path_, "cannot be written", errno);
        }
        // open() applies the umask; a replaced file's own permissions are restored whole.
        if (mode != 0666) {
            ::fchmod(descriptor, mode);
        }
    }
    channel_ = std::make_unique<Channel>(Channel{descriptor});
    file_ =
        ::fopencookie(channel_.get(), "w", {nullptr, writeAll, seekDescriptor, closeDescriptor});
    if (file_ == nullptr) {
        const int code = errno;
        ::close(descriptor);
        removeStaging();
        fail(path_, "cannot be written", code);
    }
}

StagedFile::~StagedFile() {
    discard();
}

void StagedFile::discard() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    removeStaging();
}

void StagedFile::removeStaging() {
    if (!staging_.empty()) {
        ::unlink(staging_.c_str());
        cleanup::dropStagingFile(staging_.native());
        staging_.clear();
    }
}

void StagedFile::write(const void* bytes, size_t size) {
    if (std::fwrite(bytes, 1, size, file_) != size) {
        fail(path_, "write failed", channel_->firstError != 0 ? channel_->firstError : EIO);
    }
}

void StagedFile::finishWriting() {
    if (file_ == nullptr) {
        throw std::logic_error("a staged file was committed after it was finished");
    }
    // A write that failed earlier in a buffered stream may not fail again at the flush; the
    // channel kept its reason.
    const bool flushed = std::fflush(file_) == 0 && std::ferror(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed || !closed) {
        const int code = channel_->firstError != 0 ? channel_->firstError : EIO;
        removeStaging();
        fail(path_, "write failed", code);
    }
}

void StagedFile::commit() {
    commitTogether({this});
}

void commitTogether(std::initializer_list<StagedFile*> files) {
    for (StagedFile* file : files) {
        file->finishWriting();
    }
    // What stood under each name before, kept by a second link until every rename is done, so
    // that a rename failing half-way can put the earlier files back. One file needs none: its
    // rename alone either happens or not.
    std::vector<fs::path> earlier(files.size());
    if (files.size() > 1) {
        size_t i = 0;
        for (const StagedFile* file : files) {
            struct stat found = {};
            if (!file->staging_.empty() && ::lstat(file->target_.c_str(), &found) == 0 &&
                S_ISREG(found.st_mode)) {
                const fs::path& target = file->target_;
                createBeside(target, earlier[i],
                             [&target](const char* name) { return ::link(target.c_str(), name); });
            }
            ++i;
        }
    }
    auto forgetEarlier = [&earlier] {
        for (fs::path& name : earlier) {
            if (!name.empty()) {
                ::unlink(name.c_str());
                cleanup::dropStagingFile(name.native());
            }
        }
    };

    size_t placed = 0;
    for (StagedFile* file : files) {
        if (!file->staging_.empty()) {
            if (::rename(file->staging_.c_str(), file->target_.c_str()) != 0) {
                const int code = errno;
                size_t i = 0;
                for (StagedFile* back : files) {
                    if (i == placed) {
                        break;
                    }
                    if (!back->staging_.empty()) {
                        // Renamed already; its staging name is free, the name holds it.
                        if (!earlier[i].empty()) {
                            ::rename(earlier[i].c_str(), back->target_.c_str());
                            cleanup::dropStagingFile(earlier[i].native());
                            earlier[i].clear();
                        } else {
                            ::unlink(back->target_.c_str());
                        }
                    }
                    ++i;
                }
                forgetEarlier();
                for (StagedFile* rest : files) {
                    rest->removeStaging();
                }
                fail(file->path_, "cannot be written", code);
            }
            cleanup::dropStagingFile(file->staging_.native());
        }
        ++placed;
    }
    forgetEarlier();
    for (StagedFile* file : files) {
        file->staging_.clear();
    }
}

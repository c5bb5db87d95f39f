#include "tools/flightcap/files/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <optional>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/flightcap/files/broken_pipe.h"
#include "tools/flightcap/files/output_cleanup.h"
#include "tools/flightcap/files/whole_write.h"
#include "tools/flightcap/messages/failed_call.h"
#include "tools/flightcap/messages/shown_text.h"
#include "tools/flightcap/messages/usage_error.h"

namespace fs = std::filesystem;

namespace {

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

// The number N of "/proc/PID/fd/N" (or ".../task/TID/fd/N") where PID is this process.
std::optional<int> ownDescriptorNumber(const std::string& name) {
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/";
    if (name.compare(0, own.size(), own) != 0) {
        return std::nullopt;
    }
    std::string_view rest = std::string_view(name).substr(own.size());
    if (rest.substr(0, 5) == "task/") {
        const size_t slash = rest.find('/', 5);
        if (slash == std::string_view::npos) {
            return std::nullopt;
        }
        rest = rest.substr(slash + 1);
    }
    if (rest.substr(0, 3) != "fd/" || rest.size() == 3) {
        return std::nullopt;
    }
    rest = rest.substr(3);
    int number = -1;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    if (error != std::errc() || end != rest.data() + rest.size()) {
        return std::nullopt;
    }
    return number;
}

// Where `path` (followed link by link: /dev/stdout, /dev/fd/N, /proc/self/fd/N, or a link of
// one's own to those) names one of this process's own descriptors, its number. Such a name is a
// door to whatever the descriptor holds, not a file beside which to stage: the kernel would
// reopen it from the start (a file opened for appending would be overwritten), and a rename
// would replace the link itself.
std::optional<int> descriptorNamed(const fs::path& path) {
    std::error_code error;
    fs::path at = fs::absolute(path, error);
    for (int hop = 0; !error && hop < 40; ++hop) {
        const fs::path folder = fs::canonical(at.parent_path(), error);
        if (error) {
            break;
        }
        at = folder / at.filename();
        if (const std::optional<int> number = ownDescriptorNumber(at.native())) {
            return number;
        }
        struct stat name = {};
        if (::lstat(at.c_str(), &name) != 0 || !S_ISLNK(name.st_mode)) {
            break;
        }
        const fs::path target = fs::read_symlink(at, error);
        at = target.is_absolute() ? target : folder / target;
    }
    return std::nullopt;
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
ssize_t writeToChannel(void* cookie, const char* bytes, size_t size) {
    auto* channel = static_cast<StagedFile::Channel*>(cookie);
    size_t done = 0;
    if (const int code = writeWhole(channel->descriptor, bytes, size, done); code != 0) {
        if (channel->firstError == 0) {
            channel->firstError = code;
            noteFailedWrite(code);
        }
        return done > 0 ? static_cast<ssize_t>(done) : -1;
    }
    return static_cast<ssize_t>(done);
}

// Seeking, for writers that go back to fill in a header (a video's index); a device or a pipe
// refuses it with the reason lseek gives.
int seekDescriptor(void* cookie, off64_t* offset, int whence) {
    auto* channel = static_cast<StagedFile::Channel*>(cookie);
    const off64_t at = ::lseek64(channel->descriptor, *offset, whence);
    if (at < 0) {
        return -1;
    }
    *offset = at;
    return 0;
}

int closeDescriptor(void* cookie) {
    auto* channel = static_cast<StagedFile::Channel*>(cookie);
    const int result = ::close(channel->descriptor);
    if (result != 0 && channel->firstError == 0) {
        channel->firstError = errno;
    }
    return result;
}

}  // namespace

StagedFile::StagedFile(fs::path path) : path_(std::move(path)), target_(path_) {
    if (!path_.has_filename()) {
        throw UsageError("'" + shownPath(path_) + "' names a folder, not a file to write");
    }
    int descriptor = -1;
    if (const std::optional<int> own = descriptorNamed(path_)) {
        // Written through the descriptor as it stands, at its offset and with its flags (a file
        // opened for appending is appended to). A closed one, or one open only for reading
        // (standard output closed is held so), cannot be written.
        const int flags = ::fcntl(*own, F_GETFL);
        if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
            throw UsageError(failedCall("write", path_, EBADF));
        }
        descriptor = ::fcntl(*own, F_DUPFD_CLOEXEC, 3);
        if (descriptor < 0) {
            throw UsageError(failedCall("write", path_, errno));
        }
    }
    mode_t mode = 0666;  // less the umask, as for any new file
    struct stat found = {};
    bool replaces = false;
    if (descriptor >= 0) {
        // Written through: nothing is staged or replaced.
    } else if (::stat(path_.c_str(), &found) == 0) {
        if (S_ISDIR(found.st_mode)) {
            throw UsageError(shownPath(path_) + ": is a folder, not a file to write");
        }
        if (!S_ISREG(found.st_mode)) {
            descriptor = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (descriptor < 0) {
                throw UsageError(failedCall("write", path_, errno));
            }
        }
        struct stat name = {};
        if (descriptor < 0 && ::lstat(path_.c_str(), &name) == 0 && S_ISLNK(name.st_mode)) {
            // Opened through the link, so the kernel's rules on following links decide.
            descriptor = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (descriptor < 0) {
                throw UsageError(failedCall("write", path_, errno));
            }
        }
        if (descriptor >= 0 && ::fstat(descriptor, &found) == 0 && S_ISREG(found.st_mode)) {
            // A regular file after all (a link to one, or the name replaced since): staged.
            target_ = openedFile(descriptor, path_);
            ::close(descriptor);
            descriptor = -1;
        }
        if (descriptor < 0) {
            // A file its user may not write is not replaced behind their back, even where its
            // folder would take the rename.
            if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
                throw UsageError(failedCall("write", path_, errno));
            }
            mode = found.st_mode & 0777;  // a replaced file keeps its permissions
            replaces = true;
            // A file with further names (hard links) is written over in place once complete,
            // as cp writes, so that every name keeps reaching the same file.
            inPlace_ = found.st_nlink > 1;
        }
    } else if (errno == ENOENT) {
        struct stat name = {};
        if (::lstat(path_.c_str(), &name) == 0) {
            // A link to a missing file: writing through it would make a file elsewhere, and a
            // rename would replace the link itself.
            throw UsageError(shownPath(path_) +
                             ": is a link to a missing file, not written through");
        }
    } else {
        throw UsageError(failedCall("write", path_, errno));
    }
    if (descriptor < 0) {
        descriptor = createBeside(target_, staging_, [mode](const char* name) {
            return ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        });
        if (descriptor < 0) {
            throw UsageError(failedCall("write", path_, errno));
        }
        // A replaced file keeps its owner and group where this user may give them (root may;
        // others keep a group they belong to).
        if (replaces && ::fchown(descriptor, found.st_uid, found.st_gid) != 0 &&
            ::fchown(descriptor, static_cast<uid_t>(-1), found.st_gid) != 0) {
            // Neither may be given: the new file is the user's own, as any they make.
        }
        // open() applies the umask; a replaced file's own permissions are restored whole (and
        // after the chown, which drops the set-id bits).
        if (mode != 0666) {
            ::fchmod(descriptor, mode);
        }
    }
    channel_ = std::make_unique<Channel>(Channel{descriptor});
    file_ = ::fopencookie(channel_.get(), "w",
                          {nullptr, writeToChannel, seekDescriptor, closeDescriptor});
    if (file_ == nullptr) {
        const int code = errno;
        ::close(descriptor);
        removeStaging();
        throw RunFailure(failedCall("write", path_, code));  // no stream: the machine's limit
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
        throw RunFailure(
            failedCall("write", path_, channel_->firstError != 0 ? channel_->firstError : EIO));
    }
}

void StagedFile::finishWriting() {
    if (file_ == nullptr) {
        throw std::logic_error("a staged file was committed after it was finished");
    }
    // A write that failed earlier in a buffered stream may not fail again at the flush; the
    // channel kept its reason.
    bool flushed = std::fflush(file_) == 0 && std::ferror(file_) == 0;
    // On the disk before it takes the name, so that after a crash the name holds the earlier
    // file or the whole new one, never an empty or a partial one.
    if (flushed && !staging_.empty() && ::fsync(channel_->descriptor) != 0) {
        if (channel_->firstError == 0) {
            channel_->firstError = errno;
        }
        flushed = false;
    }
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed || !closed) {
        const int code = channel_->firstError != 0 ? channel_->firstError : EIO;
        removeStaging();
        throw RunFailure(failedCall("write", path_, code));
    }
}

void StagedFile::commit() {
    commitTogether({this});
}

void StagedFile::copyIntoTarget() {
    const int from = ::open(staging_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const int to = ::open(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    int code = from < 0 || to < 0 ? errno : 0;
    std::vector<char> buffer(size_t{1} << 16);
    off_t size = 0;
    while (code == 0) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got <= 0) {
            code = got < 0 && errno != EINTR ? errno : 0;
            if (got == 0 || code != 0) {
                break;
            }
            continue;
        }
        size_t done = 0;
        code = writeWhole(to, buffer.data(), static_cast<size_t>(got), done);
        size += got;
    }
    if (code == 0 && (::ftruncate(to, size) != 0 || ::fsync(to) != 0)) {
        code = errno;
    }
    if (from >= 0) {
        ::close(from);
    }
    if (to >= 0 && ::close(to) != 0 && code == 0) {
        code = errno;
    }
    removeStaging();
    if (code != 0) {
        throw RunFailure(failedCall("write", path_, code));
    }
}

// What stood under each name before, kept by a second link until every rename is done, so that
// a rename failing half-way can put the earlier files back. One file needs none: its rename
// alone either happens or not.
std::vector<fs::path> StagedFile::keepEarlierFiles(Files files) {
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
    return earlier;
}

void StagedFile::forgetEarlierFiles(std::vector<fs::path>& earlier) {
    for (fs::path& name : earlier) {
        if (!name.empty()) {
            ::unlink(name.c_str());
            cleanup::dropStagingFile(name.native());
        }
    }
}

// The first `placed` files are under their names already: each earlier file is put back, or the
// name freed where there was none; then nothing of the commit is left.
void StagedFile::takeBack(Files files, size_t placed, std::vector<fs::path>& earlier) {
    size_t i = 0;
    for (StagedFile* back : files) {
        if (i == placed) {
            break;
        }
        if (!back->staging_.empty() && !back->inPlace_) {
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
    forgetEarlierFiles(earlier);
    for (StagedFile* rest : files) {
        rest->removeStaging();
    }
}

// The renames on the disk too: each folder's new entries, once.
void StagedFile::syncFolders(Files files) {
    std::vector<fs::path> folders;
    for (StagedFile* file : files) {
        if (!file->staging_.empty()) {
            fs::path folder = file->target_.parent_path();
            if (folder.empty()) {
                folder = ".";
            }
            if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
                folders.push_back(folder);
            }
        }
        file->staging_.clear();
    }
    for (const fs::path& folder : folders) {
        const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor >= 0) {
            ::fsync(descriptor);
            ::close(descriptor);
        }
    }
}

void commitTogether(std::initializer_list<StagedFile*> files) {
    for (StagedFile* file : files) {
        file->finishWriting();
    }
    std::vector<fs::path> earlier = StagedFile::keepEarlierFiles(files);
    size_t placed = 0;
    for (StagedFile* file : files) {
        if (!file->staging_.empty() && !file->inPlace_) {
            // A link put in the name's place since the file was opened is not replaced: the
            // rename would put the file where the link was, not where it points.
            struct stat found = {};
            const bool free = ::lstat(file->target_.c_str(), &found) != 0 && errno == ENOENT;
            const bool link = !free && S_ISLNK(found.st_mode);
            if (link || cleanup::placeStagingFile(file->staging_.native(), file->target_.native(),
                                                  free) != 0) {
                const int code = errno;
                StagedFile::takeBack(files, placed, earlier);
                if (link) {
                    throw UsageError(shownPath(file->path_) + ": is now a link, not replaced");
                }
                throw RunFailure(failedCall("write", file->path_, code));
            }
        }
        ++placed;
    }
    StagedFile::forgetEarlierFiles(earlier);
    // Written over in place last: what is written there cannot be taken back.
    for (StagedFile* file : files) {
        if (!file->staging_.empty() && file->inPlace_) {
            file->copyIntoTarget();
        }
    }
    StagedFile::syncFolders(files);
}

// StagedFile (staged_file.h) on Windows: the staging file is created beside the name with
// CreateFileW (CREATE_NEW, hidden) and put in place with MoveFileExW, which replaces a file
// already there in one step. A name that is a character device or a pipe (NUL, CON, \\.\pipe\...)
// is written straight into.
#include "tools/flightcap/files/staged_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tools/flightcap/files/output_cleanup.h"
#include "tools/flightcap/messages/failed_call.h"
#include "tools/flightcap/messages/shown_text.h"
#include "tools/flightcap/messages/usage_error.h"
#include "tools/flightcap/messages/windows/wide_text.h"

namespace fs = std::filesystem;

namespace {

// A name refused when its file is opened: status 2, as on every system.
[[noreturn]] void refuse(const fs::path& path, const char* doing, DWORD error) {
    throw UsageError(failedCall(doing, path, systemMessage(error)));
}

[[noreturn]] void refuseErrno(const fs::path& path, const char* doing, int code) {
    throw UsageError(failedCall(doing, path, code));
}

// A write or the rename into place failing once the file is open: status 1.
[[noreturn]] void failRun(const fs::path& path, const char* doing, DWORD error) {
    throw RunFailure(failedCall(doing, path, systemMessage(error)));
}

[[noreturn]] void failRunErrno(const fs::path& path, const char* doing, int code) {
    throw RunFailure(failedCall(doing, path, code));
}

std::wstring randomTag() {
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr wchar_t hex[] = L"0123456789abcdef";
    uint64_t bits = generator();
    std::wstring tag;
    for (int i = 0; i < 12; ++i, bits >>= 4) {
        tag += hex[bits & 15];
    }
    return tag;
}

// A handle as a stdio stream for writing; closes the handle where that cannot be.
std::FILE* streamOf(HANDLE handle) {
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "wb");
    if (file == nullptr) {
        _close(descriptor);
    }
    return file;
}

bool isStream(const fs::path& path) {
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    const DWORD type = GetFileType(handle);
    CloseHandle(handle);
    return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

}  // namespace

StagedFile::StagedFile(fs::path path)
    : path_(std::move(path)), target_(path_), channel_(std::make_unique<Channel>(Channel{-1})) {
    if (path_.empty()) {
        throw UsageError("an empty name is not an output file");
    }
    const DWORD attributes = GetFileAttributesW(path_.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw UsageError(shownPath(path_) + ": is a folder, not a file");
    }
    if (isStream(path_)) {
        const HANDLE handle =
            CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE || (file_ = streamOf(handle)) == nullptr) {
            refuse(path_, "write", GetLastError());
        }
        channel_->descriptor = _fileno(file_);
        return;
    }
    const fs::path folder = target_.parent_path();
    const std::wstring base = target_.filename().native().substr(0, 200);
    for (int attempt = 0; attempt < 100 && file_ == nullptr; ++attempt) {
        const fs::path name = folder / (L"." + base + L"." + randomTag() + L".partial");
        DWORD error = ERROR_SUCCESS;
        HANDLE handle = INVALID_HANDLE_VALUE;
        // Listed for removal in the same hold that creates it.
        cleanup::createStagingFile(utf8Of(name.native()), [&] {
            handle = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_HIDDEN, nullptr);
            error = GetLastError();
            if (handle == INVALID_HANDLE_VALUE) {
                errno = EIO;
                return -1;
            }
            return 0;
        });
        if (handle == INVALID_HANDLE_VALUE) {
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
                continue;
            }
            refuse(path_, "create", error);
        }
        staging_ = name;
        file_ = streamOf(handle);
        if (file_ == nullptr) {
            const int code = errno;
            removeStaging();
            refuseErrno(path_, "create", code);
        }
    }
    if (file_ == nullptr) {
        refuse(path_, "create", ERROR_FILE_EXISTS);
    }
    channel_->descriptor = _fileno(file_);
}

StagedFile::~StagedFile() {
    discard();
}

void StagedFile::write(const void* bytes, size_t size) {
    if (std::fwrite(bytes, 1, size, file_) != size) {
        const int code = errno != 0 ? errno : EIO;
        if (channel_->firstError == 0) {
            channel_->firstError = code;
        }
        failRunErrno(path_, "write", code);
    }
}

void StagedFile::finishWriting() {
    if (file_ == nullptr) {
        return;
    }
    errno = 0;
    bool flushed = std::fflush(file_) == 0 && std::ferror(file_) == 0;
    int flushError = errno != 0 ? errno : EIO;
    // The bytes reach the disk before the file takes its name (a device has nothing to flush).
    if (flushed && !staging_.empty() &&
        !FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file_))))) {
        flushed = false;
        flushError = EIO;
    }
    const bool closed = std::fclose(file_) == 0;
    const int closeError = errno != 0 ? errno : EIO;
    file_ = nullptr;
    if (!flushed || !closed) {
        failRunErrno(path_, "write", flushed ? closeError : flushError);
    }
}

void StagedFile::commit() {
    commitTogether({this});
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
        DeleteFileW(staging_.c_str());
        cleanup::dropStagingFile(utf8Of(staging_.native()));
        staging_.clear();
    }
}

void commitTogether(std::initializer_list<StagedFile*> files) {
    for (StagedFile* file : files) {
        file->finishWriting();
    }
    // Each file already under a name is first moved aside, so that a failed rename can put it
    // back; the ones aside go once all are in place.
    struct Placed {
        StagedFile* file;
        fs::path aside;  // empty where the name was free
    };
    std::vector<Placed> placed;
    auto takeBack = [&] {
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
            DeleteFileW(it->file->target_.c_str());
            if (!it->aside.empty()) {
                MoveFileExW(it->aside.c_str(), it->file->target_.c_str(),
                            MOVEFILE_REPLACE_EXISTING);
            }
        }
    };
    for (StagedFile* file : files) {
        if (file->staging_.empty()) {
            continue;  // a device, written already
        }
        Placed step{file, {}};
        if (GetFileAttributesW(file->target_.c_str()) != INVALID_FILE_ATTRIBUTES) {
            step.aside = file->staging_;
            step.aside.replace_extension(L".previous");
            if (!MoveFileExW(file->target_.c_str(), step.aside.c_str(),
                             MOVEFILE_REPLACE_EXISTING)) {
                const DWORD error = GetLastError();
                takeBack();
                failRun(file->path_, "replace", error);
            }
        }
        // Listed as this run's where the name was free, so a run that fails later takes it away.
        if (cleanup::placeStagingFile(utf8Of(file->staging_.native()),
                                      utf8Of(file->target_.native()), step.aside.empty()) != 0) {
            const DWORD error = GetLastError();
            if (!step.aside.empty()) {
                MoveFileExW(step.aside.c_str(), file->target_.c_str(), MOVEFILE_REPLACE_EXISTING);
            }
            takeBack();
            failRun(file->path_, "put in place", error);
        }
        file->staging_.clear();
        placed.push_back(step);
    }
    for (const Placed& step : placed) {
        if (!step.aside.empty()) {
            DeleteFileW(step.aside.c_str());
        }
    }
}

// An output file that never shows half-written under its name.
//
// Where the name is free or holds a regular file, the bytes go to a staging file created beside
// it (exclusively, under a fresh hidden name ".NAME.XXXXXXXX.partial", never through a link) that
// is renamed over the name only when complete. A staging name left by a killed run is that
// run's alone: no later run opens, reuses or removes it.
//
// Where the name is a device, a FIFO or a socket (or a link to one), there is no file to replace:
// the bytes go straight into it, as cp writes there. Where it names one of the process's own
// descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N, or a link to one), the bytes go through
// that descriptor as it stands, so `--gif /dev/stdout | ...` streams and `>> log` appends; a
// closed one is refused. Where it is a link to a regular file, the file it names is staged and
// replaced and the link stays; a file with further names (hard links) is written over in place
// once complete, so all its names keep the one file. A link is never renamed over: a link to a
// missing file, a folder and a file its user may not write are refused. A replaced file keeps its
// permissions (and, where the user may give them, its owner and group), and the staged file reaches
// the disk (fsync) before it takes the name.
//
// Every failure names the path and the reason the failing call gave. A path refused as it is
// opened (or found turned into a link at the commit) is a UsageError; a write, flush or rename
// that fails afterwards is a RunFailure.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <vector>

class StagedFile {
  public:
    // Opens the staging file (or the device) at once, so a path that cannot be written is
    // reported before any work.
    explicit StagedFile(std::filesystem::path path);
    ~StagedFile();  // removes the staging file unless committed
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    void write(const void* bytes, size_t size);
    // Finishes the file and puts it under its name.
    void commit();
    // Closes and removes the staging file unless committed; the destructor does the same.
    void discard();
    std::FILE* stream() { return file_; }
    // The errno of the first write to the file that failed, 0 while none has: the true reason
    // behind a library's own "write failed".
    int writeError() const { return channel_->firstError; }
    // The descriptor the bytes go to, for a writer that seeks in its output or reads it back (a
    // video's container) instead of writing through stream(); -1 once finished.
    int descriptor() const { return file_ != nullptr ? channel_->descriptor : -1; }
    // The name as given, for messages.
    const std::filesystem::path& path() const { return path_; }

    // The descriptor under the stream, and the reason its first failed call gave.
    struct Channel {
        int descriptor;
        int firstError = 0;
    };

  private:
    friend void commitTogether(std::initializer_list<StagedFile*> files);
    using Files = std::initializer_list<StagedFile*>;
    // The steps of commitTogether.
    static std::vector<std::filesystem::path> keepEarlierFiles(Files files);
    static void takeBack(Files files, size_t placed, std::vector<std::filesystem::path>& earlier);
    static void forgetEarlierFiles(std::vector<std::filesystem::path>& earlier);
    static void syncFolders(Files files);
    void finishWriting();
    void removeStaging();
    // For a file with further names: the complete staged bytes written over it in place.
    void copyIntoTarget();

    std::filesystem::path path_;
    std::filesystem::path target_;   // what the staging file replaces: the path, or a link's file
    std::filesystem::path staging_;  // empty where the bytes go straight to a device
    std::unique_ptr<Channel> channel_;
    std::FILE* file_ = nullptr;
    bool inPlace_ = false;  // written over in place at the commit, not renamed over
};

// Commits files that belong together, all or none: every file is finished first, and where a
// rename fails, the files already renamed are taken back (an earlier file under a name is put
// back) before the error is thrown.
void commitTogether(std::initializer_list<StagedFile*> files);

// A file written under a temporary name beside its final one and renamed into place only when
// complete, so an interrupted or failed run never leaves a partial file that looks finished.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>

class StagedFile {
  public:
    explicit StagedFile(std::filesystem::path path);
    ~StagedFile();  // removes the temporary file unless committed
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    void write(const void* bytes, size_t size);
    void commit();
    // Closes and removes the temporary file unless committed; the destructor does the same.
    void discard();
    std::FILE* stream() { return file_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::filesystem::path temporary_;
    std::FILE* file_ = nullptr;
};

#include "tools/flightcap/raw_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "tools/flightcap/failed_call.h"
#include "tools/flightcap/output_folder.h"
#include "tools/flightcap/usage_error.h"

namespace {

// The folder locked (flock) while its three files are put in place, so that runs writing into
// one folder at once each put theirs there whole, one after the other, never interleaved.
class FolderLock {
  public:
    explicit FolderLock(const std::filesystem::path& folder)
        : descriptor_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        int result = descriptor_ < 0 ? -1 : 0;
        while (result == 0 && ::flock(descriptor_, LOCK_EX) != 0) {
            result = errno == EINTR ? 0 : -1;
        }
        if (result != 0) {
            const int code = errno;
            if (descriptor_ >= 0) {
                ::close(descriptor_);
            }
            throw RunFailure(failedCall("lock", folder, code));
        }
    }
    ~FolderLock() { ::close(descriptor_); }  // closing releases the lock
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

  private:
    int descriptor_;
};

}  // namespace

RawWriter::RawWriter(const std::filesystem::path& folder)
    : folder_(preparedFolder(folder)),
      palette_(folder / "palette.bin"),
      frames_(folder / "frames.bin"),
      texture_(folder / "texture.bin") {}

void RawWriter::begin(const Palette& palette, const TextureBlock& block) {
    for (const Rgb& entry : palette) {
        const uint8_t rgb[3] = {entry.red, entry.green, entry.blue};
        palette_.write(rgb, sizeof rgb);
    }
    texture_.write(block.bytes, sizeof block.bytes);
}

void RawWriter::frame(uint32_t, const uint8_t* bytes) {
    frames_.write(bytes, frameBufferSize);
}

void RawWriter::finish() {
    const FolderLock lock(folder_);
    commitTogether({&palette_, &texture_, &frames_});
}

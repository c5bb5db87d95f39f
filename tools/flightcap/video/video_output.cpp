/*
 * Gives a libavformat muxer a byte stream over a staged file's descriptor. The constructor wraps
 * the descriptor in a custom AVIOContext and attach hands it to the muxer, whose buffered bytes
 * then arrive through the write and seek callbacks. A request to open the output for reading gets
 * a second descriptor with its own context and position, released again by the close callback. The
 * callbacks return negative AVERROR codes to the library, while the text of the first noted
 * failure stays in the object. The object must outlive the muxer's use of the stream.
 */
#include "tools/flightcap/video/video_output.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/mem.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "tools/flightcap/files/whole_write.h"

namespace {

constexpr int bufferSize = 1 << 16;

// Sees only what has reached the descriptor: bytes still in an AVIOContext's buffer are not
// counted.
int64_t fileSize(int descriptor) {
    struct stat status = {};
    return fstat(descriptor, &status) == 0 ? static_cast<int64_t>(status.st_size) : AVERROR(errno);
}

// The buffer has to come from av_malloc, because libavformat may free it and put another in its
// place. On failure nothing stays allocated, and `opaque` remains the caller's to release.
AVIOContext* makeContext(void* opaque, bool writable, int (*read)(void*, uint8_t*, int),
                         int (*write)(void*, uint8_t*, int), int64_t (*seek)(void*, int64_t, int)) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
    if (buffer == nullptr) {
        return nullptr;
    }
    AVIOContext* io =
        avio_alloc_context(buffer, bufferSize, writable ? 1 : 0, opaque, read, write, seek);
    if (io == nullptr) {
        av_free(buffer);
    }
    return io;
}

void freeContext(AVIOContext*& io) {
    if (io != nullptr) {
        // The buffer is taken from the context, not from a remembered pointer, since libavformat
        // may have replaced it. avio_context_free releases the structure alone, so the buffer goes
        // first. Bytes not yet flushed are dropped here.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
}

// A second, read-only descriptor of the file the muxer is writing.
struct ReadBack {
    int descriptor;
};

int readBytes(void* opaque, uint8_t* bytes, int size) {
    const auto* back = static_cast<const ReadBack*>(opaque);
    const ssize_t got = ::read(back->descriptor, bytes, static_cast<size_t>(size));
    if (got < 0) {
        return AVERROR(errno);
    }
    // read gives 0 at the end of the file, but libavformat expects AVERROR_EOF there.
    return got == 0 ? AVERROR_EOF : static_cast<int>(got);
}

int64_t seekBack(void* opaque, int64_t offset, int whence) {
    const auto* back = static_cast<const ReadBack*>(opaque);
    if (whence == AVSEEK_SIZE) {
        return fileSize(back->descriptor);
    }
    // libavformat may add AVSEEK_FORCE to `whence` as a flag; lseek knows no such value, so it is
    // masked off.
    const off_t at = ::lseek(back->descriptor, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

}  // namespace

VideoOutput::VideoOutput(StagedFile& file) : file_(file) {
    // The callbacks are static and find their object through this pointer, so the object must stay
    // at one address.
    io_ = makeContext(this, true, nullptr, &VideoOutput::write, &VideoOutput::seek);
    if (io_ == nullptr) {
        throw std::bad_alloc();
    }
    // A pipe or a device takes the bytes in order only: Matroska then goes without its index,
    // and MP4, whose index is written last, fails with the reason.
    if (::lseek(file_.descriptor(), 0, SEEK_CUR) < 0) {
        io_->seekable = 0;
    }
}

VideoOutput::~VideoOutput() {
    freeContext(io_);
}

// Must run before the header is written. The custom-I/O flag tells libavformat that the context is
// not its own to close. The format's `opaque` is separate from the one inside io_: openForReading
// is given the format and finds this object through it.
void VideoOutput::attach(AVFormatContext* format) {
    format->pb = io_;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->opaque = this;
    format->io_open = &VideoOutput::openForReading;
    format->io_close2 = &VideoOutput::closeReading;
}

void VideoOutput::flush() {
    avio_flush(io_);
}

bool VideoOutput::seekable() const {
    return io_->seekable != 0;
}

int VideoOutput::write(void* opaque, uint8_t* bytes, int size) {
    auto* self = static_cast<VideoOutput*>(opaque);
    size_t done = 0;
    // writeWhole gives 0 or an errno value. A partly written block counts as a failure, so `done`
    // is not looked at.
    if (const int error =
            writeWhole(self->file_.descriptor(), bytes, static_cast<size_t>(size), done);
        error != 0) {
        self->noteFailure(std::strerror(error));
        return AVERROR(error);
    }
    return size;
}

int64_t VideoOutput::seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<VideoOutput*>(opaque);
    const int descriptor = self->file_.descriptor();
    if (whence == AVSEEK_SIZE) {
        return fileSize(descriptor);
    }
    const off_t at = ::lseek(descriptor, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    if (at < 0) {
        // errno is copied first, since building the message can change it.
        const int error = errno;
        self->noteFailure(std::string("cannot seek in it: ") + std::strerror(error));
        return AVERROR(error);
    }
    return static_cast<int64_t>(at);
}

void VideoOutput::noteFailure(const std::string& reason) {
    // One failure tends to bring on others, so the first reason is kept as the one nearest the
    // cause.
    if (failure_.empty()) {
        failure_ = reason;
    }
}

int VideoOutput::openForReading(AVFormatContext* format, AVIOContext** io, const char*, int flags,
                                AVDictionary**) {
    auto* self = static_cast<VideoOutput*>(format->opaque);
    if ((flags & AVIO_FLAG_WRITE) != 0) {
        return AVERROR(EPERM);  // every byte goes to the one staged file
    }
    // The staged file's own descriptor is write-only; the process's link to it opens the same
    // file again for reading, whatever its name.
    const std::string link = "/proc/self/fd/" + std::to_string(self->file_.descriptor());
    // Opening the link makes a new open file with its own position, so reading does not move the
    // place the muxer writes at. A dup would share that position.
    const int descriptor = ::open(link.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        self->noteFailure(std::string("cannot read it back: ") + std::strerror(error));
        return AVERROR(error);
    }
    // The caller is a C library that no exception may pass through, so a failed allocation has to
    // come out as null and then as ENOMEM.
    auto* back = new (std::nothrow) ReadBack{descriptor};
    *io = back == nullptr ? nullptr : makeContext(back, false, &readBytes, nullptr, &seekBack);
    // Reached with `back` null or not; deleting null does nothing, and the descriptor is closed in
    // both cases.
    if (*io == nullptr) {
        delete back;
        ::close(descriptor);
        return AVERROR(ENOMEM);
    }
    return 0;
}

int VideoOutput::closeReading(AVFormatContext*, AVIOContext* io) {
    if (io == nullptr) {
        return 0;
    }
    // The context holds the only pointer to the ReadBack, so it is fetched before the context is
    // freed.
    auto* back = static_cast<ReadBack*>(io->opaque);
    ::close(back->descriptor);
    delete back;
    freeContext(io);
    return 0;
}

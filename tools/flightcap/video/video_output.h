// The byte stream a libavformat muxer writes a video through: a staged file's descriptor, written,
// sought and, for the MP4 muxer's "faststart" pass that moves the index to the front, read back.
#pragma once

#include <string>

#include "tools/flightcap/files/staged_file.h"

extern "C" {
struct AVFormatContext;
struct AVIOContext;
}

class VideoOutput {
  public:
    explicit VideoOutput(StagedFile& file);
    ~VideoOutput();
    VideoOutput(const VideoOutput&) = delete;
    VideoOutput& operator=(const VideoOutput&) = delete;

    // Makes `format` write to the file; the muxer's request to read its own output back is
    // answered from the same file.
    void attach(AVFormatContext* format);
    // Pushes what the muxer has buffered into the staged file.
    void flush();
    // False for a pipe or a device, which can only be written in order.
    bool seekable() const;
    // The reason the first failed write or seek gave, empty while none has.
    const std::string& failure() const { return failure_; }

  private:
    static int write(void* opaque, uint8_t* bytes, int size);
    static int64_t seek(void* opaque, int64_t offset, int whence);
    static int openForReading(AVFormatContext* format, AVIOContext** io, const char* url, int flags,
                              struct AVDictionary** options);
    static int closeReading(AVFormatContext* format, AVIOContext* io);
    void noteFailure(const std::string& reason);

    StagedFile& file_;
    AVIOContext* io_ = nullptr;
    std::string failure_;
};

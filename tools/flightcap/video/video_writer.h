// --video FILE: the flight as one video, in the format FILE's extension names (see
// video_format.h). Every pass (or every `every` passes) is one frame; the frames play at the
// settings' rate. FILE appears under its name only once it is complete.
//
// The pictures are scaled and converted on worker threads, in pass order, while the encoder
// codes them on threads of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/flightcap/files/staged_file.h"
#include "tools/flightcap/flight/frame_sink.h"
#include "tools/flightcap/pictures/ordered_jobs.h"
#include "tools/flightcap/video/video_channels.h"
#include "tools/flightcap/video/video_encoder.h"
#include "tools/flightcap/video/video_format.h"
#include "tools/flightcap/video/video_output.h"
#include "tools/flightcap/video/video_picture.h"
#include "tools/flightcap/video/video_quality.h"

extern "C" {
struct AVFormatContext;
struct AVStream;
}

class VideoWriter final : public FrameSink {
  public:
    // `settings.format` is the one videoFormatOf found for `path`. Throws UsageError for a file
    // that cannot be written or a format the installed libraries cannot write.
    VideoWriter(const std::filesystem::path& path, const VideoSettings& settings, uint32_t every);
    ~VideoWriter() override;
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // The constant-rate factor of a lossy format and what its trial measured, chosen before
    // the run (video_quality.h).
    void setQuality(const VideoQuality& quality) { quality_ = quality; }
    // The small MP4 measures its own sample runs of these frames as it writes them (a trial's
    // short runs would get the whole rate buffer to themselves).
    void measureRuns(const SampleRuns& runs) { runs_ = runs; }

    // Once finished, what the file holds, in one line: its name, coding, size and how close
    // each channel comes to the exact frames.
    std::string summary() const;

    void begin(const Palette& palette, const TextureBlock& block) override;
    void frame(uint32_t pass, const uint8_t* bytes) override;
    void finish() override;

  private:
    void encode(AVFrame* picture);
    // Decodes `packet` (nullptr: the end) and measures the pictures of the sample runs.
    void measure(const AVPacket* packet);
    // The sample run `index` is in, or -1.
    int runOf(int64_t index) const;
    void check(int status, const char* what) const;

    struct FormatFree {
        void operator()(AVFormatContext* format) const;
    };

    StagedFile file_;
    VideoSettings settings_;
    uint32_t every_;
    VideoQuality quality_;
    SampleRuns runs_;
    VideoOutput output_;
    std::unique_ptr<AVFormatContext, FormatFree> format_;
    AVStream* stream_ = nullptr;
    std::unique_ptr<VideoEncoder> encoder_;
    std::unique_ptr<VideoPictures> pictures_;
    int64_t frames_ = 0;
    // The small MP4's measuring: its stream decoded again, and the screen frames of the sample
    // runs until their pictures come back.
    std::unique_ptr<VideoDecoder> decoder_;
    std::vector<std::unique_ptr<ChannelMeter>> meters_;
    std::map<int64_t, std::vector<uint8_t>> sampled_;
    int64_t decoded_ = 0;
    uint64_t size_ = 0;
    // Last, so that its jobs are waited for before anything they read goes.
    OrderedJobs<VideoFrame> converter_;
};

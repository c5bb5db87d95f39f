#include "tools/flightcap/video/video_quality.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <thread>

#include "tools/flightcap/messages/usage_error.h"
#include "tools/flightcap/video/video_encoder.h"
#include "tools/flightcap/video/video_picture.h"

namespace {

constexpr uint32_t runCount = 5;
constexpr uint32_t runFrames = 10;

// The range each codec's constant-rate factor is searched in: below it, files grow with no
// visible gain; above it, the pictures fall apart.
// `start` is where flights usually end up.
struct QualityRange {
    int best;
    int worst;
    int start;
};
// x264's factor 0 is lossless, so any mark can be met.
QualityRange qualityRange(VideoCoding coding) {
    return coding == VideoCoding::vp9Rgb ? QualityRange{0, 63, 30} : QualityRange{0, 45, 22};
}

struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

ChannelPsnr runPsnr(const VideoSettings& settings, const RgbPalette& palette,
                    const VideoPictures& pictures, const std::vector<std::vector<uint8_t>>& run,
                    int quality, int threads) {
    std::vector<VideoFrame> sources;
    for (const std::vector<uint8_t>& frame : run) {
        sources.push_back(pictures.picture(frame.data()));
        sources.back()->pts = static_cast<int64_t>(sources.size() - 1);
    }
    VideoEncoder encoder(settings, quality, threads, false);
    std::vector<Packet> packets;
    const auto keep = [&](AVPacket& packet) { packets.emplace_back(av_packet_clone(&packet)); };
    for (const VideoFrame& source : sources) {
        encoder.encode(source.get(), keep);
    }
    encoder.encode(nullptr, keep);
    sources.clear();

    VideoDecoder decoder(encoder.context(), 1);
    ChannelMeter meter(settings, palette);
    size_t decoded = 0;
    const auto compare = [&](const AVFrame& picture) {
        if (decoded < run.size()) {
            meter.add(picture, run[decoded].data());
        }
        ++decoded;
    };
    for (const Packet& packet : packets) {
        decoder.decode(packet.get(), compare);
    }
    decoder.decode(nullptr, compare);
    if (decoded != run.size()) {
        throw RunFailure("the trial decoded " + std::to_string(decoded) + " of " +
                         std::to_string(run.size()) + " frames");
    }
    return meter.psnr();
}

// The largest factor in `range` whose worst run meets the mark, or the range's best where none
// does. A run's PSNR falls about steadily as the factor grows, so each next try is where the line
// through the last two tries (at first, a typical slope) meets the mark, kept inside the interval
// still open; that settles in three or four trials where a bisection of the range takes six.
template <typename WorstRun>
int searchQuality(QualityRange range, double mark, WorstRun worstRun) {
    constexpr double typicalSlope = -0.5;  // dB per step of the factor
    int passing = range.best - 1;          // the largest factor known to meet the mark
    int failing = range.worst + 1;         // the smallest factor known to miss it
    int quality = range.start;
    int previousQuality = 0;
    double previousPsnr = 0.0;
    bool havePrevious = false;
    while (failing - passing > 1) {
        const double psnr = worstRun(quality);
        if (psnr >= mark) {
            passing = quality;
        } else {
            failing = quality;
        }
        double slope = typicalSlope;
        if (havePrevious && previousQuality != quality) {
            slope = std::min((psnr - previousPsnr) / (quality - previousQuality), -0.05);
        }
        previousQuality = quality;
        previousPsnr = psnr;
        havePrevious = true;
        const double estimate = quality + (mark - psnr) / slope;
        int next = static_cast<int>(std::floor(std::clamp(estimate, -1000.0, 1000.0)));
        if (next <= passing || next >= failing) {
            next = passing + (failing - passing) / 2;
        }
        quality = next;
    }
    return std::max(passing, range.best);
}

// Keeps the screen frames of the sample runs as the flight passes them.
class SampleCollector final : public FrameSink {
  public:
    SampleCollector(const SampleRuns& runs, uint32_t every) : runs_(runs), every_(every) {
        frames_.resize(runs.firsts.size());
    }
    void begin(const Palette& palette, const TextureBlock&) override {
        palette_ = widenPalette(palette);
    }
    void frame(uint32_t pass, const uint8_t* bytes) override {
        if (pass % every_ != 0) {
            return;
        }
        const uint32_t index = pass / every_;
        for (size_t run = 0; run < runs_.firsts.size(); ++run) {
            const uint32_t first = runs_.firsts[run];
            if (index >= first && index - first < runs_.runLength) {
                frames_[run].emplace_back(bytes, bytes + frameBufferSize);
            }
        }
    }
    void finish() override {}

    const RgbPalette& palette() const { return palette_; }
    const std::vector<std::vector<std::vector<uint8_t>>>& frames() const { return frames_; }

  private:
    SampleRuns runs_;
    uint32_t every_;
    RgbPalette palette_ = {};
    std::vector<std::vector<std::vector<uint8_t>>> frames_;
};

}  // namespace

SampleRuns sampleRuns(uint32_t frames) {
    SampleRuns runs;
    if (frames <= runCount * runFrames) {
        runs.firsts = {0};
        runs.runLength = frames;
        return runs;
    }
    runs.runLength = runFrames;
    const uint64_t lastFirst = frames - runFrames;
    for (uint32_t run = 0; run < runCount; ++run) {
        runs.firsts.push_back(static_cast<uint32_t>(lastFirst * run / (runCount - 1)));
    }
    return runs;
}

std::vector<ChannelPsnr> trialPsnrs(const VideoSettings& settings, const RgbPalette& palette,
                                    const std::vector<std::vector<std::vector<uint8_t>>>& runs,
                                    int quality) {
    const VideoPictures pictures(settings, palette);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int threads = static_cast<int>(std::max<size_t>(1, cores / runs.size()));
    std::vector<std::future<ChannelPsnr>> results;
    for (const auto& run : runs) {
        results.push_back(std::async(std::launch::async, [&, threads] {
            return runPsnr(settings, palette, pictures, run, quality, threads);
        }));
    }
    std::vector<ChannelPsnr> psnrs;
    for (auto& result : results) {
        psnrs.push_back(result.get());
    }
    return psnrs;
}

VideoQuality chooseVideoQuality(const VideoSettings& settings, uint32_t every,
                                const SceneEntry& scene, const ScriptedPlatform::InputSource& input,
                                uint32_t passes) {
    const VideoCoding coding = videoCodingOf(settings);
    if (coding == VideoCoding::h264Small) {
        return {};  // the rate decides; the file itself is measured
    }
    const uint32_t frames = (passes + every - 1) / every;
    SampleCollector samples(sampleRuns(frames), every);
    runFlight(scene, input, {&samples});

    std::map<int, ChannelPsnr> tried;  // each factor's worst run, channel by channel
    const auto worstRun = [&](int quality) {
        ChannelPsnr worst;
        for (const ChannelPsnr& run :
             trialPsnrs(settings, samples.palette(), samples.frames(), quality)) {
            worst = worst.worse(run);
        }
        tried[quality] = worst;
        return worst.lowest();
    };
    const int factor =
        searchQuality(qualityRange(coding), static_cast<double>(settings.qualityMark), worstRun);
    if (tried.find(factor) == tried.end()) {
        worstRun(factor);
    }
    return {factor, tried[factor]};
}

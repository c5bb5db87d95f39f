/*
 * Writes a flight to a video file by passing its frames through a converter, an encoder and a
 * muxer. begin sets up the encoder and stream and writes the header, frame submits the selected
 * passes for conversion, and the converter hands finished pictures to encode. finish empties each
 * stage in that same order, writes the trailer and commits the file, so an error before then
 * leaves it uncommitted. For the small H.264 coding with sample runs, packets are also decoded on
 * the way and compared with kept screen frames. begin reads quality_ and runs_, so they must be
 * set before it.
 */
#include "tools/flightcap/video/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "tools/flightcap/messages/failed_call.h"
#include "tools/flightcap/messages/shown_text.h"
#include "tools/flightcap/messages/usage_error.h"

// output_ refers to file_ and asks for its descriptor at once, so file_ must be constructed before
// it and destroyed after it.
VideoWriter::VideoWriter(const std::filesystem::path& path, const VideoSettings& settings,
                         uint32_t every)
    : file_(path),
      settings_(settings),
      every_(every),
      output_(file_),
      converter_([this](VideoFrame& picture) { encode(picture.get()); }) {
    // The libraries' own notes would break the one-line messages; their errors come back as
    // status codes and are reported from those.
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* format = nullptr;
    const int status = avformat_alloc_output_context2(
        &format, nullptr, containerName(settings_.format), path.string().c_str());
    // Ownership is taken before the status is looked at, so the throw below cannot leak the
    // context.
    format_.reset(format);
    if (status < 0 || format_ == nullptr) {
        throw UsageError(shownPath(path) + ": no " + containerName(settings_.format) + " muxer (" +
                         avError(status) + ")");
    }
    output_.attach(format_.get());
    if (settings_.format == VideoFormat::mp4 && !output_.seekable()) {
        throw UsageError(shownPath(path) +
                         ": an MP4 needs a file to write, not a pipe or a device (its index "
                         "goes in front once the frames are written)");
    }
}

// The unfinished file is removed with the staged file.
VideoWriter::~VideoWriter() = default;

void VideoWriter::FormatFree::operator()(AVFormatContext* format) const {
    avformat_free_context(format);
}

void VideoWriter::check(int status, const char* what) const {
    // Some libavformat calls return a positive number on success, so only negative values are
    // errors.
    if (status >= 0) {
        return;
    }
    // The stream's own reason comes first: it names the system error behind a code that the
    // library may have passed on in a more general form.
    const std::string reason = output_.failure().empty() ? avError(status) : output_.failure();
    throw RunFailure(failedCall(what, file_.path(), reason));
}

void VideoWriter::begin(const Palette& palette, const TextureBlock&) {
    pictures_ = std::make_unique<VideoPictures>(settings_, widenPalette(palette));
    // Some containers, MP4 among them, keep the codec's headers once in the stream's description
    // instead of in the packets. The encoder has to know this when it is opened.
    encoder_ = std::make_unique<VideoEncoder>(settings_, quality_.factor, 0,
                                              (format_->oformat->flags & AVFMT_GLOBALHEADER) != 0);
    // Each run has its own meter, at the run's index, so that the worst run can be found rather
    // than an average over all of them.
    if (videoCodingOf(settings_) == VideoCoding::h264Small && !runs_.firsts.empty()) {
        decoder_ = std::make_unique<VideoDecoder>(encoder_->context(), 0);
        const RgbPalette colours = widenPalette(palette);
        for (size_t run = 0; run < runs_.firsts.size(); ++run) {
            meters_.push_back(std::make_unique<ChannelMeter>(settings_, colours));
        }
    }

    stream_ = avformat_new_stream(format_.get(), nullptr);
    if (stream_ == nullptr) {
        throw std::bad_alloc();
    }
    const AVCodecContext& codec = encoder_->context();
    check(avcodec_parameters_from_context(stream_->codecpar, &codec), "set up the stream of");
    // This is only a request: avformat_write_header may choose another time base, which is why
    // encode rescales each packet.
    stream_->time_base = codec.time_base;
    stream_->avg_frame_rate = codec.framerate;

    AVDictionary* options = nullptr;
    if (settings_.format == VideoFormat::mp4) {
        // The index goes in front of the frames, so a browser starts playing at once.
        av_dict_set(&options, "movflags", "+faststart", 0);
    }
    const int status = avformat_write_header(format_.get(), &options);
    // The library leaves options it did not use in the dictionary. It is freed before check, which
    // may throw.
    av_dict_free(&options);
    check(status, "write");
}

void VideoWriter::frame(uint32_t pass, const uint8_t* bytes) {
    if (pass % every_ != 0) {
        return;
    }
    // Numbers the video's frames, not the flight's passes: with every_ at 2, passes 0, 2 and 4
    // become 0, 1 and 2.
    const int64_t index = frames_++;
    // The exact frame is stored before the picture is submitted, so it is there when its packet is
    // decoded. Frames outside the runs are not kept.
    if (decoder_ && runOf(index) >= 0) {
        sampled_.emplace(index, std::vector<uint8_t>(bytes, bytes + frameBufferSize));
    }
    // The task owns a copy of the bytes, because the caller's buffer need not outlast this call.
    // It holds only a plain pointer to pictures_, which must therefore live until the converter is
    // drained.
    converter_.submit([frame = std::vector<uint8_t>(bytes, bytes + frameBufferSize),
                       pictures = pictures_.get(), index] {
        VideoFrame picture = pictures->picture(frame.data());
        picture->pts = index;
        return picture;
    });
}

// With runs of 10 frames starting at 0, 22, 45, 67 and 90, frame 31 is in run 1 (31 - 22 = 9) and
// frame 32 is in none, giving -1.
int VideoWriter::runOf(int64_t index) const {
    for (size_t run = 0; run < runs_.firsts.size(); ++run) {
        const int64_t first = runs_.firsts[run];
        if (index >= first && index - first < runs_.runLength) {
            return static_cast<int>(run);
        }
    }
    return -1;
}

// The decoder returns pictures in display order, so counting them gives back the index that
// frame() assigned. Erasing each source once compared keeps memory down to the frames still inside
// the codec. A null packet drains the decoder.
void VideoWriter::measure(const AVPacket* packet) {
    decoder_->decode(packet, [this](const AVFrame& picture) {
        const int64_t index = decoded_++;
        const auto source = sampled_.find(index);
        if (source != sampled_.end()) {
            meters_[static_cast<size_t>(runOf(index))]->add(picture, source->second.data());
            sampled_.erase(source);
        }
    });
}

void VideoWriter::encode(AVFrame* picture) {
    encoder_->encode(picture, [this](AVPacket& packet) {
        if (decoder_) {
            // Has to come before the write, because av_interleaved_write_frame takes over the
            // packet's data and leaves the packet blank.
            measure(&packet);
        }
        if (packet.duration == 0) {
            packet.duration = 1;  // every frame shows for one frame time
        }
        // The duration set above is in the encoder's time base, so it must precede this call. From
        // a base of 1/50 to one of 1/1000, a timestamp of 3 becomes 60.
        av_packet_rescale_ts(&packet, encoder_->context().time_base, stream_->time_base);
        packet.stream_index = stream_->index;
        check(av_interleaved_write_frame(format_.get(), &packet), "write");
    });
}

void VideoWriter::finish() {
    // The order matters: the converter's last pictures must reach the encoder before the null
    // picture ends its input, and the encoder's last packets must reach the decoder before
    // measure(nullptr) drains it.
    converter_.drain();
    encode(nullptr);
    if (decoder_) {
        measure(nullptr);
        ChannelPsnr worst;
        for (const auto& meter : meters_) {
            // A meter that compared nothing has no PSNR to report, so the run fails instead of
            // giving a figure.
            if (meter->empty()) {
                throw RunFailure("the video's own stream did not decode its sample runs");
            }
            worst = worst.worse(meter->psnr());
        }
        quality_.worstRun = worst;
    }
    check(av_write_trailer(format_.get()), "write");
    // The file's size is asked of the descriptor, which knows nothing of bytes still buffered, so
    // the flush comes before both the size and the commit.
    output_.flush();
    // A pipe's bytes were written once, in order; a file's final size counts its index once.
    const int64_t size = output_.seekable() ? avio_size(format_->pb) : format_->pb->bytes_written;
    // avio_size returns a negative code when it fails; that is recorded as 0 and does not fail the
    // finished video.
    size_ = static_cast<uint64_t>(std::max<int64_t>(size, 0));
    file_.commit();
}

// Meaningful only after finish, which sets the size and, for a measured video, the worst run's
// PSNR.
std::string VideoWriter::summary() const {
    const VideoCoding coding = videoCodingOf(settings_);
    std::string line = shownPath(file_.path()) + ": " + codingDescription(coding);
    if (coding == VideoCoding::h264Small) {
        line += " at most " + std::to_string(settings_.bitrate / 1000) + " kbit/s";
    }
    char size[32];
    // Decimal megabytes: 12345678 bytes show as 12.3 MB.
    std::snprintf(size, sizeof size, "%.1f MB", static_cast<double>(size_) / 1e6);
    line += ", " + std::to_string(settings_.shape.width()) + " x " +
            std::to_string(settings_.shape.height()) + ", " + size;
    if (isLossless(settings_.format)) {
        return line + "; every frame exact";
    }
    // The small coding is described by its rate cap above, so its factor is left out.
    if (coding != VideoCoding::h264Small) {
        line += ", CRF " + std::to_string(quality_.factor);
    }
    // A short video has a single run, and "worst" would say nothing there.
    const size_t runs = runs_.firsts.size();
    return line + "; PSNR of the " +
           (runs == 1 ? std::string("sampled run")
                      : std::to_string(runs) + " sampled runs, worst") +
           ": " + quality_.worstRun.text();
}

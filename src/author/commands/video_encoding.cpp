#include "author/commands/video_encoding.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "author/commands/matroska_frames.h"
#include "common/termination.h"
#include "pc/vga/frame.h"

namespace author {
namespace {

// The display's frame rate, 28,322,000 / (900 x 449) Hz, as a time base:
// one tick a frame, reduced (404,100 / 28,322,000 = 4,041 / 283,220).
constexpr uint64_t kFramePeriodNumerator = 404'100;
constexpr uint64_t kFramePeriodDenominator = 28'322'000;
constexpr const char* kFrameTimeBase = "4041/283220";

constexpr int kBytesPerPixel = 4;
constexpr int kDotsPerNineDotCell = 9;
constexpr int kDotsPerEightDotCell = 8;

// A key frame at least every 10 s of moving picture, so a player seeks
// quickly; a still stretch is a single frame whatever its length.
constexpr const char* kKeyFrameInterval = "700";

// The socket's buffer: a few pictures, so the run seldom waits on ffmpeg.
constexpr int kStreamBufferBytes = 8 << 20;

// x264's presets. At 4:2:0, veryfast encodes the moving prompt at 1080p
// several times faster than real time on a desktop's cores, where medium
// does not reach 3x, at the same PSNR (the chroma's subsampling bounds it,
// not the preset) and within twice medium's size. At 4:4:4, asked for to
// keep the picture all but exact, medium stays: veryfast loses 5 dB there
// (45.4 to 40.6 at the native size).
constexpr const char* kSubsampledPictureCoding = "veryfast";
constexpr const char* kFullChromaPictureCoding = "medium";

// The sound goes in blocks of about 80 ms (and whatever is there before
// each picture), so it stays interleaved with the pictures in time.
constexpr std::size_t kSoundBlockFrames = 4096;
constexpr std::size_t kBytesPerSoundFrame = 4;  // stereo, 16 bits each
constexpr const char* kSoundBitRate = "192k";
// ffmpeg's AAC encoder runs in the thread that feeds x264: its default
// search (twoloop) takes 1.5 s for a minute of sound and holds the whole
// video back; "fast" takes 0.6 s, at 42 dB signal to distortion against
// twoloop's 47 on the built-in song at 192 kbit/s.
constexpr const char* kSoundCoding = "fast";

}  // namespace

uint64_t frameTimeUs(uint64_t frameNumber) {
    return (frameNumber * kFramePeriodNumerator * 1'000'000 + kFramePeriodDenominator / 2) / kFramePeriodDenominator;
}

VideoEncoder::VideoEncoder(VideoEncoding encoding, std::string output, uint32_t soundRateHz,
                           frontend::ProgressLine& progress)
    : encoding_(encoding), output_(std::move(output)), soundRateHz_(soundRateHz), reports_(progress) {}

VideoEncoder::~VideoEncoder() {
    endStream();
    if (child_ > 0) {
        reports_.readToEnd();
        common::waitForChild(child_);
    }
}

bool VideoEncoder::start(int pictureWidth) {
    pictureWidth_ = pictureWidth;
    picture_.assign(static_cast<std::size_t>(pictureWidth) * pc::vga::kFrameHeight * kBytesPerPixel, 0);
    fitted_ = picture_;
    int ends[2] = {-1, -1};
    // A socket rather than a pipe: a write to it after ffmpeg has gone
    // fails (MSG_NOSIGNAL) instead of raising SIGPIPE.
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
        error_ = std::string("cannot make a socket for ffmpeg: ") + std::strerror(errno);
        return false;
    }
    stream_ = ends[0];
    fcntl(stream_, F_SETFD, FD_CLOEXEC);
    fcntl(stream_, F_SETFL, fcntl(stream_, F_GETFL) | O_NONBLOCK);
    setsockopt(stream_, SOL_SOCKET, SO_SNDBUF, &kStreamBufferBytes, sizeof kStreamBufferBytes);
    std::vector<std::string> command = {"ffmpeg", "-y", "-loglevel", "error"};
    if (!reports_.open(command, error_)) {
        close(ends[1]);
        return false;
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    encoded_.emplace(output_);
    const std::vector<std::string> encoding = {
        "-f", "matroska", "-i", "pipe:" + std::to_string(ends[1]), "-map", "0:v", "-map", "0:a",
        "-vf", videoSizeFilter(encoding_.size, pictureWidth),
        // Each picture at its own time, counted in frames of the display.
        "-fps_mode", "vfr", "-enc_time_base:v", kFrameTimeBase,
        "-c:v", "libx264",
        "-preset", encoding_.chroma == VideoChroma::Full ? kFullChromaPictureCoding : kSubsampledPictureCoding,
        "-tune", "animation", "-crf", "18", "-g", kKeyFrameInterval,
        "-threads", std::to_string(cores),
        "-pix_fmt", encoding_.chroma == VideoChroma::Full ? "yuv444p" : "yuv420p",
        "-c:a", "aac", "-aac_coder", kSoundCoding, "-b:a", kSoundBitRate,
        "-movflags", "+faststart", "-f", "mp4", encoded_->temporaryPath()};
    command.insert(command.end(), encoding.begin(), encoding.end());
    int failure = 0;
    child_ = common::startChild(command, failure);
    close(ends[1]);
    reports_.closeWriteEnd();
    if (child_ < 0) {
        error_ = failure == ENOENT ? ffmpegMissingMessage(output_)
                                   : "cannot run ffmpeg: " + std::string(std::strerror(failure));
        return false;
    }
    const std::vector<uint8_t> header =
        matroskaStreamStart(MatroskaTracks{pictureWidth, pc::vga::kFrameHeight, soundRateHz_});
    sendBytes(header.data(), header.size());
    return true;
}

void VideoEncoder::sendBytes(const uint8_t* bytes, std::size_t count) {
    while (count > 0 && !broken_) {
        const ssize_t sent = send(stream_, bytes, count, MSG_NOSIGNAL);
        if (sent > 0) {
            bytes += sent;
            count -= static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Wait for room, reading ffmpeg's reports meanwhile: ffmpeg
            // must never wait on a full report pipe while we wait on it.
            pollfd ready[2] = {{stream_, POLLOUT, 0}, {reports_.readEnd(), POLLIN, 0}};
            if (poll(ready, reports_.readEnd() >= 0 ? 2 : 1, -1) > 0 && (ready[1].revents & (POLLIN | POLLHUP))) {
                reports_.readAvailable();
            }
            continue;
        }
        broken_ = true;
        error_ = "ffmpeg stopped reading the frames for " + output_;
    }
}

void VideoEncoder::fitPicture(const pc::vga::Frame& frame) {
    const uint32_t* pixels = frame.rgba();
    for (int y = 0; y < pc::vga::kFrameHeight; ++y) {
        const uint32_t* source = pixels + static_cast<std::ptrdiff_t>(y) * pc::vga::kFrameWidth;
        uint8_t* target = fitted_.data() + static_cast<std::ptrdiff_t>(y) * pictureWidth_ * kBytesPerPixel;
        if (frame.width == pictureWidth_) {
            std::memcpy(target, source, static_cast<std::size_t>(pictureWidth_) * kBytesPerPixel);
            continue;
        }
        for (int x = 0; x < pictureWidth_; ++x) {
            // Dot x of the picture, from the same cell's dot of the frame.
            const int sourceX = frame.width > pictureWidth_
                                    ? x / kDotsPerEightDotCell * kDotsPerNineDotCell + x % kDotsPerEightDotCell
                                    : x / kDotsPerNineDotCell * kDotsPerEightDotCell +
                                          std::min(x % kDotsPerNineDotCell, kDotsPerEightDotCell - 1);
            std::memcpy(target + static_cast<std::ptrdiff_t>(x) * kBytesPerPixel, source + sourceX, kBytesPerPixel);
        }
    }
}

void VideoEncoder::sendPicture(uint64_t frameNumber) {
    // The sound made up to now goes first, so the stream stays in time order.
    sendSound();
    const std::vector<uint8_t> header =
        matroskaBlockHeader(MatroskaTrack::Picture, frameTimeUs(frameNumber), picture_.size());
    sendBytes(header.data(), header.size());
    sendBytes(picture_.data(), picture_.size());
    lastSentNumber_ = frameNumber;
    anySent_ = true;
    ++picturesSent_;
}

void VideoEncoder::sendSound() {
    if (sound_.empty() || child_ < 0) {
        return;
    }
    // The block's time from its first sample's number, rounded to the
    // stream's microsecond: ffmpeg counts the samples themselves.
    const uint64_t timeUs = (soundFramesSent_ * 1'000'000 + soundRateHz_ / 2) / soundRateHz_;
    const std::vector<uint8_t> header = matroskaBlockHeader(MatroskaTrack::Sound, timeUs, sound_.size());
    sendBytes(header.data(), header.size());
    sendBytes(sound_.data(), sound_.size());
    soundFramesSent_ += sound_.size() / kBytesPerSoundFrame;
    sound_.clear();
}

void VideoEncoder::onAudio(const int16_t* samples, std::size_t frames) {
    if (broken_ || !error_.empty()) {
        return;
    }
    // Kept from the start, before the first frame starts ffmpeg.
    for (std::size_t i = 0; i < frames * 2; ++i) {
        const auto sample = static_cast<uint16_t>(samples[i]);
        sound_.push_back(static_cast<uint8_t>(sample));
        sound_.push_back(static_cast<uint8_t>(sample >> 8));
    }
    if (sound_.size() >= kSoundBlockFrames * kBytesPerSoundFrame) {
        sendSound();
    }
}

void VideoEncoder::onFrame(const pc::vga::Frame& frame) {
    lastFrameNumber_ = frame.number;
    if (broken_ || !error_.empty()) {
        return;
    }
    if (child_ < 0 && !start(frame.width)) {
        return;
    }
    reports_.readAvailable();
    // A frame marked changed may still show the same picture (a palette
    // written with the values it had): only a picture that differs is sent.
    if (frame.changed || !anySent_) {
        fitPicture(frame);
        if (!anySent_ || fitted_ != picture_) {
            picture_.swap(fitted_);
            sendPicture(frame.number);
        }
    }
}

void VideoEncoder::onExit(uint64_t /*timeNs*/, const pc::RunResult& /*result*/) {
    // The last picture again at the last frame's time, so the video lasts
    // as long as the run, as a still end does on screen.
    if (anySent_ && !broken_ && lastFrameNumber_ > lastSentNumber_) {
        sendPicture(lastFrameNumber_);
    }
    if (!broken_) {
        sendSound();
    }
}

void VideoEncoder::endStream() {
    if (stream_ >= 0) {
        close(stream_);
        stream_ = -1;
    }
}

bool VideoEncoder::finish(std::string& error) {
    endStream();
    if (child_ < 0) {
        error = !error_.empty() ? error_ : "the run made no frames for " + output_;
        return false;
    }
    reports_.readToEnd();
    const int status = common::waitForChild(child_);
    child_ = -1;
    if (!error_.empty()) {
        error = error_;
        return false;
    }
    if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "ffmpeg failed for " + output_;
        return false;
    }
    return true;
}

bool VideoEncoder::place(std::string& error) {
    if (!encoded_) {
        error = "the run made no frames for " + output_;
        return false;
    }
    return encoded_->place(error);
}

}  // namespace author

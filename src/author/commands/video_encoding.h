#pragma once

// render --video's encoder: the run's frames go to ffmpeg while the run goes
// on, only those that change, each stamped with its own time (frame N at
// N x 404,100 / 28,322,000 s, the display's own rate), through a pipe in
// Matroska. A still screen is one picture however long it stays, so a video
// costs what changes on screen; where the picture moves, every frame is
// there at 70.086 Hz. The encoded video is timed in frames of that rate
// exactly. The sound goes into the same stream as it is made, so one ffmpeg
// encodes both, the sound while the run goes on.
//
// The video's picture is as wide as the run's first frame (720 dots, or 640
// for 8-dot cells); a later frame of the other width is fitted to it cell
// by cell (a 9-dot cell loses its 9th dot, an 8-dot cell repeats its 8th as
// the 9th), so the whole video keeps one shape, 4:3.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "author/commands/ffmpeg_run.h"
#include "frontend/common/progress_line.h"
#include "author/commands/video_size.h"
#include "pc/machine.h"

namespace author {

// Chroma of the video: 4:2:0 plays everywhere (browsers, video sites,
// phones); 4:4:4 keeps coloured text edges sharp at the native size but
// plays in fewer places.
enum class VideoChroma { Subsampled, Full };

struct VideoEncoding {
    VideoSize size;
    VideoChroma chroma = VideoChroma::Subsampled;
};

class VideoEncoder : public pc::MachineObserver {
public:
    // Encodes `output` (through a temporary beside it, placed by place()),
    // with the run's sound at `soundRateHz`.
    VideoEncoder(VideoEncoding encoding, std::string output, uint32_t soundRateHz, frontend::ProgressLine& progress);
    ~VideoEncoder() override;
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    void onFrame(const pc::vga::Frame& frame) override;
    void onAudio(const int16_t* samples, std::size_t frames) override;
    void onExit(uint64_t timeNs, const pc::RunResult& result) override;

    // Ends the stream and waits for ffmpeg: false, with a message, when the
    // video could not be made.
    bool finish(std::string& error);
    // Puts the finished video in its place: false, with a message, when it
    // cannot. A video not placed is removed.
    bool place(std::string& error);

    int pictureWidth() const { return pictureWidth_; }
    uint64_t picturesSent() const { return picturesSent_; }

private:
    bool start(int pictureWidth);
    void sendPicture(uint64_t frameNumber);
    // Sends the samples kept so far as one block.
    void sendSound();
    void sendBytes(const uint8_t* bytes, std::size_t count);
    // Fits the frame into `fitted_`.
    void fitPicture(const pc::vga::Frame& frame);
    void endStream();

    VideoEncoding encoding_;
    std::string output_;
    uint32_t soundRateHz_ = 0;
    std::optional<FfmpegOutputFile> encoded_;
    FfmpegProgress reports_;
    pid_t child_ = -1;
    int stream_ = -1;  // our end of the socket ffmpeg reads
    bool broken_ = false;
    std::string error_;
    int pictureWidth_ = 0;
    std::vector<uint8_t> picture_;  // the last picture sent, pictureWidth_ x 400 RGBA
    std::vector<uint8_t> fitted_;   // the frame now, fitted to the picture's width
    bool anySent_ = false;
    uint64_t lastSentNumber_ = 0;
    uint64_t lastFrameNumber_ = 0;
    uint64_t picturesSent_ = 0;
    std::vector<uint8_t> sound_;  // samples made and not yet sent, 16-bit little-endian
    uint64_t soundFramesSent_ = 0;
};

// The video's time of frame `frameNumber`, in microseconds, rounded.
uint64_t frameTimeUs(uint64_t frameNumber);

}  // namespace author

#pragma once

// An animated GIF of a run, written as the frames come (memory stays the
// same whatever the run's length), looping forever (the NETSCAPE2.0
// extension).
//
// Colours are exact: each GIF frame carries the frame's own colours, never
// quantised or dithered. The global colour table holds the first frame's
// colours and then the mode 3 DAC's 64 colours at power-on (every text
// colour of the BIOS palette); a frame whose colours are all in it uses it,
// any other (a fade's, a palette of the art's own) carries a local table of
// its own colours. A text frame has far fewer than 256 colours; only a
// frame of more (a graphics frame whose DAC changed while it was scanned)
// shows the rest as the nearest of its first 256.
//
// Each GIF frame is the rectangle that changed since the frame written
// before, left in place for the next (no transparency).
//
// Timing: a picture is shown from the emulated time of its frame's first
// displayed line. GIF delays are in centiseconds: each picture's start is
// the running total of emulated time since the first frame, rounded to the
// nearest centisecond, and its delay runs to the next picture's start, so
// rounding never drifts. Viewers show delays below 2 cs as much longer, so
// no delay is shorter: a picture whose delay would be 0 or 1 cs gives way
// to the picture after it, which takes its start (at most 50 pictures a
// second; at the display's 70 Hz a fade keeps about every other frame). The
// last picture lasts until the run ends (at least 2 cs).
//
// Width: 720 pixels, the mode 3 frame; a run whose every frame is 8-dot
// (640 wide) makes a 640-wide GIF, its width filled in at the end. 8-dot
// frames are written 640 wide until the first 9-dot frame, whose whole
// width is written (before it, the GIF's background shows past 640); after
// it an 8-dot frame is written with all 720 pixels of its lines, the last
// 80 the border colour, as the frame buffer holds them. (Where the output
// cannot be written at any offset, a pipe, every frame is written 720
// wide.)
//
// The file is written through common::AtomicFile: it appears complete at
// finish(), or not at all.

#include <cstdint>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "frontend/outputs/gif_colours.h"
#include "pc/machine.h"

struct GifFileType;

namespace frontend {

class GifWriter : public pc::MachineObserver {
public:
    static constexpr uint64_t kCentisecondNs = 10'000'000;
    static constexpr uint64_t kShortestDelayCs = 2;
    // A GIF delay is a 16-bit number; a longer picture is written again.
    static constexpr uint64_t kLongestDelayCs = 0xFFFF;

    GifWriter() = default;
    ~GifWriter() override;
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Starts a GIF that finish() will place at `path`.
    bool open(const std::string& path, std::string& error);

    void onFrame(const pc::vga::Frame& frame) override;
    // Writes the last picture, shown until `timeNs`.
    void onExit(uint64_t timeNs, const pc::RunResult& result) override;

    // Ends the GIF and renames it into place. On any failure since open()
    // removes the temporary and returns false with `error` set.
    bool finish(std::string& error);

    bool isOpen() const { return output_.isOpen(); }

private:
    struct Rectangle {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
    };
    uint64_t startCs(uint64_t timeNs) const;
    void takePending(const pc::vga::Frame& frame);
    void writePending(uint64_t delayCs);
    bool writeHeader();
    Rectangle changedRectangle(int codedWidth) const;
    void writeImage(const Rectangle& area, uint64_t delayCs);
    void fail(const std::string& what);
    void closeGif();

    common::AtomicFile output_;
    GifFileType* gif_ = nullptr;
    std::string failure_;
    bool ended_ = false;

    // The picture waiting for its delay: the latest frame's.
    std::vector<uint32_t> pending_;
    int pendingWidth_ = 0;
    uint64_t pendingStartCs_ = 0;
    bool havePending_ = false;
    uint64_t originNs_ = 0;

    // What the GIF shows after the last frame written.
    std::vector<uint32_t> shown_;
    int shownWidth_ = 0;  // 0 before the first frame
    bool allEightDot_ = true;

    GifColours global_;
    GifColours local_;
    std::vector<uint8_t> codes_;
};

}  // namespace frontend

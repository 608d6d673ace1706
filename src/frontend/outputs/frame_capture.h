#pragma once

// Screenshots and frame dumps of a headless run: --screenshot FILE[@TIME]
// writes the frame shown at that emulated time (without a time, the last
// frame before the program ended); TIME "wait" is the frame shown when the
// program first reads the keyboard port (where the player waits for Enter,
// its revealed screen), and "wait+SECONDS" counts from there, as a key
// script does. --frames DIR writes every frame as DIR/frame-NNNNNN.png,
// numbered from 0 at power-on. Each file is as wide as its frame shows:
// 720 for 9-dot cells, 640 for 8-dot cells.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace frontend {

enum class ScreenshotTimeBase { FromStart, FromFirstKeyboardRead };

struct ScreenshotRequest {
    std::string path;
    std::optional<uint64_t> timeNs;
    ScreenshotTimeBase base = ScreenshotTimeBase::FromStart;
};

// Writes the pixels `frame` shows (its width, not the border past it).
bool writeFramePng(const std::string& path, const pc::vga::Frame& frame, std::string& error);

// Parses FILE[@TIME], TIME in emulated seconds, "wait" or "wait+SECONDS".
bool parseScreenshotRequest(const std::string& text, ScreenshotRequest& request, std::string& error);

class FrameCapture : public pc::MachineObserver {
public:
    FrameCapture(std::vector<ScreenshotRequest> screenshots, std::string framesFolder);

    // Creates the frames folder when asked for one.
    bool prepare(std::string& error);

    void onPortRead(uint64_t timeNs, uint16_t port, uint8_t value) override;
    void onFrame(const pc::vga::Frame& frame) override;
    void onExit(uint64_t timeNs, const pc::RunResult& result) override;

    const std::vector<std::string>& errors() const { return errors_; }
    const std::vector<std::string>& written() const { return written_; }

private:
    void writeScreenshot(const ScreenshotRequest& request, const pc::vga::Frame& frame);
    void writeFrameFile(const pc::vga::Frame& frame);

    std::vector<ScreenshotRequest> pending_;
    std::string framesFolder_;
    std::string lastFramePath_;
    int lastFrameWidth_ = 0;
    pc::vga::Frame lastFrame_;
    bool haveFrame_ = false;
    bool keyboardRead_ = false;
    std::vector<std::string> errors_;
    std::vector<std::string> written_;
};

}  // namespace frontend

/*
 * Turns the frames of an emulated run into PNG files. Requests wait in pending_ until onFrame
 * meets a frame that has reached their time, writes it and drops them. Those counted from the
 * first keyboard read cannot be served there until onPortRead has given them an absolute time.
 * onExit serves whatever is left with the last frame seen. When a frames folder is named, prepare
 * creates it and so belongs before the first frame.
 */
#include "frontend/outputs/frame_capture.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "frontend/outputs/png_writer.h"
#include "frontend/time/decimal_seconds.h"
#include "pc/vga/timing.h"

namespace frontend {

namespace {

constexpr uint16_t kKeyboardDataPort = 0x60;

}  // namespace

bool writeFramePng(const std::string& path, const pc::vga::Frame& frame, std::string& error) {
    return writePng(path, frame.rgba(), frame.width, pc::vga::kFrameHeight, pc::vga::kFrameWidth, error);
}

bool parseScreenshotRequest(const std::string& text, ScreenshotRequest& request, std::string& error) {
    const std::size_t at = text.rfind('@');
    ScreenshotRequest parsed;
    parsed.path = at == std::string::npos ? text : text.substr(0, at);
    if (at != std::string::npos) {
        uint64_t timeNs = 0;
        bool fromWait = false;
        std::string reason;
        if (!parseEventTime(std::string_view(text).substr(at + 1), BareWait::Allowed, fromWait, timeNs, reason)) {
            error = reason + " in screenshot \"" + text + "\"";
            return false;
        }
        if (fromWait) {
            parsed.base = ScreenshotTimeBase::FromFirstKeyboardRead;
        }
        parsed.timeNs = timeNs;
    }
    if (parsed.path.empty()) {
        error = "missing file name in screenshot \"" + text + "\"";
        return false;
    }
    request = parsed;
    return true;
}

FrameCapture::FrameCapture(std::vector<ScreenshotRequest> screenshots, std::string framesFolder)
    : pending_(std::move(screenshots)), framesFolder_(std::move(framesFolder)) {}

bool FrameCapture::prepare(std::string& error) {
    if (framesFolder_.empty()) {
        return true;
    }
    std::error_code code;
    std::filesystem::create_directories(framesFolder_, code);
    // An existing folder is no error, although create_directories returns false for it, so the
    // error code is tested and not the return value.
    if (code) {
        error = "cannot create frames folder \"" + framesFolder_ + "\": " + code.message();
        return false;
    }
    return true;
}

void FrameCapture::writeScreenshot(const ScreenshotRequest& request, const pc::vga::Frame& frame) {
    std::string error;
    if (writeFramePng(request.path, frame, error)) {
        written_.push_back(request.path);
    } else {
        errors_.push_back(error);
    }
}

void FrameCapture::writeFrameFile(const pc::vga::Frame& frame) {
    char name[32];
    // Frame 42 becomes frame-000042.png. A 64-bit number has at most 20 digits, so the longest
    // name takes 31 bytes with its terminator and fits.
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frame.number));
    const std::string path = (std::filesystem::path(framesFolder_) / name).string();
    std::string error;
    bool ok = false;
    if (!frame.changed && frame.width == lastFrameWidth_ && !lastFramePath_.empty()) {
        // The same picture as the frame before: copy its file, through a
        // temporary so no half-copied frame is left.
        const std::string temporary = path + ".tmp";
        std::error_code code;
        ok = std::filesystem::copy_file(lastFramePath_, temporary, std::filesystem::copy_options::overwrite_existing,
                                        code);
        if (ok) {
            std::filesystem::rename(temporary, path, code);
            ok = !code;
        }
        if (!ok) {
            std::filesystem::remove(temporary, code);
            error = "cannot write \"" + path + "\": " + code.message();
        }
    } else {
        ok = writeFramePng(path, frame, error);
    }
    if (ok) {
        lastFramePath_ = path;
        lastFrameWidth_ = frame.width;
    } else if (errors_.empty()) {
        errors_.push_back(error);  // one message is enough for a run of failures
    }
}

void FrameCapture::onPortRead(uint64_t timeNs, uint16_t port, uint8_t /*value*/) {
    if (keyboardRead_ || port != kKeyboardDataPort) {
        return;
    }
    // The keyboard's own first read, so a screenshot at "wait" and a key
    // at "wait" count from the same instant.
    keyboardRead_ = true;
    for (ScreenshotRequest& request : pending_) {
        if (request.base == ScreenshotTimeBase::FromFirstKeyboardRead) {
            // The offset becomes an absolute time: a read at 3,000,000,000 ns with an offset of
            // 2,000,000,000 gives 5,000,000,000. Setting the base to FromStart then lets onFrame
            // match the request.
            request.timeNs = timeNs + *request.timeNs;
            request.base = ScreenshotTimeBase::FromStart;
        }
    }
}

void FrameCapture::onFrame(const pc::vga::Frame& frame) {
    // onExit is handed no frame, so a copy is kept for the requests still pending then.
    lastFrame_ = frame;
    haveFrame_ = true;
    if (!framesFolder_.empty()) {
        writeFrameFile(frame);
    }
    for (auto request = pending_.begin(); request != pending_.end();) {
        // The time is tested first, so a request without one is never dereferenced and stays for
        // onExit. With <= instead of ==, a time that falls in a frame already passed is still
        // served, by the next frame to arrive.
        if (request->timeNs && request->base == ScreenshotTimeBase::FromStart && pc::vga::beamAt(*request->timeNs).frame <= frame.number) {
            writeScreenshot(*request, frame);
            request = pending_.erase(request);
        } else {
            ++request;
        }
    }
}

void FrameCapture::onExit(uint64_t /*timeNs*/, const pc::RunResult& /*result*/) {
    if (!haveFrame_) {
        return;
    }
    for (const ScreenshotRequest& request : pending_) {
        if (request.base == ScreenshotTimeBase::FromFirstKeyboardRead) {
            // A request without a time gets no message here or below, since the last frame is what
            // it asks for.
            std::fprintf(stderr, "textshow: the program never read the keyboard, so %s shows the last frame\n",
                         request.path.c_str());
        } else if (request.timeNs) {
            std::fprintf(stderr, "textshow: the run ended before %s's time; it shows the last frame\n",
                         request.path.c_str());
        }
        writeScreenshot(request, lastFrame_);
    }
    pending_.clear();
}

}  // namespace frontend

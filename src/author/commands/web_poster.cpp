/*
 * Makes the still pictures of a presentation by playing it. renderPoster runs the player on an
 * emulated PC with a scripted Enter key, while a PosterCapture observer copies frames through
 * pictureOf until the program reads that key. faviconOf then shrinks such a poster to a small
 * square by averaging, and base64 encodes bytes as text for a data URL. The pixels stay R, G, B, A
 * bytes in memory order throughout.
 */
#include "author/commands/web_poster.h"

#include <algorithm>
#include <cstring>

#include "app/player_program.h"
#include "core/block/block.h"
#include "formats/block_layout.h"
#include "frontend/common/presentation_run.h"

namespace author {

namespace {

constexpr uint16_t kKeyboardDataPort = 0x60;
// Releasing the key sends 0x9C, the same code with its top bit set, so only the press matches.
constexpr uint8_t kEnterMakeCode = 0x1C;

// Keeps each frame until the program reads the Enter key's make code; the
// frame then held is the one the screen showed while it waited.
class PosterCapture : public pc::MachineObserver {
public:
    // The first frame and one of a new width are kept even if not marked as changed. Once Enter
    // has been read nothing replaces the poster, so what the program draws in answer to the key
    // stays out of it.
    void onFrame(const pc::vga::Frame& frame) override {
        // A frame like the one before changes nothing kept.
        if (!enterSeen_ && (frame.changed || frame.width != poster_.width || poster_.pixels.empty())) {
            poster_ = pictureOf(frame);
        }
    }
    void onPortRead(uint64_t /*timeNs*/, uint16_t port, uint8_t value) override {
        if (port == kKeyboardDataPort && value == kEnterMakeCode) {
            enterSeen_ = true;
        }
    }
    // Both are needed: Enter could be read before any frame was shown.
    bool ready() const { return enterSeen_ && !poster_.pixels.empty(); }
    PosterImage& poster() { return poster_; }

private:
    PosterImage poster_;
    bool enterSeen_ = false;
};

}  // namespace

bool renderPoster(const common::ExtendedBlock& presentation, PosterImage& poster, std::string& error) {
    frontend::PresentationOptions run;
    if (!frontend::parseKeyScript("enter@wait+1", run.keys, error)) {
        return false;
    }
    PosterCapture capture;
    // The run holds only a pointer to `capture`, which must stay alive until runPresentation
    // returns.
    run.observers.push_back(&capture);
    // The block goes into shared storage, not into `program`, and overwrites what was there, so
    // two renders in one process must not overlap.
    std::copy(presentation.block.begin(), presentation.block.end(), core::presentationBlock);
    pc::ProgramImage program = app::playerProgram();
    program.extension = presentation.extension;
    const frontend::PresentationResult result = frontend::runPresentation(program, run);
    // A frame caught before a failed run is thrown away; `poster` is assigned only once the run
    // has ended well.
    if (!result.ran || result.run.outcome != pc::RunOutcome::Exited) {
        error = "the presentation did not play to its end headless: " + result.run.message;
        return false;
    }
    if (!capture.ready()) {
        error = "the presentation never waited for Enter, so it has no screen to show as a poster";
        return false;
    }
    poster = std::move(capture.poster());
    return true;
}

PosterImage pictureOf(const pc::vga::Frame& frame) {
    PosterImage picture;
    picture.width = frame.width;
    picture.height = pc::vga::kFrameHeight;
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
    for (int line = 0; line < picture.height; ++line) {
        // Lines are kFrameWidth pixels apart in the frame but picture.width apart in the poster,
        // so each is copied on its own; one copy of the whole would shift the rows of a narrower
        // frame.
        const uint32_t* shown = frame.rgba() + static_cast<std::size_t>(line) * pc::vga::kFrameWidth;
        std::copy(shown, shown + picture.width,
                  picture.pixels.begin() + static_cast<std::ptrdiff_t>(line) * picture.width);
    }
    return picture;
}

PosterImage faviconOf(const PosterImage& poster, int side) {
    // The screen shows the poster at 4:3 whatever its width in dots (720,
    // or 640 for 8-dot cells), so a square of it is all its rows by three
    // quarters of its columns.
    const int columns = poster.width * 3 / 4;
    // Centres the crop: 720 columns give 540 with 90 left out on each side, 640 give 480 with 80.
    const int left = (poster.width - columns) / 2;
    PosterImage icon;
    icon.width = side;
    icon.height = side;
    icon.pixels.resize(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // A part ends where the next begins, so no source pixel is skipped or counted twice.
            // For 540 columns and side 32 the first parts are 0 to 16 and 16 to 33. The crop needs
            // at least `side` columns and rows, or a part would be empty and `count` zero.
            const int x0 = left + x * columns / side, x1 = left + (x + 1) * columns / side;
            const int y0 = y * poster.height / side, y1 = (y + 1) * poster.height / side;
            uint64_t sums[3] = {};
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    uint8_t bytes[4];
                    // Copying the bytes keeps the channel order the same on any byte order, which
                    // shifting the uint32_t would not.
                    std::memcpy(bytes, &poster.pixels[static_cast<std::size_t>(sy * poster.width + sx)], 4);
                    for (int c = 0; c < 3; ++c) {
                        sums[c] += bytes[c];
                    }
                }
            }
            const auto count = static_cast<uint64_t>((x1 - x0) * (y1 - y0));
            const uint8_t mean[4] = {static_cast<uint8_t>(sums[0] / count), static_cast<uint8_t>(sums[1] / count),
                                     static_cast<uint8_t>(sums[2] / count), 0xFF};
            std::memcpy(&icon.pixels[static_cast<std::size_t>(y * side + x)], mean, 4);
        }
    }
    return icon;
}

// Three bytes become four digits, and a short last group is padded with "=": the single byte 0x4D
// gives "TQ==". Empty input gives an empty string.
std::string base64(const std::vector<uint8_t>& bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Rounds up to whole groups: 4 bytes take (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t group = static_cast<uint32_t>(bytes[i]) << 16 |
                               (i + 1 < bytes.size() ? static_cast<uint32_t>(bytes[i + 1]) << 8 : 0u) |
                               (i + 2 < bytes.size() ? static_cast<uint32_t>(bytes[i + 2]) : 0u);
        text.push_back(kDigits[group >> 18 & 63]);
        text.push_back(kDigits[group >> 12 & 63]);
        text.push_back(i + 1 < bytes.size() ? kDigits[group >> 6 & 63] : '=');
        text.push_back(i + 2 < bytes.size() ? kDigits[group & 63] : '=');
    }
    return text;
}

}  // namespace author

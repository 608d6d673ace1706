/*
 * Turns a stream of frames into GIF images by holding one picture back until the next change, or
 * the run's end, fixes its delay. onFrame() and onExit() hand that picture to writePending(),
 * which writes the header first if need be, finds the rectangle that differs from what viewers
 * already see, and encodes it with the global or a local colour table. The first error is kept in
 * failure_, which turns later writes into no-ops until finish() reports it. The order is open(),
 * frames, onExit(), finish(); destroying the writer earlier discards the output.
 */
#include "frontend/outputs/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "frontend/outputs/recording_file.h"
#include "pc/bios/default_palette.h"
#include "pc/vga/frame.h"

namespace frontend {

namespace {

using pc::vga::kEightDotFrameWidth;
using pc::vga::kFrameHeight;
using pc::vga::kFrameWidth;

constexpr std::size_t kFramePixels = static_cast<std::size_t>(kFrameWidth) * kFrameHeight;
// The logical screen width, bytes 6-7 after "GIF89a", little-endian.
constexpr std::size_t kScreenWidthEnd = 8;

// UserData is the FILE that open() gave to EGifOpen. A short count is how giflib learns that a
// write failed.
int writeToFile(GifFileType* gif, const GifByteType* bytes, int length) {
    return static_cast<int>(fwrite(bytes, 1, static_cast<std::size_t>(length), static_cast<FILE*>(gif->UserData)));
}

// A giflib colour map of `colours`, filled up to the power of two a GIF
// table's size must be with the last colour (never indexed).
ColorMapObject* colourMapOf(const std::vector<uint32_t>& colours) {
    // Doubling from 2 gives the next power of two: 65 colours make a table of 128, its last 63
    // entries repeating the last colour.
    int size = 2;
    while (size < static_cast<int>(colours.size())) {
        size *= 2;
    }
    ColorMapObject* map = GifMakeMapObject(size, nullptr);
    if (map == nullptr) {
        return nullptr;
    }
    for (int index = 0; index < size; ++index) {
        const uint32_t colour = colours.empty() ? 0 : colours[std::min(static_cast<std::size_t>(index), colours.size() - 1)];
        // Red is the lowest byte of a packed colour; alpha is dropped.
        map->Colors[index] = {static_cast<GifByteType>(colour), static_cast<GifByteType>(colour >> 8),
                              static_cast<GifByteType>(colour >> 16)};
    }
    return map;
}

std::string gifErrorText(int code) {
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "GIF error " + std::to_string(code);
}

}  // namespace

// Closing makes giflib write its trailer, so it has to come while the FILE is still open.
GifWriter::~GifWriter() {
    closeGif();
    output_.discard();
}

bool GifWriter::open(const std::string& path, std::string& error) {
    // A second open() is refused before anything is touched, so the recording under way goes on.
    if (isOpen()) {
        error = "cannot write \"" + path + "\": \"" + output_.path() + "\" is still being written";
        return false;
    }
    if (!output_.open(path, error)) {
        return false;
    }
    int code = 0;
    gif_ = EGifOpen(output_.file(), writeToFile, &code);
    if (gif_ == nullptr) {
        output_.discard();
        error = "cannot write \"" + path + "\": " + gifErrorText(code);
        return false;
    }
    // Version 89a, which the delay and loop extensions need and which finish() repeats when it
    // rewrites the start.
    EGifSetGifVersion(gif_, true);
    failure_.clear();
    ended_ = false;
    havePending_ = false;
    shownWidth_ = 0;
    // A GIF that cannot be rewritten at its start is as wide as a mode 3
    // frame from the first.
    allEightDot_ = output_.seekable();
    pending_.assign(kFramePixels, 0);
    shown_.assign(kFramePixels, 0);
    codes_.assign(kFramePixels, 0);
    return true;
}

// Adding half a unit rounds to the nearest: 14 ms gives 1 cs and 15 ms gives 2. A time before the
// origin counts as 0, as the unsigned subtraction would otherwise wrap.
uint64_t GifWriter::startCs(uint64_t timeNs) const {
    const uint64_t sinceNs = timeNs > originNs_ ? timeNs - originNs_ : 0;
    return (sinceNs + kCentisecondNs / 2) / kCentisecondNs;
}

void GifWriter::takePending(const pc::vga::Frame& frame) {
    // The whole buffer is copied, past the frame's width too, because an 8-dot picture may yet be
    // coded 720 wide.
    std::memcpy(pending_.data(), frame.rgba(), kFramePixels * sizeof(uint32_t));
    pendingWidth_ = frame.width;
    havePending_ = true;
}

void GifWriter::onFrame(const pc::vga::Frame& frame) {
    if (!isOpen() || ended_ || !failure_.empty()) {
        return;
    }
    // The first frame is taken whatever its changed flag says, and its start becomes time zero for
    // the run.
    if (!havePending_) {
        originNs_ = frame.startNs;
        pendingStartCs_ = 0;
        takePending(frame);
        return;
    }
    // An unchanged frame needs no work: the held picture's delay grows by itself, being measured
    // only when the next change comes.
    if (!frame.changed) {
        return;
    }
    const uint64_t shownCs = startCs(frame.startNs);
    // With changed frames at 0, 14.3 and 28.6 ms the starts are 0, 1 and 3 cs. The second comes
    // too early, so it replaces the first and keeps start 0; the third then has the second written
    // with a delay of 3 cs.
    if (shownCs >= pendingStartCs_ + kShortestDelayCs) {
        writePending(shownCs - pendingStartCs_);
        pendingStartCs_ = shownCs;
    }
    takePending(frame);
}

void GifWriter::onExit(uint64_t timeNs, const pc::RunResult& /*result*/) {
    if (!isOpen() || ended_ || !havePending_) {
        return;
    }
    const uint64_t endCs = startCs(timeNs);
    // Taking the larger end before subtracting also keeps the unsigned difference from wrapping if
    // the end rounds to before the start.
    writePending(std::max(endCs, pendingStartCs_ + kShortestDelayCs) - pendingStartCs_);
    ended_ = true;
}

void GifWriter::fail(const std::string& what) {
    // Later errors are often consequences of the first, so they don't overwrite it.
    if (failure_.empty()) {
        failure_ = what + ": " + gifErrorText(gif_ != nullptr ? gif_->Error : 0);
    }
}

bool GifWriter::writeHeader() {
    // The first picture's colours, then the BIOS's mode 3 palette.
    global_.clear();
    for (std::size_t pixel = 0; pixel < kFramePixels; ++pixel) {
        // The result is ignored on purpose: once the table is full, further new colours are left
        // out, and a picture that needs one gets a local table in writeImage().
        global_.add(pending_[pixel]);
    }
    for (int index = 0; index < 64; ++index) {
        const pc::vga::DacEntry entry = pc::bios::mode3DacEntry(index);
        global_.add(pc::vga::packRgba(pc::vga::expandSixBits(entry.red), pc::vga::expandSixBits(entry.green),
                                      pc::vga::expandSixBits(entry.blue)));
    }
    ColorMapObject* map = colourMapOf(global_.colours());
    const bool written = map != nullptr && EGifPutScreenDesc(gif_, kFrameWidth, kFrameHeight, 8, 0, map) == GIF_OK;
    // giflib keeps its own copy of the map, so this one is freed on success and failure alike;
    // null is accepted.
    GifFreeMapObject(map);
    if (!written) {
        fail("cannot write the GIF's header");
        return false;
    }
    // Loop forever: the application extension "NETSCAPE2.0", sub-block 1
    // with a loop count of 0.
    const GifByteType loop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") != GIF_OK ||
        EGifPutExtensionBlock(gif_, sizeof loop, loop) != GIF_OK || EGifPutExtensionTrailer(gif_) != GIF_OK) {
        fail("cannot write the GIF's loop");
        return false;
    }
    return true;
}

// The result is the bounding box of all differences, gathered with right and bottom exclusive. The
// inverted starting values let the first difference set every edge, and stay inverted if there is
// none.
GifWriter::Rectangle GifWriter::changedRectangle(int codedWidth) const {
    if (shownWidth_ == 0) {
        return {0, 0, codedWidth, kFrameHeight};
    }
    int left = codedWidth;
    int right = 0;
    int top = kFrameHeight;
    int bottom = 0;
    // Columns the GIF has not coded yet (a mode 3 frame after 8-dot ones)
    // count as changed.
    if (codedWidth > shownWidth_) {
        // Going from 640 to 720 makes this columns 640 to 719 over the full height; the row scan
        // below can then only move the left edge further left.
        left = shownWidth_;
        right = codedWidth;
        top = 0;
        bottom = kFrameHeight;
    }
    for (int y = 0; y < kFrameHeight; ++y) {
        const uint32_t* now = &pending_[static_cast<std::size_t>(y) * kFrameWidth];
        const uint32_t* before = &shown_[static_cast<std::size_t>(y) * kFrameWidth];
        const int width = std::min(codedWidth, shownWidth_);
        if (std::memcmp(now, before, static_cast<std::size_t>(width) * sizeof(uint32_t)) == 0) {
            continue;
        }
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
        int first = 0;
        // Neither scan needs a bounds check, as memcmp has just shown that some pixel in this row
        // differs.
        while (now[first] == before[first]) {
            ++first;
        }
        int last = width;
        while (now[last - 1] == before[last - 1]) {
            --last;
        }
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top >= bottom) {
        // Nothing changed (a picture and its return merged away): one pixel
        // again, to carry the delay.
        return {0, 0, 1, 1};
    }
    return {left, top, right - left, bottom - top};
}

void GifWriter::writePending(uint64_t delayCs) {
    if (!failure_.empty()) {
        return;
    }
    // A shown width of 0 means that nothing has been written, so the header and global table are
    // made from this very picture.
    if (shownWidth_ == 0 && !writeHeader()) {
        return;
    }
    // Once false this stays false until the next open(), so the coded width can grow from 640 to
    // 720 but not shrink back.
    allEightDot_ = allEightDot_ && pendingWidth_ == kEightDotFrameWidth;
    const int codedWidth = allEightDot_ ? kEightDotFrameWidth : kFrameWidth;
    Rectangle area = changedRectangle(codedWidth);
    for (;;) {
        // A delay of 70000 cs becomes the real rectangle for 65535 cs and then a single pixel for
        // 4465 cs. That pixel repeats what is already on screen, so the picture doesn't change.
        writeImage(area, std::min(delayCs, kLongestDelayCs));
        if (delayCs <= kLongestDelayCs) {
            break;
        }
        delayCs -= kLongestDelayCs;
        area = {0, 0, 1, 1};
    }
    for (int y = 0; y < kFrameHeight; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * kFrameWidth;
        // Just the coded columns are copied, to keep shown_ equal to what a viewer has been sent.
        std::memcpy(&shown_[row], &pending_[row], static_cast<std::size_t>(codedWidth) * sizeof(uint32_t));
    }
    shownWidth_ = codedWidth;
}

void GifWriter::writeImage(const Rectangle& area, uint64_t delayCs) {
    if (!failure_.empty()) {
        return;
    }
    // The rectangle's colours, each pixel as its index among them.
    local_.clear();
    bool overflow = false;
    uint8_t* code = codes_.data();
    for (int y = area.top; y < area.top + area.height; ++y) {
        const uint32_t* row = &pending_[static_cast<std::size_t>(y) * kFrameWidth];
        for (int x = area.left; x < area.left + area.width; ++x) {
            int index = local_.add(row[x]);
            // A negative index means all 256 entries are taken, so every index stored here fits a
            // byte.
            if (index < 0) {
                overflow = true;
                index = local_.nearest(row[x]);
            }
            *code++ = static_cast<uint8_t>(index);
        }
    }
    // The global table serves when it holds every one of them.
    std::array<uint8_t, GifColours::kMostColours> globalIndex{};
    bool useGlobal = !overflow;
    for (std::size_t index = 0; useGlobal && index < local_.colours().size(); ++index) {
        const int found = global_.find(local_.colours()[index]);
        // A missing colour gives -1, which ends the loop; the byte stored for it is not used,
        // since the codes stay local.
        useGlobal = found >= 0;
        globalIndex[index] = static_cast<uint8_t>(found);
    }
    const std::size_t count = static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height);
    if (useGlobal) {
        for (std::size_t pixel = 0; pixel < count; ++pixel) {
            // Codes are translated through the small array, which costs one hash lookup per
            // distinct colour instead of one per pixel.
            codes_[pixel] = globalIndex[codes_[pixel]];
        }
    }

    GraphicsControlBlock control{};
    // The picture stays on screen after its delay, which the next rectangle relies on for
    // everything outside it.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = static_cast<int>(delayCs);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4] = {};
    EGifGCBToExtension(&control, extension);
    ColorMapObject* map = useGlobal ? nullptr : colourMapOf(local_.colours());
    // giflib 5.2.1 replaces the file's copy of the last frame's local map
    // (with the new one's copy, or none) without freeing it: freed here, it
    // is not lost.
    if (gif_->Image.ColorMap != nullptr) {
        GifFreeMapObject(gif_->Image.ColorMap);
        gif_->Image.ColorMap = nullptr;
    }
    // The control extension applies to the image that follows it, so it goes first. A null map in
    // the descriptor selects the global table.
    bool written = (useGlobal || map != nullptr) &&
                   EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_OK &&
                   EGifPutImageDesc(gif_, area.left, area.top, area.width, area.height, false, map) == GIF_OK;
    GifFreeMapObject(map);
    for (int y = 0; written && y < area.height; ++y) {
        // Codes are packed at the rectangle's own width, not at the frame's stride.
        written = EGifPutLine(gif_, &codes_[static_cast<std::size_t>(y) * static_cast<std::size_t>(area.width)],
                              area.width) == GIF_OK;
    }
    if (!written) {
        fail("cannot write a frame");
    }
}

void GifWriter::closeGif() {
    if (gif_ == nullptr) {
        return;
    }
    int code = 0;
    if (EGifCloseFile(gif_, &code) != GIF_OK && failure_.empty()) {
        failure_ = "cannot end the GIF: " + gifErrorText(code);
    }
    // Clearing the pointer makes a second call harmless, as when the destructor runs after
    // finish().
    gif_ = nullptr;
}

bool GifWriter::finish(std::string& error) {
    if (!isOpen()) {
        error = "cannot finish a GIF: none is open";
        return false;
    }
    // Pictures are written late, so a run that ends without onExit() may reach this point with its
    // only picture still held.
    if (failure_.empty() && shownWidth_ == 0) {
        failure_ = "the run showed no frame";
    }
    closeGif();
    // The header was written as 720 wide because the run's width was still unknown. Here 640, or
    // 0x0280, goes in as bytes 0x80 and 0x02, after closeGif() so that giflib has finished
    // writing.
    if (allEightDot_ && failure_.empty()) {
        uint8_t header[kScreenWidthEnd] = {'G', 'I', 'F', '8', '9', 'a', kEightDotFrameWidth & 0xFF,
                                           kEightDotFrameWidth >> 8};
        rewriteHeader(output_, header, failure_);
    }
    return commitRecording(output_, failure_, error);
}

}  // namespace frontend

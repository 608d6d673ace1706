#pragma once

// The VGA adapter: its ports, registers, DAC, font plane and display timing,
// and the renderer that turns them into frames. Rendering catches up with
// the beam before every change of what the display shows, so each scan line
// shows the state at its own time.

#include <array>
#include <cstdint>
#include <functional>

#include "pc/event_source.h"
#include "pc/memory.h"
#include "pc/port_map.h"
#include "pc/vga/dac.h"
#include "pc/vga/frame.h"
#include "pc/vga/registers.h"
#include "pc/vga/renderer.h"
#include "pc/vga/timing.h"

namespace pc::vga {

enum class ModeSetMemory { Clear, Keep };

// What input status register 1 shows of the display's timing: every edge
// of it, as the hardware does (bit 0 at each horizontal blank, about 800
// edges a frame), or the frame's alone (bit 0 over the vertical blank only),
// for runs of a program that waits only for vertical retraces, whose polls
// would otherwise spend nearly all their reads on horizontal blanks.
enum class StatusTiming { EveryEdge, FrameOnly };

class Vga {
public:
    // The clock is the machine's; the VGA only reads it.
    Vga(Memory& memory, const uint64_t& clockNs);

    // Registers the adapter's ports (0x3C0-0x3CF, 0x3D4-0x3D5, 0x3DA).
    void registerPorts(PortMap& ports);
    // Input status register 1 at a time, and the next time any of its bits
    // changes after it.
    uint8_t inputStatusAt(uint64_t timeNs) const { return inputStatusSpanAt(timeNs).value; }
    uint64_t nextInputStatusChangeNs(uint64_t timeNs) const { return inputStatusSpanAt(timeNs).untilNs; }
    uint8_t readPort(uint16_t port);
    void writePort(uint16_t port, uint8_t value);

    // Must be called before anything changes what the display shows.
    void beforeDisplayChange();

    // Frame timing events: the end of each frame's displayed lines (the frame
    // is complete and handed out) and the start of vertical retrace (the
    // start address is latched).
    uint64_t nextEventNs() const;
    void processEventsAt(uint64_t nowNs);
    // When the frame in progress (or, between frames, the next one) is
    // complete.
    uint64_t nextFrameReadyNs() const;
    // When the first frame still to come that can differ from the last one
    // handed out is complete, if nothing changes what the display shows
    // meanwhile: the next frame when something already has, else the next
    // frame whose blink or cursor phase differs where the picture shows
    // blinking cells or the cursor; kNever when the picture stays as it is.
    uint64_t nextPictureChangeNs() const;
    // Completes the frame in progress with the current state and hands it
    // out, as the display would go on showing it (used when the program ends).
    void flushFrame();
    void setFrameSink(std::function<void(const Frame&)> sink) { frameSink_ = std::move(sink); }
    // With drawing off, frames keep their timing but no scan line is drawn
    // or followed: their pixels and line sources stay as they were (for
    // runs that look only at what the program does).
    void setDrawing(bool drawing);
    void setStatusTiming(StatusTiming timing);

    // For the BIOS.
    void loadModeRegisters(const ModeRegisters& registers);
    void loadGlyphs(uint8_t block, uint16_t firstCode, uint16_t count, uint8_t bytesPerGlyph, const uint8_t* glyphs);
    Dac& dac() { return dac_; }
    const Dac& dac() const { return dac_; }
    uint8_t crtcRegister(uint8_t index) const { return crtc_[index]; }
    void setCrtcRegister(uint8_t index, uint8_t value);
    uint8_t attributeRegister(uint8_t index) const { return attribute_[index]; }
    const AttributeRegisters& attributeRegisters() const { return attribute_; }
    const CrtcRegisters& crtcRegisters() const { return crtc_; }
    uint8_t sequencerRegister(uint8_t index) const { return sequencer_[index]; }
    uint8_t graphicsRegister(uint8_t index) const { return graphics_[index]; }
    uint8_t miscOutput() const { return miscOutput_; }
    const uint8_t* fontPlane() const { return fontPlane_.data(); }
    const uint8_t* textMemory() const { return memory_.ram() + kTextMemoryStart; }
    uint16_t latchedStartAddress() const { return latchedStartAddress_; }

    // Renders a whole frame from the current state, away from the beam (for
    // benchmarks and tests of the renderer alone): as DAC indices, or in
    // colour.
    const uint8_t* renderStillIndices(uint64_t frameNumber);
    const uint32_t* renderStill(uint64_t frameNumber);

private:
    // A stretch of time over which input status register 1 holds one value:
    // polling loops read it millions of times a run.
    struct InputStatusSpan {
        uint64_t fromNs = 1;
        uint64_t untilNs = 0;
        uint8_t value = 0;
        BeamPosition until;  // where the next span begins
    };
    const InputStatusSpan& inputStatusSpanAt(uint64_t timeNs) const;
    uint8_t inputStatusAtBeam(BeamPosition beam) const {
        return statusTiming_ == StatusTiming::EveryEdge ? vga::inputStatusAt(beam) : frameOnlyInputStatusAt(beam);
    }
    BeamPosition nextStatusEdge(BeamPosition beam) const {
        return statusTiming_ == StatusTiming::EveryEdge ? nextInputStatusEdge(beam)
                                                        : nextFrameOnlyInputStatusEdge(beam);
    }
    // Input status register 1 read now: its value and until when it holds.
    HeldRead readInputStatus();
    Renderer::LineWork lineWork() const {
        return reusingPreviousFrame_ ? Renderer::LineWork::StepOnly : Renderer::LineWork::Draw;
    }
    DisplayState displayState() const;
    void catchUp(uint64_t nowNs);
    void startFrame();
    void emitFrame();

    Memory& memory_;
    const uint64_t& clockNs_;
    Dac dac_;
    CrtcRegisters crtc_{};
    AttributeRegisters attribute_{};
    SequencerRegisters sequencer_{};
    GraphicsRegisters graphics_{};
    uint8_t miscOutput_ = 0;
    uint8_t crtcIndex_ = 0;
    uint8_t sequencerIndex_ = 0;
    uint8_t graphicsIndex_ = 0;
    uint8_t attributeIndex_ = 0;
    bool attributeFlipFlopData_ = false;
    bool attributePaletteEnabled_ = true;
    std::array<uint8_t, 0x10000> fontPlane_{};
    uint16_t latchedStartAddress_ = 0;

    Renderer renderer_;
    std::function<void(const Frame&)> frameSink_;
    bool drawing_ = true;
    StatusTiming statusTiming_ = StatusTiming::EveryEdge;
    uint64_t frameInProgress_ = 0;  // the next frame to hand out
    uint64_t nextLatchFrame_ = 0;
    struct EventTime {
        uint64_t frame = ~uint64_t{0};
        uint64_t latchFrame = 0;
        uint64_t timeNs = 0;
    };
    mutable EventTime cachedEvent_;
    mutable InputStatusSpan statusSpan_;
    int renderedLines_ = 0;
    // Before this time a catch-up finds no more lines done (0: unknown).
    uint64_t caughtUpUntilNs_ = 0;
    bool frameStarted_ = false;
    // Whether the current frame can stay what the previous one was until
    // something changes: nothing changed since the previous frame began, and
    // the blink phases it depended on are the same.
    bool reusingPreviousFrame_ = false;
    bool frameUniform_ = true;
    bool previousFrameUniform_ = false;
    bool previousUsedBlink_ = false;
    bool previousUsedCursor_ = false;
    uint64_t previousFrameNumber_ = 0;
    uint64_t generation_ = 1;
    uint64_t previousFrameGeneration_ = 0;
    uint64_t frameGeneration_ = 0;
};

}  // namespace pc::vga

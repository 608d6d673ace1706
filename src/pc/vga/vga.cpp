#include "pc/vga/vga.h"

#include <algorithm>
#include <utility>

namespace pc::vga {

Vga::Vga(Memory& memory, const uint64_t& clockNs) : memory_(memory), clockNs_(clockNs) {
    frameInProgress_ = beamAt(clockNs_).frame;
    nextLatchFrame_ = frameInProgress_;
}

// The handlers hold this, so the adapter must stay at the same address for as long as the map can
// call them.
void Vga::registerPorts(PortMap& ports) {
    const auto handlers = [this] {
        PortHandlers adapter;
        adapter.read = [this](uint16_t port) { return readPort(port); };
        adapter.write = [this](uint16_t port, uint8_t value) { writePort(port, value); };
        return adapter;
    };
    ports.add(0x3C0, 0x3CF, handlers());
    ports.add(0x3D4, 0x3D5, handlers());
    // A loop polling input status register 1 may test any of its bits, so
    // it is taken to the next change of any of them: bit 0 changes at every
    // horizontal blank.
    PortHandlers status = handlers();
    // Returning nowNs itself when the value already differs tells the caller there is no stretch
    // of equal reads to skip.
    status.readsSameUntil = [this](uint16_t, uint8_t value, uint64_t, uint64_t nowNs) {
        return inputStatusAt(nowNs) == value ? nextInputStatusChangeNs(nowNs) : nowNs;
    };
    // A read returns the attribute controller to its index state, which a
    // second read in a row finds it in already.
    status.readHeld = [this](uint16_t) { return readInputStatus(); };
    ports.add(0x3DA, 0x3DA, std::move(status));
}

const Vga::InputStatusSpan& Vga::inputStatusSpanAt(uint64_t timeNs) const {
    if (timeNs >= statusSpan_.fromNs && timeNs < statusSpan_.untilNs) {
        return statusSpan_;
    }
    // A poll goes from one span to the next, which is found from where this
    // one ends without working out the beam's place from the time again.
    if (timeNs >= statusSpan_.untilNs && statusSpan_.untilNs > statusSpan_.fromNs) {
        const BeamPosition from = statusSpan_.until;
        const BeamPosition until = nextStatusEdge(from);
        const uint64_t untilNs = timeOfBeam(until);
        if (timeNs < untilNs) {
            statusSpan_ = {statusSpan_.untilNs, untilNs, inputStatusAtBeam(from), until};
            return statusSpan_;
        }
    }
    const BeamPosition beam = beamAt(timeNs);
    const BeamPosition until = nextStatusEdge(beam);
    statusSpan_ = {timeNs, timeOfBeam(until), inputStatusAtBeam(beam), until};
    return statusSpan_;
}

uint8_t Vga::readPort(uint16_t port) {
    switch (port) {
    case 0x3C0: return static_cast<uint8_t>(attributeIndex_ | (attributePaletteEnabled_ ? 0x20 : 0x00));
    // An index past the end of a register array reads as 0xFF; the same bound is checked for the
    // other indexed register sets.
    case 0x3C1: return attributeIndex_ < attribute_.size() ? attribute_[attributeIndex_] : 0xFF;
    case 0x3C4: return sequencerIndex_;
    case 0x3C5: return sequencerIndex_ < sequencer_.size() ? sequencer_[sequencerIndex_] : 0xFF;
    case 0x3C6: return dac_.pixelMask();
    case 0x3C7: return dac_.state();
    case 0x3C8: return dac_.address();
    case 0x3C9: return dac_.readData();
    case 0x3CC: return miscOutput_;
    case 0x3CE: return graphicsIndex_;
    case 0x3CF: return graphicsIndex_ < graphics_.size() ? graphics_[graphicsIndex_] : 0xFF;
    case 0x3D4: return crtcIndex_;
    case 0x3D5: return crtcIndex_ < crtc_.size() ? crtc_[crtcIndex_] : 0xFF;
    case 0x3DA: return readInputStatus().value;
    default: return 0xFF;
    }
}

HeldRead Vga::readInputStatus() {
    // A read also returns the attribute controller to its index state.
    attributeFlipFlopData_ = false;
    const InputStatusSpan& span = inputStatusSpanAt(clockNs_);
    return {span.value, span.untilNs};
}

// Each case that alters something the renderer reads calls beforeDisplayChange before it stores
// the value. Storing first would draw lines already scanned with the new value.
void Vga::writePort(uint16_t port, uint8_t value) {
    switch (port) {
    case 0x3C0:
        if (!attributeFlipFlopData_) {
            const bool paletteEnabled = (value & 0x20) != 0;
            // Index writes are frequent and mostly leave bit 5 alone, so only a real change of it
            // counts as a display change. Writing 0x30 enables the palette and selects index 0x10.
            if (paletteEnabled != attributePaletteEnabled_) {
                beforeDisplayChange();
                attributePaletteEnabled_ = paletteEnabled;
            }
            attributeIndex_ = static_cast<uint8_t>(value & 0x1F);
        } else if (attributeIndex_ < attribute_.size()) {
            beforeDisplayChange();
            attribute_[attributeIndex_] = value;
        }
        // The flip-flop turns over even when the index was out of range and the data was dropped,
        // so index and data writes stay in step.
        attributeFlipFlopData_ = !attributeFlipFlopData_;
        break;
    // Bits 2-3 select the dot clock: 25.175 MHz for 640-dot lines (8-dot
    // cells), 28.322 MHz for 720. The line timing stays on the 28.322 MHz
    // grid either way (timing.h): 100 character clocks of 8 dots at 25.175
    // MHz last 31.778 us, of 9 dots at 28.322 MHz 31.777 us, under 0.001%
    // apart, far below what a frame's timing or any test can see.
    case 0x3C2: miscOutput_ = value; break;
    case 0x3C4: sequencerIndex_ = value; break;
    case 0x3C5:
        if (sequencerIndex_ < sequencer_.size()) {
            beforeDisplayChange();
            sequencer_[sequencerIndex_] = value;
        }
        break;
    case 0x3C6:
        beforeDisplayChange();
        dac_.setPixelMask(value);
        break;
    case 0x3C7: dac_.setReadAddress(value); break;
    case 0x3C8: dac_.setWriteAddress(value); break;
    case 0x3C9:
        // Asked before writeData, while the DAC still stands at this write. A write that commits
        // nothing leaves the picture as it was, so the frame can still count as unchanged.
        if (dac_.dataWriteCommits()) {
            beforeDisplayChange();
        }
        dac_.writeData(value);
        break;
    case 0x3CE: graphicsIndex_ = value; break;
    case 0x3CF:
        // The graphics registers are no part of DisplayState, so storing one needs no catching up
        // and leaves the generation alone.
        if (graphicsIndex_ < graphics_.size()) {
            graphics_[graphicsIndex_] = value;
        }
        break;
    case 0x3D4: crtcIndex_ = value; break;
    case 0x3D5:
        if (crtcIndex_ < crtc_.size()) {
            setCrtcRegister(crtcIndex_, value);
        }
        break;
    default: break;
    }
}

void Vga::setCrtcRegister(uint8_t index, uint8_t value) {
    // Vertical retrace end bit 7 protects registers 0-7, all but the line
    // compare bit 4 of the overflow register.
    if (crtc::writeProtected(crtc_) && index <= crtc::kOverflow) {
        // A refused write returns before beforeDisplayChange, so it does not spoil the reuse of a
        // frame.
        if (index != crtc::kOverflow) {
            return;
        }
        // With 0x1F held, a protected write of 0x00 gives 0x0F: bit 4 follows the new value and
        // the other bits keep the old.
        value = static_cast<uint8_t>((crtc_[crtc::kOverflow] & ~crtc::kLineCompareBit8) | (value & crtc::kLineCompareBit8));
    }
    beforeDisplayChange();
    crtc_[index] = value;
}

// Must run before the change it announces. Catching up may itself start the frame, which then
// records the old generation, so the increment comes last. If the frame has not started, the
// change covers all of it and it can still be uniform.
void Vga::beforeDisplayChange() {
    catchUp(clockNs_);
    if (frameStarted_) {
        frameUniform_ = false;
        reusingPreviousFrame_ = false;
    }
    ++generation_;
}

// A change of what the display shows as far as the frames go: the frame
// before (undrawn, or drawn) is no picture of the one to come.
void Vga::setDrawing(bool drawing) {
    // Lines scanned up to now are handled under the old setting, so this comes before drawing_ is
    // stored.
    beforeDisplayChange();
    drawing_ = drawing;
}

void Vga::setStatusTiming(StatusTiming timing) {
    statusTiming_ = timing;
    statusSpan_ = InputStatusSpan{};  // the span held was found with the other timing
}

// Registers, memory and DAC are pointed to and stay live, but the palette flag, start address and
// generation are copied. Build a new state after a change instead of keeping one across it.
DisplayState Vga::displayState() const {
    DisplayState state;
    state.textMemory = memory_.ram() + kTextMemoryStart;
    state.graphicsMemory = memory_.ram() + kVideoMemoryStart;
    state.fontPlane = fontPlane_.data();
    state.crtc = &crtc_;
    state.attribute = &attribute_;
    state.sequencer = &sequencer_;
    state.dac = &dac_;
    state.attributePaletteEnabled = attributePaletteEnabled_;
    state.latchedStartAddress = latchedStartAddress_;
    state.generation = generation_;
    return state;
}

// Decides whether this frame will repeat the one before: it must follow directly, with the same
// generation and the same phase of whatever blinked. If the cursor was used in frame 15, frame 16
// is no repeat, since 15 / 16 is even and 16 / 16 is odd.
void Vga::startFrame() {
    frameStarted_ = true;
    frameUniform_ = true;
    frameGeneration_ = generation_;
    const bool consecutive = frameInProgress_ == previousFrameNumber_ + 1;
    const bool samePhases =
        (!previousUsedBlink_ || blinkPhaseOn(frameInProgress_) == blinkPhaseOn(previousFrameNumber_)) &&
        (!previousUsedCursor_ || cursorPhaseOn(frameInProgress_) == cursorPhaseOn(previousFrameNumber_));
    reusingPreviousFrame_ =
        consecutive && previousFrameUniform_ && generation_ == previousFrameGeneration_ && samePhases;
    // Resets the renderer's row counters and its used flags, so it has to precede the frame's
    // first renderLine.
    renderer_.beginFrame(displayState(), frameInProgress_);
}

// Brings the frame in progress up to nowNs, starting it if needed. Repeated calls for the same
// time do nothing more.
void Vga::catchUp(uint64_t nowNs) {
    // Text is written a byte at a time, each a change of the display: most
    // come while the beam is still on the line the last one found it on.
    if (nowNs < caughtUpUntilNs_) {
        return;
    }
    const BeamPosition beam = beamAt(nowNs);
    // Also the case after flushFrame, which moves on to the next frame while the beam is still
    // inside the old one.
    if (beam.frame < frameInProgress_) {
        caughtUpUntilNs_ = timeOfLine(frameInProgress_, 0);
        return;  // in the vertical blank before the frame
    }
    if (!frameStarted_) {
        startFrame();
    }
    // This stands when the beam has already left the frame, as all its lines are then over.
    int linesDone = static_cast<int>(kDisplayedLines);
    if (beam.frame == frameInProgress_) {
        const uint64_t lines = beam.line + (beam.dot >= kDisplayedDotsPerLine ? 1 : 0);
        linesDone = static_cast<int>(std::min<uint64_t>(lines, kDisplayedLines));
    }
    if (renderedLines_ < linesDone) {
        if (drawing_) {
            const DisplayState state = displayState();
            for (; renderedLines_ < linesDone; ++renderedLines_) {
                renderer_.renderLine(state, renderedLines_, lineWork());
            }
        }
        renderedLines_ = linesDone;
    }
    // Nothing more to do until the next line's displayed part is over, or,
    // with every line done, until the next frame.
    caughtUpUntilNs_ = renderedLines_ < static_cast<int>(kDisplayedLines)
                           ? timeOfBeam({frameInProgress_, static_cast<uint64_t>(renderedLines_), kDisplayedDotsPerLine})
                           : kNever;
}

void Vga::emitFrame() {
    const bool reused = reusingPreviousFrame_ && frameUniform_;
    Frame frame;
    frame.indices = renderer_.indices();
    frame.pixels = &renderer_;
    frame.lines = renderer_.lineSources();
    frame.width = renderer_.frameWidth();
    frame.number = frameInProgress_;
    frame.startNs = timeOfLine(frameInProgress_, 0);
    frame.readyNs = clockNs_;
    frame.changed = !reused;

    previousFrameUniform_ = frameUniform_;
    previousFrameGeneration_ = frameGeneration_;
    if (!reused) {
        previousUsedBlink_ = renderer_.usedBlink();
        previousUsedCursor_ = renderer_.usedCursor();
    }
    previousFrameNumber_ = frameInProgress_;
    ++frameInProgress_;
    renderedLines_ = 0;
    frameStarted_ = false;
    caughtUpUntilNs_ = 0;
    if (frameSink_) {
        frameSink_(frame);
    }
}

uint64_t Vga::nextEventNs() const {
    // Asked for at nearly every step of the machine; it moves once a frame.
    if (cachedEvent_.frame != frameInProgress_ || cachedEvent_.latchFrame != nextLatchFrame_) {
        cachedEvent_ = {frameInProgress_, nextLatchFrame_,
                        std::min(timeOfLine(frameInProgress_, kDisplayedLines),
                                 timeOfLine(nextLatchFrame_, kRetraceStartLine))};
    }
    return cachedEvent_.timeNs;
}

uint64_t Vga::nextFrameReadyNs() const { return timeOfLine(frameInProgress_, kDisplayedLines); }

uint64_t Vga::nextPictureChangeNs() const {
    const bool unchangedSincePrevious = frameStarted_ ? reusingPreviousFrame_ && frameUniform_
                                                      : previousFrameUniform_ && generation_ == previousFrameGeneration_;
    if (!unchangedSincePrevious || !drawing_) {
        return nextFrameReadyNs();
    }
    // Both phases repeat every 32 frames.
    for (uint64_t frame = frameInProgress_; frame <= frameInProgress_ + 32; ++frame) {
        if ((previousUsedBlink_ && blinkPhaseOn(frame) != blinkPhaseOn(previousFrameNumber_)) ||
            (previousUsedCursor_ && cursorPhaseOn(frame) != cursorPhaseOn(previousFrameNumber_))) {
            return timeOfLine(frame, kDisplayedLines);
        }
    }
    return kNever;
}

// Handles at most one frame and one latch a call, in beam order, so it needs calling at each time
// nextEventNs gives.
void Vga::processEventsAt(uint64_t nowNs) {
    if (nowNs >= timeOfLine(frameInProgress_, kDisplayedLines)) {
        catchUp(nowNs);
        emitFrame();
    }
    if (nowNs >= timeOfLine(nextLatchFrame_, kRetraceStartLine)) {
        const uint16_t startAddress = crtc::startAddress(crtc_);
        // An unchanged address raises no generation, which lets a still screen go on being
        // recognised as the same picture.
        if (startAddress != latchedStartAddress_) {
            beforeDisplayChange();
            latchedStartAddress_ = startAddress;
        }
        ++nextLatchFrame_;
    }
}

// Ends the current frame at once, drawing its remaining lines from the present state instead of
// waiting for the beam.
void Vga::flushFrame() {
    if (!frameStarted_) {
        startFrame();
    }
    reusingPreviousFrame_ = reusingPreviousFrame_ && frameUniform_;
    const DisplayState state = displayState();
    for (; drawing_ && renderedLines_ < static_cast<int>(kDisplayedLines); ++renderedLines_) {
        renderer_.renderLine(state, renderedLines_, lineWork());
    }
    emitFrame();
}

// Stores the whole register set directly, so CRTC write protection does not apply, and one
// beforeDisplayChange covers it all.
void Vga::loadModeRegisters(const ModeRegisters& registers) {
    beforeDisplayChange();
    miscOutput_ = registers.miscOutput;
    sequencer_ = registers.sequencer;
    crtc_ = registers.crtc;
    graphics_ = registers.graphics;
    attribute_ = registers.attribute;
    attributePaletteEnabled_ = true;
    attributeFlipFlopData_ = false;
}

// Each glyph has a 32-byte slot: longer glyphs are cut to 32 lines, and shorter ones leave the
// rest of the slot as it was.
void Vga::loadGlyphs(uint8_t block, uint16_t firstCode, uint16_t count, uint8_t bytesPerGlyph,
                     const uint8_t* glyphs) {
    beforeDisplayChange();
    const uint8_t linesPerGlyph = std::min<uint8_t>(bytesPerGlyph, 32);
    for (uint16_t glyph = 0; glyph < count; ++glyph) {
        // Codes wrap within the block: firstCode 250 with count 10 fills 250 to 255, then 0 to 3.
        const auto code = static_cast<uint8_t>(firstCode + glyph);
        const uint32_t slot = sequencer::fontBlockOffset(static_cast<uint8_t>(block & 7)) + code * 32u;
        for (uint8_t line = 0; line < linesPerGlyph; ++line) {
            fontPlane_[slot + line] = glyphs[static_cast<std::size_t>(glyph) * bytesPerGlyph + line];
        }
    }
}

// Draws all 400 lines from the present state in the same renderer the running frames use,
// replacing its picture and row counters. The frame number sets the phases: 0 shows cursor and
// blinking text, 16 hides the cursor.
const uint8_t* Vga::renderStillIndices(uint64_t frameNumber) {
    const DisplayState state = displayState();
    renderer_.beginFrame(state, frameNumber);
    for (int y = 0; y < static_cast<int>(kDisplayedLines); ++y) {
        renderer_.renderLine(state, y, Renderer::LineWork::Draw);
    }
    return renderer_.indices();
}

const uint32_t* Vga::renderStill(uint64_t frameNumber) {
    renderStillIndices(frameNumber);
    return renderer_.rgba();
}

}  // namespace pc::vga

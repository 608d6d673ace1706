/*
 * Turns the emulated PC's observer callbacks into one list of events in the order they arrive, so
 * that a test can check a program's port traffic, interrupts, screen writes, frames and exit after
 * the run. The recorder must be added to the machine before the run it is to capture. Tests read
 * the list directly or take filtered copies of it, and can build expected port events to compare
 * with. A separate observer serves tests that must act during the run, at the first read of one
 * port.
 */
#pragma once

// Records what a program does on the emulated PC, for tests to inspect.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/hw/register_set.h"
#include "frontend/outputs/frame_hash.h"
#include "pc/machine.h"

namespace testing_support {

// One record serves every kind of event, and fields that a kind does not use keep their zero
// values. The recorder fills it by position, so adding or moving a field means changing each of
// those initialisers.
struct RecordedEvent {
    enum class Kind { PortRead, PortWrite, Interrupt, TextWrite, Frame, Exit };
    Kind kind = Kind::PortRead;
    uint64_t timeNs = 0;
    uint16_t port = 0;
    uint8_t value = 0;
    uint8_t interrupt = 0;
    hw::RegisterSet registers;
    uint64_t frameHash = 0;
    int exitCode = 0;

    bool operator==(const RecordedEvent& other) const {
        // Time counts too: the same port write at two different times compares unequal.
        return kind == other.kind && timeNs == other.timeNs && port == other.port && value == other.value &&
               interrupt == other.interrupt && registers.ax == other.registers.ax &&
               registers.bx == other.registers.bx && registers.cx == other.registers.cx &&
               registers.dx == other.registers.dx && registers.bp == other.registers.bp &&
               registers.es == other.registers.es && registers.ds == other.registers.ds &&
               frameHash == other.frameHash && exitCode == other.exitCode;
    }
};

class EventRecorder : public pc::MachineObserver {
public:
    void onPortRead(uint64_t timeNs, uint16_t port, uint8_t value) override {
        events.push_back({RecordedEvent::Kind::PortRead, timeNs, port, value, 0, {}, 0, 0});
    }
    void onPortWrite(uint64_t timeNs, uint16_t port, uint8_t value) override {
        events.push_back({RecordedEvent::Kind::PortWrite, timeNs, port, value, 0, {}, 0, 0});
    }
    void onInterrupt(uint64_t timeNs, uint8_t number, const hw::RegisterSet& before) override {
        // Holds the registers as the callback passes them for the call, so a function number is
        // found in AH, the upper byte of ax.
        events.push_back({RecordedEvent::Kind::Interrupt, timeNs, 0, 0, number, before, 0, 0});
    }
    void onTextWrite(uint64_t timeNs, uint16_t offset, uint8_t value) override {
        if (recordTextWrites) {
            events.push_back({RecordedEvent::Kind::TextWrite, timeNs, offset, value, 0, {}, 0, 0});
        }
    }
    void onFrame(const pc::vga::Frame& frame) override {
        // Keeps a hash in place of the pixels, and the frame's own ready time as the event time.
        events.push_back({RecordedEvent::Kind::Frame, frame.readyNs, 0, 0, 0, {}, hasher_.hash(frame), 0});
    }
    void onExit(uint64_t timeNs, const pc::RunResult& result) override {
        events.push_back({RecordedEvent::Kind::Exit, timeNs, 0, 0, 0, {}, 0, result.exitCode});
    }

    std::vector<RecordedEvent> interrupts(uint8_t number) const {
        // Returns copies in recorded order, empty if there was no such interrupt; later events do
        // not show up in them.
        std::vector<RecordedEvent> found;
        for (const RecordedEvent& event : events) {
            if (event.kind == RecordedEvent::Kind::Interrupt && event.interrupt == number) {
                found.push_back(event);
            }
        }
        return found;
    }
    std::vector<RecordedEvent> portEvents() const {
        std::vector<RecordedEvent> found;
        for (const RecordedEvent& event : events) {
            // Reads and writes stay interleaved as they happened, so a test can check their order
            // against each other.
            if (event.kind == RecordedEvent::Kind::PortRead || event.kind == RecordedEvent::Kind::PortWrite) {
                found.push_back(event);
            }
        }
        return found;
    }

    // Text writes as events, port holding the offset (off by default: they
    // are many).
    bool recordTextWrites = false;
    std::vector<RecordedEvent> events;

private:
    frontend::FrameHasher hasher_;
};

// An expected port write, with time 0. It equals a recorded event only if that event's time is 0
// as well.
inline RecordedEvent out(uint16_t port, uint8_t value) {
    return {RecordedEvent::Kind::PortWrite, 0, port, value, 0, {}, 0, 0};
}
inline RecordedEvent in(uint16_t port, uint8_t value) {
    return {RecordedEvent::Kind::PortRead, 0, port, value, 0, {}, 0, 0};
}

}  // namespace testing_support

namespace testing_support {

// Runs a callback at the program's first read of a port (for snapshots of
// the machine at a known point, e.g. the first keyboard poll of the prompt).
class FirstReadHook : public pc::MachineObserver {
public:
    FirstReadHook(uint16_t port, std::function<void()> callback) : port_(port), callback_(std::move(callback)) {}
    void onPortRead(uint64_t /*timeNs*/, uint16_t port, uint8_t /*value*/) override {
        if (port == port_ && !done_) {
            // Set before the call, so that a read of the same port made by the callback itself
            // cannot start it again.
            done_ = true;
            callback_();
        }
    }

private:
    uint16_t port_;
    std::function<void()> callback_;
    bool done_ = false;
};

}  // namespace testing_support

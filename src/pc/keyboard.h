#pragma once

// The keyboard controller's output side: one output buffer byte (port 0x60),
// its full flag (port 0x64 bit 0) and the bytes the keyboard has yet to
// send. A byte moves into the buffer at its time once the buffer is empty
// and at least one byte transmission time after the previous byte was taken,
// so a two-byte code is never lost while the buffer is unread. With no new
// byte, port 0x60 reads the previous byte again.

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "pc/event_source.h"
#include "pc/port_map.h"

namespace pc {

class Keyboard {
public:
    // One byte's serial transmission from the keyboard (11 bits at ~10 kHz).
    static constexpr uint64_t kByteTransmissionNs = 1'000'000;

    // Queues bytes to arrive at an emulated time, in order.
    void scheduleBytes(uint64_t timeNs, std::span<const uint8_t> bytes);
    // Queues bytes to arrive a delay after the program first reads port 0x60.
    void scheduleBytesAfterFirstRead(uint64_t delayNs, std::span<const uint8_t> bytes);

    uint8_t readData(uint64_t nowNs);
    // The BIOS keyboard interrupt taking the byte (not a read by the program).
    uint8_t takeForInterrupt(uint64_t nowNs);
    uint8_t readStatus() const;
    bool outputFull() const { return outputFull_; }
    bool hasFirstRead() const { return firstReadNs_ != kNever; }

    // Whether bytes with a known time are still to come.
    bool queueEmpty() const { return queue_.empty(); }
    uint64_t firstReadNs() const { return hasFirstRead() ? firstReadNs_ : 0; }
    // Emulated time at which the last byte was put in the output buffer (or 0).
    uint64_t lastArrivalNs() const { return lastArrivalNs_; }

    uint64_t nextEventNs() const;
    void processEventsAt(uint64_t nowNs);

    // Registers the controller's data (0x60) and status (0x64) ports; a read
    // takes its time from the machine's clock.
    void registerPorts(PortMap& ports, const uint64_t& clockNs);

private:
    struct Arrival {
        uint64_t timeNs = 0;
        uint8_t byte = 0;
    };
    void insert(uint64_t timeNs, std::span<const uint8_t> bytes);

    std::deque<Arrival> queue_;
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> afterFirstRead_;
    uint8_t outputByte_ = 0;
    bool outputFull_ = false;
    uint64_t readyNs_ = 0;  // earliest time for the next byte
    uint64_t firstReadNs_ = kNever;
    uint64_t lastArrivalNs_ = 0;
};

}  // namespace pc

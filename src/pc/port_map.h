#pragma once

// The I/O ports: each device registers the ports it answers, with its read
// and write handlers and, for reads, how long a read keeps giving the value
// it gave, so that the machine can take a polling loop straight to the next
// change without knowing which device it polls. A port nothing answers reads
// 0xFF and ignores writes, as an open bus does.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace pc {

struct HeldRead {
    uint8_t value = 0xFF;
    uint64_t untilNs = 0;
};

struct PortHandlers {
    std::function<uint8_t(uint16_t port)> read;
    std::function<void(uint16_t port, uint8_t value)> write;
    // After reads in a row of the port that all gave `value`, the last one at
    // `lastReadNs`: the time until which a read keeps giving it while only
    // time passes. `nowNs` when the device cannot say (no jump), kNever when
    // only another device's event can change it. Empty: the device never says.
    std::function<uint64_t(uint16_t port, uint8_t value, uint64_t lastReadNs, uint64_t nowNs)> readsSameUntil;
    // Whether a read or a write moves one of the machine's events (the
    // keyboard's next byte, an interrupt let through): the machine then looks
    // for its next event again.
    bool readMovesEvents = false;
    bool writeMovesEvents = false;
    // Whether the port brings the person's input (the keyboard's): a loop
    // polling it only waits for a key.
    bool bringsInput = false;
    // For a port that reading again straight after a read, with no other
    // access and no event between, does nothing the first read did not: a
    // read that also says until when its value holds while only time passes
    // (as readsSameUntil would). Set, it is used in place of `read`, and the
    // machine answers the reads that follow from it until then.
    std::function<HeldRead(uint16_t port)> readHeld;
};

class PortMap {
public:
    // Ports first to last are answered by `handlers` (a later registration
    // of a port takes it over).
    void add(uint16_t first, uint16_t last, PortHandlers handlers);
    // The handlers of a port, or null when nothing answers it.
    const PortHandlers* at(uint16_t port) const {
        const uint16_t device = deviceOf_[port];
        return device == 0 ? nullptr : &handlers_[device - 1u];
    }

private:
    std::vector<PortHandlers> handlers_;
    std::array<uint16_t, 0x10000> deviceOf_{};  // 1 + index into handlers_, 0 for none
};

}  // namespace pc

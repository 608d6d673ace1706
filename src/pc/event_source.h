#pragma once

#include <cstdint>
#include <limits>

namespace pc {

// The time of an event that never comes.
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

// A device with events of its own on the emulated clock (a timer, say): the
// machine serves them in time order as its clock passes them.
class EventSource {
public:
    virtual ~EventSource() = default;
    // When the next event is due (kNever when none is).
    virtual uint64_t nextEventNs() const = 0;
    virtual void processEventsAt(uint64_t nowNs) = 0;
};

}  // namespace pc

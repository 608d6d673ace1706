#pragma once

// The emulated DOS services (INT 21h) a program of ours calls: flush the
// keyboard buffer (0x0C, then the input function in AL when it is 0x06),
// set and get interrupt vectors (0x25, 0x35), Ctrl-Break checking (0x33),
// and terminate with an exit code (0x4C).

#include <cstdint>
#include <functional>

#include "core/hw/register_set.h"
#include "pc/memory.h"

namespace pc::dos {

class Dos {
public:
    using Terminate = std::function<void(uint8_t exitCode)>;
    Dos(Memory& memory, Terminate terminate);

    void handleInterrupt(hw::RegisterSet& registers);
    bool ctrlBreakChecking() const { return ctrlBreakChecking_; }

private:
    void directConsoleInput(hw::RegisterSet& registers);

    Memory& memory_;
    Terminate terminate_;
    bool ctrlBreakChecking_ = true;
};

}  // namespace pc::dos

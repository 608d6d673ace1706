#pragma once

// The CPU time the calling thread has used: what a piece of work costs,
// whatever else the host is doing meanwhile.

#include <time.h>

#include <cstdint>

namespace common {

inline uint64_t threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000 + static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace common

/*
 * Stores one handler set per call and points its ports at it; the 32-bit counter lets last be
 * 0xFFFF.
 */
#include "pc/port_map.h"

#include <utility>

namespace pc {

void PortMap::add(uint16_t first, uint16_t last, PortHandlers handlers) {
    handlers_.push_back(std::move(handlers));
    const auto device = static_cast<uint16_t>(handlers_.size());
    for (uint32_t port = first; port <= last; ++port) {
        deviceOf_[port] = device;
    }
}

}  // namespace pc

#include "pc/keyboard.h"

#include <algorithm>
#include <utility>

namespace pc {

void Keyboard::insert(uint64_t timeNs, std::span<const uint8_t> bytes) {
    // Keep arrivals in time order; bytes of one event stay together and after
    // earlier events of the same time.
    auto position = std::upper_bound(queue_.begin(), queue_.end(), timeNs,
                                     [](uint64_t time, const Arrival& arrival) { return time < arrival.timeNs; });
    for (const uint8_t byte : bytes) {
        position = queue_.insert(position, Arrival{timeNs, byte});
        ++position;
    }
}

void Keyboard::scheduleBytes(uint64_t timeNs, std::span<const uint8_t> bytes) { insert(timeNs, bytes); }

void Keyboard::scheduleBytesAfterFirstRead(uint64_t delayNs, std::span<const uint8_t> bytes) {
    if (hasFirstRead()) {
        insert(firstReadNs_ + delayNs, bytes);
        return;
    }
    afterFirstRead_.emplace_back(delayNs, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

uint8_t Keyboard::readData(uint64_t nowNs) {
    if (!hasFirstRead()) {
        firstReadNs_ = nowNs;
        for (const auto& [delayNs, bytes] : afterFirstRead_) {
            insert(nowNs + delayNs, bytes);
        }
        afterFirstRead_.clear();
    }
    if (outputFull_) {
        outputFull_ = false;
        readyNs_ = nowNs + kByteTransmissionNs;
    }
    return outputByte_;
}

uint8_t Keyboard::takeForInterrupt(uint64_t nowNs) {
    outputFull_ = false;
    readyNs_ = nowNs + kByteTransmissionNs;
    return outputByte_;
}

uint8_t Keyboard::readStatus() const {
    // System flag and keyboard-not-inhibited set, as after a normal boot.
    return static_cast<uint8_t>(0x14 | (outputFull_ ? 0x01 : 0x00));
}

uint64_t Keyboard::nextEventNs() const {
    if (outputFull_ || queue_.empty()) {
        return kNever;
    }
    return std::max(queue_.front().timeNs, readyNs_);
}

void Keyboard::processEventsAt(uint64_t nowNs) {
    if (nowNs < nextEventNs()) {
        return;
    }
    outputByte_ = queue_.front().byte;
    outputFull_ = true;
    lastArrivalNs_ = nowNs;
    queue_.pop_front();
}

void Keyboard::registerPorts(PortMap& ports, const uint64_t& clockNs) {
    PortHandlers handlers;
    handlers.read = [this, &clockNs](uint16_t port) { return port == 0x60 ? readData(clockNs) : readStatus(); };
    // With no byte come since the last read, the next moment one can arrive
    // (kNever when none is known to come: a person types them).
    handlers.readsSameUntil = [this](uint16_t, uint8_t, uint64_t lastReadNs, uint64_t nowNs) {
        return lastArrivalNs_ <= lastReadNs ? nextEventNs() : nowNs;
    };
    handlers.readMovesEvents = true;  // reading the data starts the wait for the next byte
    handlers.bringsInput = true;
    ports.add(0x60, 0x60, handlers);
    ports.add(0x64, 0x64, std::move(handlers));
}

}  // namespace pc

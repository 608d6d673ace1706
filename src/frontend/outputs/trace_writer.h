#pragma once

// The --trace output: JSON Lines, one object per event, in emulated time
// order. Every object has "t_ns" (emulated nanoseconds) and "ev":
//   {"t_ns":T,"ev":"out","port":P,"value":V}      a port write
//   {"t_ns":T,"ev":"in","port":P,"value":V}       a port read and its value;
//    with "repeat":N,"last_ns":L when the next N    a polling loop's reads of
//    reads of that port in a row gave V too        one value make one line
//   {"t_ns":T,"ev":"int","n":N,"ax":..,"bx":..,"cx":..,"dx":..,"bp":..,
//    "si":..,"di":..,"ds":..,"es":..,"flags":..}   a software interrupt, with
//                                                  the registers before it
//   {"t_ns":T,"ev":"frame","n":N,"hash":"16 hex digits"}  a frame complete,
//                                                  with a 64-bit hash (XXH3)
//                                                  of its RGBA pixels
//   {"t_ns":T,"ev":"exit","code":C}               the program's end
// Numbers are JSON integers.

#include <cstdio>
#include <string>

#include "common/atomic_file.h"
#include "frontend/outputs/frame_hash.h"
#include "pc/machine.h"

namespace frontend {

class TraceWriter : public pc::MachineObserver {
public:
    TraceWriter() = default;
    ~TraceWriter() override;
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    bool open(const std::string& path, std::string& error);
    // Flushes and closes; false when anything could not be written.
    bool close(std::string& error);

    void onPortRead(uint64_t timeNs, uint16_t port, uint8_t value) override;
    void onPortWrite(uint64_t timeNs, uint16_t port, uint8_t value) override;
    void onInterrupt(uint64_t timeNs, uint8_t number, const hw::RegisterSet& before) override;
    void onFrame(const pc::vga::Frame& frame) override;
    void onExit(uint64_t timeNs, const pc::RunResult& result) override;

private:
    // Reads of one port giving one value, not yet written.
    struct ReadRun {
        uint64_t firstNs = 0;
        uint64_t lastNs = 0;
        uint16_t port = 0;
        uint8_t value = 0;
        uint64_t repeats = 0;
        bool pending = false;
    };

    void writePortEvent(uint64_t timeNs, const char* event, uint16_t port, uint8_t value);
    void flushReadRun();

    common::AtomicFile output_;
    std::FILE* file_ = nullptr;  // output_'s, while it is open
    std::string path_;
    FrameHasher hasher_;
    ReadRun readRun_;
};

}  // namespace frontend

#pragma once

// The emulated PC: memory, clock, VGA, interrupt controller, keyboard, BIOS
// and DOS, and the program it runs. It implements the hardware-access
// contract the player is written against: every contract call costs
// emulated time (CostTable), and the clock moves only through them. Devices
// with events of their own (frame timing, key arrivals, the BIOS timer tick)
// are served in time order as the clock passes them.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/hw/far_address.h"
#include "core/hw/register_set.h"
#include "pc/bios/bios_timer.h"
#include "pc/bios/video_bios.h"
#include "pc/cost_table.h"
#include "pc/dos/dos.h"
#include "pc/event_source.h"
#include "pc/fmdriver/opl_chip.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/pic.h"
#include "pc/port_map.h"
#include "pc/vga/vga.h"

namespace pc {

namespace fmdriver {
class ResidentDriver;
}

// The program as the loader sees it: its presentation block and its global
// state (both in the executable's own sections) and its entry routine, which
// ends the program through DOS function 0x4C.
struct ProgramImage {
    std::span<uint8_t> block;
    // The bytes the program carries after its block (its extension), kept
    // apart from its data segment: a tall screen is larger than one.
    std::span<const uint8_t> extension;
    std::span<uint8_t> state;
    // State zeroed with the rest but kept out of the data segment.
    std::span<uint8_t> privateState;
    void (*entry)() = nullptr;
};

enum class RunOutcome {
    Exited,          // the program ended through DOS with an exit code
    Returned,        // a routine run on its own returned
    KeyWaitTimeout,  // the key script ran out while the program went on waiting
    Fault,           // the program did something the machine cannot go on from
    Stopped,         // the person watching stopped the run (a live front end)
};

struct RunResult {
    RunOutcome outcome = RunOutcome::Exited;
    int exitCode = 0;
    std::string message;
    uint64_t endNs = 0;
};

struct MachineConfig {
    CostTable costs;
    // How long the machine waits, with no key left to come, before it gives
    // up; kNever when a person at the keyboard may still type one.
    uint64_t keyWaitLimitNs = 600'000'000'000;
    // Shown at the DOS prompt on the power-on screen.
    std::string commandLine = "textshow";
    // The resident FM music driver's interrupt (0x80-0x8F), or -1 for none.
    int musicDriverInterrupt = 0x80;
    fmdriver::OplCore oplCore = fmdriver::OplCore::Nuked;
    // Whether the OPL emulator makes audio. Without it the driver still
    // plays (its register writes are seen), for runs nobody listens to.
    bool synthesizeAudio = false;
    uint32_t audioRateHz = fmdriver::OplChip::kNativeRateHz;
};

// Sees what the program does and what the display shows. All times are
// emulated nanoseconds.
class MachineObserver {
public:
    virtual ~MachineObserver() = default;
    virtual void onPortRead(uint64_t /*timeNs*/, uint16_t /*port*/, uint8_t /*value*/) {}
    virtual void onPortWrite(uint64_t /*timeNs*/, uint16_t /*port*/, uint8_t /*value*/) {}
    virtual void onInterrupt(uint64_t /*timeNs*/, uint8_t /*number*/, const hw::RegisterSet& /*before*/) {}
    // A byte the program wrote to text memory through the contract, by offset.
    virtual void onTextWrite(uint64_t /*timeNs*/, uint16_t /*offset*/, uint8_t /*value*/) {}
    virtual void onFrame(const vga::Frame& /*frame*/) {}
    // A register write of the music driver to the OPL2 chip.
    virtual void onOplWrite(uint64_t /*timeNs*/, uint8_t /*reg*/, uint8_t /*value*/) {}
    // Audio as it is made: interleaved stereo 16-bit frames at the machine's
    // audio rate, in step with the emulated clock.
    virtual void onAudio(const int16_t* /*samples*/, std::size_t /*frames*/) {}
    virtual void onExit(uint64_t /*timeNs*/, const RunResult& /*result*/) {}
};

class Machine {
public:
    static constexpr uint16_t kProgramCodeSegment = 0x1010;
    static constexpr uint16_t kProgramDataSegment = 0x2000;
    static constexpr uint16_t kBlockOffset = 0x0000;
    static constexpr uint16_t kStateOffset = 0x9500;
    // Code places get offsets from here on, 16 bytes apart.
    static constexpr uint16_t kFirstCodePlaceOffset = 0x0100;
    static constexpr uint16_t kCodePlaceSpacing = 0x0010;

    using NativeService = std::function<void(hw::RegisterSet&)>;

    explicit Machine(MachineConfig config = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Loads the program and runs it to its end; the frame in progress is
    // completed and handed out, then observers see the exit.
    RunResult run(const ProgramImage& program);
    // Loads the program (zeroes its state, maps its block and state into its
    // data segment) and makes this the machine the contract reaches.
    void load(const ProgramImage& program);
    // Runs one routine of the loaded program on its own (for tests).
    template <typename Routine>
    RunResult runRoutine(Routine&& routine);

    void addObserver(MachineObserver* observer) { observers_.push_back(observer); }
    void addEventSource(EventSource* source) { eventSources_.push_back(source); }
    // The music driver, when the machine has one.
    fmdriver::ResidentDriver* musicDriver() { return musicDriver_.get(); }

    uint64_t nowNs() const { return nowNs_; }
    // Whether the program is in a loop that only reads the keyboard, with no
    // key come or coming since the loop began: until a key comes it changes
    // nothing but the keyboard's own state.
    bool waitingForKey() const;
    // Whether run() is inside the program (so endProgram can end it).
    bool programRunning() const { return programRunning_; }
    const MachineConfig& config() const { return config_; }
    Memory& memory() { return memory_; }
    vga::Vga& vga() { return vga_; }
    Keyboard& keyboard() { return keyboard_; }
    Pic& pic() { return pic_; }
    bios::VideoBios& videoBios() { return videoBios_; }
    dos::Dos& dos() { return dos_; }

    // The hardware-access contract.
    uint8_t readPort(uint16_t port) {
        // Polling loops read a port millions of times a run; most reads are
        // answered from the read before (see readPortThroughDevice).
        if (port == lastPolledPort_ && pollStreak_ > 0 && pollStreak_ < kPollsBeforeJump && nowNs_ < rereadUntilNs_) {
            return rereadLastPolled();
        }
        return readPortThroughDevice(port);
    }
    void writePort(uint16_t port, uint8_t value);
    uint8_t readText(uint16_t offset);
    void writeText(uint16_t offset, uint8_t value);
    void copyToText(uint16_t offset, const uint8_t* source, uint16_t count);
    void fillText(uint16_t offset, uint8_t value, uint16_t count);
    void moveText(uint16_t sourceOffset, uint16_t destinationOffset, uint16_t count);
    hw::FarAddress farAddressOf(const void* object);
    hw::FarAddress codeAddressOf(const void* instruction);
    uint8_t readFar(hw::FarAddress address);
    uint32_t extensionSize() const { return static_cast<uint32_t>(program_.extension.size()); }
    uint8_t readExtension(uint32_t offset);
    void copyExtensionToText(uint16_t textOffset, uint32_t extensionOffset, uint16_t count);
    void softwareInterrupt(uint8_t interruptNumber, hw::RegisterSet& registers);
    hw::FarAddress readInterruptVector(uint8_t interruptNumber);
    void busyWork(uint32_t microseconds);

    // For the machine's own firmware and drivers.
    void setInterruptVector(uint8_t interruptNumber, hw::FarAddress handler);
    void installNativeService(hw::FarAddress entry, NativeService service);
    void spend(uint64_t ns) { advanceTo(nowNs_ + ns); }
    void advanceTo(uint64_t targetNs);
    [[noreturn]] void endProgram(RunOutcome outcome, int exitCode, std::string message);
    void deliverOplWrite(uint8_t reg, uint8_t value);
    void deliverAudio(const int16_t* samples, std::size_t frames);

private:
    void registerPorts();
    void powerOn();
    void processEventsAt(uint64_t nowNs);
    // Reading or writing text, far memory or the adapter, burning time, or a
    // poll of the adapter's status taken to its next change, changes no
    // event's time, and such steps are most of what the program does: they
    // reuse the earliest event found after the last step that went through
    // one.
    void spendOnAccess(uint64_t ns) { passTimeTo(nowNs_ + ns); }
    // Moves the clock on for a step that changes no event's time.
    void passTimeTo(uint64_t targetNs) {
        if (upcomingEventKnown_ && targetNs < upcomingEventNs_) {
            nowNs_ = targetNs;
            return;
        }
        passTimeThroughEvents(targetNs);
    }
    void passTimeThroughEvents(uint64_t targetNs);
    uint64_t keyWaitDeadlineNs() const;
    uint64_t nextEventNs() const;
    void deliverKeyboardInterrupt();
    void notCalledFromPoll() { pollStreak_ = 0; }
    uint8_t readPortThroughDevice(uint16_t port);
    // A read of a polled port answered from the read before: the same value,
    // the same cost, nothing else done.
    uint8_t rereadLastPolled() {
        for (MachineObserver* observer : observers_) {
            observer->onPortRead(nowNs_, lastPolledPort_, lastPolledValue_);
        }
        ++pollStreak_;
        lastPollReadNs_ = nowNs_;
        spendOnAccess(config_.costs.portAccessNs);
        return lastPolledValue_;
    }
    // After this many identical reads of one port in a row the program is
    // taken to be waiting for a change (see readPort).
    static constexpr int kPollsBeforeJump = 3;
    uint32_t textAddress(uint32_t offset) const { return kTextMemoryStart + (offset % kTextMemoryBytes); }
    void storeText(uint32_t offset, uint8_t value);

    MachineConfig config_;
    uint64_t nowNs_ = 0;
    Memory memory_;
    vga::Vga vga_;
    Pic pic_;
    Keyboard keyboard_;
    bios::VideoBios videoBios_;
    dos::Dos dos_;
    bios::BiosTimer biosTimer_;
    PortMap ports_;
    std::vector<std::pair<uint32_t, NativeService>> nativeServices_;
    std::vector<MachineObserver*> observers_;
    std::vector<EventSource*> eventSources_;
    std::unique_ptr<fmdriver::ResidentDriver> musicDriver_;
    ProgramImage program_;
    // The code places the program has asked the address of, in that order.
    std::vector<uintptr_t> codePlaces_;
    uint64_t loadNs_ = 0;
    // Reads in a row of one port that gave one value, with nothing else in
    // between.
    uint16_t lastPolledPort_ = 0;
    uint8_t lastPolledValue_ = 0;
    uint64_t lastPollReadNs_ = 0;
    int pollStreak_ = 0;
    // Until when a read of the last polled port, again in the same streak,
    // gives lastPolledValue_ with no effect of its own (0: it must be read).
    uint64_t rereadUntilNs_ = 0;
    bool poweringOn_ = false;
    bool programRunning_ = false;
    // The earliest event, as found after the last step that went through
    // advanceTo; forgotten by every other step.
    uint64_t upcomingEventNs_ = 0;
    bool upcomingEventKnown_ = false;
};

// Thrown through the program's routines to end them; caught by runRoutine.
struct ProgramTermination {
    RunOutcome outcome = RunOutcome::Exited;
    int exitCode = 0;
    std::string message;
};

template <typename Routine>
RunResult Machine::runRoutine(Routine&& routine) {
    RunResult result;
    try {
        routine();
        result.outcome = RunOutcome::Returned;
    } catch (const ProgramTermination& termination) {
        result.outcome = termination.outcome;
        result.exitCode = termination.exitCode;
        result.message = termination.message;
    }
    result.endNs = nowNs_;
    return result;
}

// The machine the contract's calls reach (asked for at every call, so
// kept where a call can read it without a call of its own).
namespace detail {
inline Machine* currentMachine = nullptr;
}
inline Machine* currentMachine() { return detail::currentMachine; }
inline void setCurrentMachine(Machine* machine) { detail::currentMachine = machine; }

}  // namespace pc

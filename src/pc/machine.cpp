#include "pc/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "pc/bios/data_area.h"
#include "pc/bios/keyboard_bios.h"
#include "pc/fmdriver/resident_driver.h"

namespace pc {

Machine::Machine(MachineConfig config)
    : config_(std::move(config)),
      vga_(memory_, nowNs_),
      videoBios_(memory_, vga_, config_.costs, [this](uint64_t ns) { spend(ns); }),
      dos_(memory_, [this](uint8_t exitCode) { endProgram(RunOutcome::Exited, exitCode, {}); }),
      biosTimer_(memory_, pic_) {
    memory_.setVideoWriteHook([this] { vga_.beforeDisplayChange(); });
    registerPorts();
    vga_.setFrameSink([this](const vga::Frame& frame) {
        for (MachineObserver* observer : observers_) {
            observer->onFrame(frame);
        }
    });
    powerOn();
}

Machine::~Machine() {
    musicDriver_.reset();
    if (currentMachine() == this) {
        setCurrentMachine(nullptr);
    }
}

// Each device registers its own ports. A mask write that lets the keyboard's
// line through delivers a byte waiting in the controller.
void Machine::registerPorts() {
    vga_.registerPorts(ports_);
    pic_.registerPorts(ports_, [this] { deliverKeyboardInterrupt(); });
    keyboard_.registerPorts(ports_, nowNs_);
}

void Machine::powerOn() {
    poweringOn_ = true;
    // Every vector starts at the BIOS's lone IRET; the video service and
    // DOS have entry points of their own.
    memory_.write8(linearAddress({bios::kBiosSegment, bios::kDummyIretOffset}), 0xCF);
    for (int vector = 0; vector < 256; ++vector) {
        setInterruptVector(static_cast<uint8_t>(vector), {bios::kBiosSegment, bios::kDummyIretOffset});
    }
    const hw::FarAddress videoEntry{bios::kBiosSegment, bios::kVideoServiceOffset};
    const hw::FarAddress dosEntry{bios::kDosSegment, bios::kDosServiceOffset};
    setInterruptVector(0x10, videoEntry);
    setInterruptVector(0x21, dosEntry);
    installNativeService(videoEntry, [this](hw::RegisterSet& registers) { videoBios_.handleInterrupt(registers); });
    installNativeService(dosEntry, [this](hw::RegisterSet& registers) { dos_.handleInterrupt(registers); });

    bios::resetKeyboardBuffer(memory_);
    videoBios_.setMode(0x03, vga::ModeSetMemory::Clear);

    // The screen DOS left: a change of folder and the command that started
    // the program, with the cursor on the line below.
    const std::string lines[] = {"C:\\>cd \\shows", "", "C:\\SHOWS>" + config_.commandLine};
    uint8_t row = 0;
    for (const std::string& line : lines) {
        for (std::size_t column = 0; column < line.size() && column < 80; ++column) {
            memory_.write8(kTextMemoryStart + (row * 80u + static_cast<uint32_t>(column)) * 2,
                           static_cast<uint8_t>(line[column]));
        }
        ++row;
    }
    videoBios_.setCursorPosition(0, row, 0);

    if (config_.musicDriverInterrupt >= 0) {
        musicDriver_ = std::make_unique<fmdriver::ResidentDriver>(
            *this, static_cast<uint8_t>(config_.musicDriverInterrupt), config_.oplCore,
            config_.synthesizeAudio ? fmdriver::ResidentDriver::Audio::Made : fmdriver::ResidentDriver::Audio::NotMade,
            config_.audioRateHz);
        musicDriver_->install();
        addEventSource(musicDriver_.get());
    }
    poweringOn_ = false;
}

void Machine::load(const ProgramImage& program) {
    if (program.block.size() > kStateOffset - kBlockOffset ||
        program.state.size() > 0x10000u - kStateOffset) {
        throw std::length_error("the program's block or state does not fit its data segment");
    }
    std::fill(program.state.begin(), program.state.end(), uint8_t{0});
    std::fill(program.privateState.begin(), program.privateState.end(), uint8_t{0});
    memory_.clearWindows();
    memory_.mapWindow(kProgramDataSegment, kBlockOffset, program.block);
    memory_.mapWindow(kProgramDataSegment, kStateOffset, program.state);
    program_ = program;
    codePlaces_.clear();
    loadNs_ = nowNs_;
    setCurrentMachine(this);
}

RunResult Machine::run(const ProgramImage& program) {
    load(program);
    programRunning_ = true;
    RunResult result = runRoutine(program.entry);
    programRunning_ = false;
    if (result.outcome == RunOutcome::Returned) {
        result.outcome = RunOutcome::Fault;
        result.exitCode = 255;
        result.message = "the program returned without ending through DOS";
    }
    if (musicDriver_) {
        musicDriver_->renderAudioUpTo(nowNs_);
    }
    vga_.flushFrame();
    for (MachineObserver* observer : observers_) {
        observer->onExit(nowNs_, result);
    }
    return result;
}

void Machine::deliverOplWrite(uint8_t reg, uint8_t value) {
    for (MachineObserver* observer : observers_) {
        observer->onOplWrite(nowNs_, reg, value);
    }
}

void Machine::deliverAudio(const int16_t* samples, std::size_t frames) {
    for (MachineObserver* observer : observers_) {
        observer->onAudio(samples, frames);
    }
}

void Machine::endProgram(RunOutcome outcome, int exitCode, std::string message) {
    throw ProgramTermination{outcome, exitCode, std::move(message)};
}

// --- Time and events ---

uint64_t Machine::keyWaitDeadlineNs() const {
    if (!keyboard_.queueEmpty() || config_.keyWaitLimitNs == kNever) {
        return kNever;  // a key is still to come
    }
    const uint64_t lastActivity = std::max({loadNs_, keyboard_.lastArrivalNs(), keyboard_.firstReadNs()});
    return lastActivity + config_.keyWaitLimitNs;
}

uint64_t Machine::nextEventNs() const {
    uint64_t next =
        std::min({vga_.nextEventNs(), keyboard_.nextEventNs(), biosTimer_.nextEventNs(), keyWaitDeadlineNs()});
    for (const EventSource* source : eventSources_) {
        next = std::min(next, source->nextEventNs());
    }
    return next;
}

void Machine::advanceTo(uint64_t targetNs) {
    upcomingEventKnown_ = false;
    if (poweringOn_) {
        return;
    }
    for (;;) {
        const uint64_t next = nextEventNs();
        if (next > targetNs) {
            break;
        }
        nowNs_ = std::max(nowNs_, next);
        processEventsAt(nowNs_);
    }
    nowNs_ = std::max(nowNs_, targetNs);
}

// A step that reaches the earliest event known goes through the events, and
// finds the next.
void Machine::passTimeThroughEvents(uint64_t targetNs) {
    advanceTo(targetNs);
    if (!poweringOn_) {
        upcomingEventNs_ = nextEventNs();
        upcomingEventKnown_ = true;
    }
}

void Machine::processEventsAt(uint64_t nowNs) {
    rereadUntilNs_ = 0;  // an event may change what a port reads
    vga_.processEventsAt(nowNs);
    for (EventSource* source : eventSources_) {
        if (nowNs >= source->nextEventNs()) {
            source->processEventsAt(nowNs);
        }
    }
    if (nowNs >= keyboard_.nextEventNs()) {
        keyboard_.processEventsAt(nowNs);
        deliverKeyboardInterrupt();
    }
    biosTimer_.processEventsAt(nowNs);
    if (nowNs >= keyWaitDeadlineNs()) {
        endProgram(RunOutcome::KeyWaitTimeout, 3,
                   std::string("no key came for ") + std::to_string(config_.keyWaitLimitNs / 60'000'000'000) +
                       " emulated minutes while the program went on running; give one with --keys "
                       "(for example --keys enter@wait+1)");
    }
}

// While the keyboard line is open, the BIOS keyboard interrupt takes each
// byte as it arrives and keeps the keys in its type-ahead buffer.
void Machine::deliverKeyboardInterrupt() {
    if (keyboard_.outputFull() && pic_.lineEnabled(Pic::kKeyboardLine)) {
        bios::storeScanCode(memory_, keyboard_.takeForInterrupt(nowNs_));
    }
}

// --- The contract ---

uint8_t Machine::readPortThroughDevice(uint16_t port) {
    // A loop that keeps reading a port whose value cannot change before some
    // time goes straight to that time, as its device tells. After a few
    // identical reads in a row the program is taken to be waiting for a
    // change: a program that wanted this value would have stopped reading at
    // the first one. Three reads rather than two leave room for waits in a
    // row that each return at their first read (a retrace wait called again
    // inside the retrace); more would cost reads at every blanking edge a
    // loop passes.
    const bool inStreak = pollStreak_ > 0 && lastPolledPort_ == port;
    const PortHandlers* device = ports_.at(port);
    if (inStreak && pollStreak_ >= kPollsBeforeJump && device != nullptr && device->readsSameUntil) {
        // Only while nothing has changed since the last read: an edge or a
        // byte that came during that read's own time must be seen now. A
        // value known to hold until a time that has come may have changed:
        // it is read, not jumped past.
        uint64_t sameUntil = nowNs_;
        if (rereadUntilNs_ == 0) {
            sameUntil = device->readsSameUntil(port, lastPolledValue_, lastPollReadNs_, nowNs_);
        } else if (nowNs_ < rereadUntilNs_) {
            sameUntil = rereadUntilNs_;
        }
        if (sameUntil > nowNs_) {
            // When only another event can change it, the next event of
            // any kind is the next moment it may.
            uint64_t next = std::min(sameUntil, keyWaitDeadlineNs());
            if (next == kNever) {
                next = nextEventNs();
            }
            if (device->readMovesEvents) {
                advanceTo(next);
            } else {
                passTimeTo(next);
            }
        }
    }
    uint8_t value = lastPolledValue_;
    if (!inStreak || nowNs_ >= rereadUntilNs_) {
        // A read again before the value's next change gives the same and
        // does nothing more: it is answered without the device (until an
        // event, or any other access, comes between).
        rereadUntilNs_ = 0;
        if (device != nullptr && device->readHeld && !device->readMovesEvents) {
            const HeldRead held = device->readHeld(port);
            value = held.value;
            rereadUntilNs_ = held.untilNs;
        } else {
            value = device != nullptr && device->read ? device->read(port) : 0xFF;
        }
    }
    for (MachineObserver* observer : observers_) {
        observer->onPortRead(nowNs_, port, value);
    }
    pollStreak_ = inStreak && lastPolledValue_ == value ? pollStreak_ + 1 : 1;
    lastPolledPort_ = port;
    lastPolledValue_ = value;
    lastPollReadNs_ = nowNs_;
    if (device != nullptr && device->readMovesEvents) {
        advanceTo(nowNs_ + config_.costs.portAccessNs);
    } else {
        spendOnAccess(config_.costs.portAccessNs);
    }
    return value;
}

bool Machine::waitingForKey() const {
    const PortHandlers* polled = ports_.at(lastPolledPort_);
    return pollStreak_ >= kPollsBeforeJump && polled != nullptr && polled->bringsInput && keyboard_.queueEmpty() &&
           keyboard_.lastArrivalNs() <= lastPollReadNs_ && !keyboard_.outputFull();
}

void Machine::writePort(uint16_t port, uint8_t value) {
    notCalledFromPoll();
    for (MachineObserver* observer : observers_) {
        observer->onPortWrite(nowNs_, port, value);
    }
    const PortHandlers* device = ports_.at(port);
    if (device != nullptr && device->write) {
        device->write(port, value);
    }
    if (device != nullptr && device->writeMovesEvents) {
        advanceTo(nowNs_ + config_.costs.portAccessNs);
        return;
    }
    // The adapter's registers and palette move none of its events: its
    // frame timing is fixed.
    spendOnAccess(config_.costs.portAccessNs);
}

uint8_t Machine::readText(uint16_t offset) {
    notCalledFromPoll();
    const uint8_t value = memory_.read8(textAddress(offset));
    spendOnAccess(config_.costs.textByteAccessNs);
    return value;
}

void Machine::storeText(uint32_t offset, uint8_t value) {
    offset %= kTextMemoryBytes;
    for (MachineObserver* observer : observers_) {
        observer->onTextWrite(nowNs_, static_cast<uint16_t>(offset), value);
    }
    memory_.write8(kTextMemoryStart + offset, value);
}

void Machine::writeText(uint16_t offset, uint8_t value) {
    notCalledFromPoll();
    storeText(offset, value);
    spendOnAccess(config_.costs.textByteAccessNs);
}

void Machine::copyToText(uint16_t offset, const uint8_t* source, uint16_t count) {
    notCalledFromPoll();
    for (uint32_t i = 0; i < count; ++i) {
        storeText(offset + i, source[i]);
        spendOnAccess(config_.costs.textBlockByteNs);
    }
}

void Machine::fillText(uint16_t offset, uint8_t value, uint16_t count) {
    notCalledFromPoll();
    for (uint32_t i = 0; i < count; ++i) {
        storeText(offset + i, value);
        spendOnAccess(config_.costs.textBlockByteNs);
    }
}

void Machine::moveText(uint16_t sourceOffset, uint16_t destinationOffset, uint16_t count) {
    notCalledFromPoll();
    // Copy in the direction that reads every source byte before it is
    // overwritten.
    const bool downward = destinationOffset > sourceOffset;
    for (uint32_t step = 0; step < count; ++step) {
        const uint32_t i = downward ? count - 1u - step : step;
        storeText(destinationOffset + i, memory_.read8(textAddress(sourceOffset + i)));
        spendOnAccess(config_.costs.textBlockByteNs);
    }
}

hw::FarAddress Machine::farAddressOf(const void* object) {
    notCalledFromPoll();
    const auto* byte = static_cast<const uint8_t*>(object);
    const auto within = [byte](std::span<uint8_t> area) {
        return !area.empty() && byte >= area.data() && byte < area.data() + area.size();
    };
    if (within(program_.block)) {
        return {kProgramDataSegment, static_cast<uint16_t>(kBlockOffset + (byte - program_.block.data()))};
    }
    if (within(program_.state)) {
        return {kProgramDataSegment, static_cast<uint16_t>(kStateOffset + (byte - program_.state.data()))};
    }
    endProgram(RunOutcome::Fault, 255, "the program asked for the far address of an object outside its data segment");
}

// The places are numbered in the order the program first asks for them, so
// the addresses it sees are the same whatever the host's compiler and
// linker made of its code.
hw::FarAddress Machine::codeAddressOf(const void* instruction) {
    const auto place = reinterpret_cast<uintptr_t>(instruction);
    auto found = std::find(codePlaces_.begin(), codePlaces_.end(), place);
    if (found == codePlaces_.end()) {
        codePlaces_.push_back(place);
        found = codePlaces_.end() - 1;
    }
    const auto index = static_cast<uint32_t>(found - codePlaces_.begin());
    return {kProgramCodeSegment, static_cast<uint16_t>((kFirstCodePlaceOffset + index * kCodePlaceSpacing) & 0xFFFF)};
}

uint8_t Machine::readFar(hw::FarAddress address) {
    notCalledFromPoll();
    const uint8_t value = memory_.readFar(address);
    spendOnAccess(config_.costs.farByteReadNs);
    return value;
}

uint8_t Machine::readExtension(uint32_t offset) {
    notCalledFromPoll();
    spendOnAccess(config_.costs.farByteReadNs);
    return offset < program_.extension.size() ? program_.extension[offset] : 0;
}

void Machine::copyExtensionToText(uint16_t textOffset, uint32_t extensionOffset, uint16_t count) {
    notCalledFromPoll();
    const std::size_t size = program_.extension.size();
    for (uint32_t i = 0; i < count && extensionOffset < size && i < size - extensionOffset; ++i) {
        storeText(textOffset + i, program_.extension[extensionOffset + i]);
        spendOnAccess(config_.costs.farByteReadNs + config_.costs.textBlockByteNs);
    }
}

void Machine::softwareInterrupt(uint8_t interruptNumber, hw::RegisterSet& registers) {
    notCalledFromPoll();
    for (MachineObserver* observer : observers_) {
        observer->onInterrupt(nowNs_, interruptNumber, registers);
    }
    advanceTo(nowNs_ + config_.costs.interruptCallNs);
    const uint32_t handler = linearAddress(readInterruptVector(interruptNumber));
    for (const auto& [entry, service] : nativeServices_) {
        if (entry == handler) {
            service(registers);
            return;
        }
    }
    // Any other handler is an IRET as far as the machine is concerned.
}

hw::FarAddress Machine::readInterruptVector(uint8_t interruptNumber) {
    const uint32_t entry = interruptNumber * 4u;
    return {memory_.read16(entry + 2), memory_.read16(entry)};
}

void Machine::busyWork(uint32_t microseconds) {
    notCalledFromPoll();
    spendOnAccess(static_cast<uint64_t>(microseconds) * 1000);
}

void Machine::setInterruptVector(uint8_t interruptNumber, hw::FarAddress handler) {
    const uint32_t entry = interruptNumber * 4u;
    memory_.write16(entry, handler.offset);
    memory_.write16(entry + 2, handler.segment);
}

void Machine::installNativeService(hw::FarAddress entry, NativeService service) {
    nativeServices_.emplace_back(linearAddress(entry), std::move(service));
}

}  // namespace pc

#include "pc/fmdriver/resident_driver.h"

#include <cstring>

#include "pc/keyboard.h"
#include "pc/machine.h"

namespace pc::fmdriver {

namespace {

__extension__ typedef unsigned __int128 Wide;

using formats::driver::DriverFunction;
using formats::driver::effectivePeriod;
using formats::driver::functionNumber;

}  // namespace

ResidentDriver::ResidentDriver(Machine& machine, uint8_t interruptNumber, OplCore core, Audio audio,
                               uint32_t sampleRateHz)
    : machine_(machine),
      interruptNumber_(interruptNumber),
      chip_(audio == Audio::Made ? std::make_unique<OplChip>(core, sampleRateHz) : nullptr),
      sequencer_(cmf::SequencerPorts{this, &ResidentDriver::readByte, &ResidentDriver::writeOpl,
                                &ResidentDriver::statusChanged}) {
    if (chip_) {
        chip_->setSampleSink([this](const int16_t* samples, std::size_t frames) {
            machine_.deliverAudio(samples, frames);
        });
    }
}

ResidentDriver::~ResidentDriver() = default;

void ResidentDriver::install() {
    // The resident image: an IRET at the entry (the service itself is the
    // machine's), the driver's name, and "Sound" where programs look for it.
    Memory& memory = machine_.memory();
    const uint32_t base = linearAddress(handlerAddress());
    memory.write8(base, 0xCF);
    const char name[] = "FM music driver (textshow)";
    for (std::size_t i = 0; i + 1 < sizeof name; ++i) {
        memory.write8(base + 0x10 + static_cast<uint32_t>(i), static_cast<uint8_t>(name[i]));
    }
    for (std::size_t i = 0; i + 1 < sizeof formats::driver::kSignature; ++i) {
        memory.write8(base + kSignatureOffset + static_cast<uint32_t>(i), static_cast<uint8_t>(formats::driver::kSignature[i]));
    }
    machine_.setInterruptVector(interruptNumber_, handlerAddress());
    machine_.installNativeService(handlerAddress(), [this](hw::RegisterSet& registers) { handleInterrupt(registers); });
    // The chip as a reset leaves it, as the driver's load would.
    sequencer_.reset();
    setClockPeriod(kDefaultClockPeriod);
}

void ResidentDriver::handleInterrupt(hw::RegisterSet& registers) {
    const hw::FarAddress address{registers.dx, registers.ax};
    switch (registers.bx) {
    case functionNumber(DriverFunction::GetVersion): registers.ax = kDriverVersion; break;
    case functionNumber(DriverFunction::SetStatusAddress):
        statusAddress_ = address;
        haveStatusAddress_ = true;
        machine_.memory().write8(linearAddress(statusAddress_), 0);
        break;
    case functionNumber(DriverFunction::SetInstrumentTable): sequencer_.setInstrumentTable({address.segment, address.offset}, registers.cx); break;
    case functionNumber(DriverFunction::SetSystemClockRate):
        // The system clock's rate matters to a driver that takes over the
        // BIOS timer and must go on calling it; this one's timer is its own.
        break;
    case functionNumber(DriverFunction::SetClockRate): setClockPeriod(registers.ax); break;
    case functionNumber(DriverFunction::SetTranspose): sequencer_.setTranspose(static_cast<int16_t>(registers.ax)); break;
    case functionNumber(DriverFunction::PlayMusic):
        alignTimerToNow();
        registers.ax = sequencer_.play({address.segment, address.offset});
        break;
    case functionNumber(DriverFunction::StopMusic): registers.ax = sequencer_.stop(); break;
    case functionNumber(DriverFunction::ResetDriver):
        sequencer_.reset();
        setClockPeriod(kDefaultClockPeriod);
        break;
    case functionNumber(DriverFunction::PauseMusic): registers.ax = sequencer_.pause(); break;
    case functionNumber(DriverFunction::ResumeMusic): registers.ax = sequencer_.resume(); break;
    default: registers.ax = formats::driver::kUnknownFunction; break;
    }
}

// A new period takes effect at once: the timer starts its count again now.
void ResidentDriver::setClockPeriod(uint16_t period) {
    clockPeriod_ = period;
    sequencer_.setClockPeriod(period);
    timerAnchorNs_ = machine_.nowNs();
    nextTickIndex_ = 1;
}

uint64_t ResidentDriver::tickTimeNs(uint64_t tickIndex) const {
    // The machine asks for the next tick's time at nearly every step.
    if (tickIndex == cachedTick_.index && clockPeriod_ == cachedTick_.period && timerAnchorNs_ == cachedTick_.anchorNs) {
        return cachedTick_.timeNs;
    }
    const Wide numerator = static_cast<Wide>(tickIndex) * effectivePeriod(clockPeriod_) * 1'000'000'000u;
    const uint64_t timeNs = timerAnchorNs_ + static_cast<uint64_t>((numerator + kTimerInputHz - 1) / kTimerInputHz);
    cachedTick_ = {tickIndex, clockPeriod_, timerAnchorNs_, timeNs};
    return timeNs;
}

uint64_t ResidentDriver::nextEventNs() const {
    // The timer runs all along; only its ticks while a song plays matter.
    return sequencer_.playing() ? tickTimeNs(nextTickIndex_) : kNever;
}

void ResidentDriver::processEventsAt(uint64_t nowNs) {
    while (sequencer_.playing() && tickTimeNs(nextTickIndex_) <= nowNs) {
        ++nextTickIndex_;
        sequencer_.tick();
    }
}

// The first tick of the timer's grid after now (while no song plays, the
// grid's ticks are not served one by one).
void ResidentDriver::alignTimerToNow() {
    const Wide elapsed = static_cast<Wide>(machine_.nowNs() - timerAnchorNs_) * kTimerInputHz;
    // The period in nanosecond units is past 32 bits: it is multiplied wide.
    nextTickIndex_ = static_cast<uint64_t>(elapsed / (static_cast<Wide>(effectivePeriod(clockPeriod_)) * 1'000'000'000u)) + 1;
}

void ResidentDriver::renderAudioUpTo(uint64_t nowNs) {
    if (chip_) {
        applyPendingWrites();
        chip_->renderUpTo(nowNs);
    }
}

void ResidentDriver::applyPendingWrites() {
    for (const TimedWrite& write : pendingWrites_) {
        chip_->write(write.timeNs, write.reg, write.value);
    }
    pendingWrites_.clear();
}

void ResidentDriver::writeOpl(uint8_t reg, uint8_t value) {
    const uint64_t now = machine_.nowNs();
    if (chip_) {
        pendingWrites_.push_back({now, reg, value});
        if (now - pendingWrites_.front().timeNs >= kLongestWriteWaitNs) {
            applyPendingWrites();
        }
    }
    machine_.deliverOplWrite(reg, value);
}

void ResidentDriver::statusChanged(uint8_t status) {
    if (haveStatusAddress_) {
        machine_.memory().write8(linearAddress(statusAddress_), status);
    }
}

uint8_t ResidentDriver::readByte(void* context, cmf::SongAddress address) {
    return static_cast<ResidentDriver*>(context)->machine_.memory().readFar({address.segment, address.offset});
}

void ResidentDriver::writeOpl(void* context, uint8_t reg, uint8_t value) {
    static_cast<ResidentDriver*>(context)->writeOpl(reg, value);
}

void ResidentDriver::statusChanged(void* context, uint8_t status) {
    static_cast<ResidentDriver*>(context)->statusChanged(status);
}

}  // namespace pc::fmdriver

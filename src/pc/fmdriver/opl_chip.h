#pragma once

// The OPL2 (YM3812) FM synthesis chip of the emulated sound card, kept on the
// machine's clock. Register writes arrive stamped with emulated time; the
// chip renders every sample frame that falls before a write's time first and
// only then applies the write, so each write takes effect on the sample it
// belongs to rather than at the start of whatever audio block is in progress.
//
// Three emulation cores are available, all from Debian's libadplug and all
// reached through AdPlug's common OPL interface:
// - Nuked: Nuked OPL3, the most accurate and the slowest. AdPlug feeds it
//   through its write buffer, so a write reaches the chip at the end of the
//   frame it lands on and writes in a quick burst are spaced two chip
//   samples apart (the real chip, too, needs time between writes).
// - Woody: the DOSBox emulator ("Woody" OPL). It keeps a little state in
//   process-wide variables (its envelope step depends on the sample rate),
//   so every Woody chip of a process should use one sample rate.
// - Mame: MAME's fmopl as a single YM3812, the fastest. It caches the chip
//   it last rendered in process-wide variables, among them the vibrato and
//   tremolo depth tables, and reloads them only when it renders another
//   chip; so before each render the chip has a second, idle instance render
//   nothing, which makes the emulator reload this chip's state. Without
//   that a change of depth (register 0xBD) would be ignored until some other
//   chip happened to render.
// The Woody and MAME cores draw the noise of the rhythm instruments from the
// C library's rand(). So that a chip's sound depends on its own input alone
// (not on other chips or other users of rand()), each chip keeps its own
// generator state and lends it to the C library while it renders: glibc's
// rand() draws from random()'s state, which setstate() swaps. Render from
// one thread only.
//
// The chip is run in OPL2 mode: the OPL3 cores never see the second
// register bank, so their OPL3 features (stereo panning, four-operator
// voices) stay off and both output channels carry the same signal. (Nuked
// mixes its right channel later in the sample cycle than its left, so for
// most voices the right channel comes one frame after the left.)
//
// Sample frame n lies at n * 1e9 / sampleRateHz ns. Frame counts are kept as
// exact integers, so the audio stays locked to emulated time however long a
// session runs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

// AdPlug's abstract OPL chip, defined in <adplug/opl.h>; only the chip's
// source file sees the emulators' headers.
class Copl;

namespace pc::fmdriver {

enum class OplCore { Nuked, Woody, Mame };

// Reads "nuked", "woody" or "mame" (as written, lower case). Leaves `core`
// alone and returns false for anything else.
bool parseOplCore(std::string_view name, OplCore& core);

// The name parseOplCore reads for `core`.
std::string_view oplCoreName(OplCore core);

class OplChip {
public:
    // 16-bit signed stereo frames, left then right.
    using SampleSink = std::function<void(const int16_t* interleavedStereo, std::size_t frames)>;

    // The YM3812's own output rate: its 3.579545 MHz clock divided by 72
    // (one sample per 18 operator slots of 4 cycles), 49,715.9 Hz, which
    // the emulators round to 49,716.
    static constexpr uint32_t kNativeRateHz = 49716;

    // The most frames rendered in one call into the emulator, and so the
    // most a sink is handed at once.
    static constexpr std::size_t kChunkFrames = 1024;

    // Creates and initialises the chip (all registers zero, silent). A
    // sample rate of 0 is taken as kNativeRateHz.
    explicit OplChip(OplCore core, uint32_t sampleRateHz = kNativeRateHz);
    ~OplChip();
    OplChip(const OplChip&) = delete;
    OplChip& operator=(const OplChip&) = delete;

    // Renders up to `timeNs`, then writes `value` to register `reg`. A time
    // before the audio already rendered is taken as the current position.
    void write(uint64_t timeNs, uint8_t reg, uint8_t value);

    // Renders every frame that lies before `timeNs`: afterwards
    // framesRendered() is framesBefore(timeNs, sampleRateHz()), or stays
    // where it was if that is already further on. Frames go to the sink in
    // chunks of at most kChunkFrames as they are made.
    void renderUpTo(uint64_t timeNs);

    // Where rendered frames go; without a sink they are made and dropped.
    void setSampleSink(SampleSink sink);

    // From now on, the CPU time the emulator takes to render is added up
    // (a live run's figures: what the emulator itself costs).
    void keepCpuTime();
    uint64_t cpuTimeNs() const { return cpuTimeNs_; }

    uint64_t framesRendered() const { return framesRendered_; }
    OplCore core() const { return core_; }
    uint32_t sampleRateHz() const { return sampleRateHz_; }

    // How many frames lie before `timeNs` at `sampleRateHz`: the smallest n
    // with n * 1e9 / sampleRateHz >= timeNs, that is
    // ceil(timeNs * sampleRateHz / 1e9), computed in integers without
    // rounding. Exact whenever the result fits in 64 bits, which at audio
    // rates is for any time at all.
    static uint64_t framesBefore(uint64_t timeNs, uint32_t sampleRateHz);

private:
    void renderFrames(uint64_t frames);

    OplCore core_ = OplCore::Nuked;
    uint32_t sampleRateHz_ = kNativeRateHz;
    std::unique_ptr<Copl> emulator_;
    // The idle MAME instance (MAME core only).
    std::unique_ptr<Copl> cacheReloader_;
    SampleSink sink_;
    uint64_t framesRendered_ = 0;
    bool keepsCpuTime_ = false;
    uint64_t cpuTimeNs_ = 0;
    // Two samples per frame; the MAME core writes its mono samples here
    // before AdPlug spreads them to both channels.
    std::array<int16_t, 2 * kChunkFrames> buffer_{};
    // The random() state lent to the Woody and MAME cores for their noise:
    // 128 bytes, the size and kind of the C library's own.
    bool lendsNoiseState_ = false;
    alignas(int32_t) std::array<char, 128> noiseState_{};
};

}  // namespace pc::fmdriver

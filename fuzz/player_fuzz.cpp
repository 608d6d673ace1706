// The whole player with any 38,101-byte block: run headless with Enter
// 0.1 s into the wait, for a bounded emulated time. Inputs of another size
// are cut or padded with zeros to a block.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/player_program.h"
#include "core/block/block.h"
#include "frontend/common/presentation_run.h"
#include "pc/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::fill(core::presentationBlock, core::presentationBlock + core::kBlockSize, uint8_t{0});
    std::copy(data, data + std::min<std::size_t>(size, core::kBlockSize), core::presentationBlock);

    frontend::PresentationOptions options;
    std::string error;
    frontend::parseKeyScript("enter@wait+0.1", options.keys, error);
    // A block whose program never reads the keyboard still ends: the wait
    // limit bounds the run in emulated time. It counts from the load until
    // the first read, and the longest opening (clear effect 3, then reveal
    // 2) reads the keyboard only after 11 emulated seconds, so a limit of a
    // few seconds would cut runs short; no run of this player meets 60.
    options.machine.keyWaitLimitNs = 60'000'000'000;
    // No audio is made (as without a WAV to write): nothing listens to it,
    // and the driver's register writes reach the chip all the same.
    options.machine.synthesizeAudio = false;
    options.prepareMachine = [](pc::Machine& machine) {
        // What the program does is the point, not the pixels: drawing them
        // would be most of each run.
        machine.vga().setDrawing(false);
        // The player waits only for vertical retraces (bit 3 of input status
        // register 1) and never looks at bit 0, whose horizontal blanking
        // edges, 800 a frame, were 99% of each run's reads and two thirds of
        // its time. Without them a run makes the same writes, frames and
        // driver ticks and ends at the same nanosecond: so it was for each of
        // 392 blocks compared (every opening, reveal and closing effect, with
        // and without a prompt row, the font and the song).
        machine.vga().setStatusTiming(pc::vga::StatusTiming::FrameOnly);
    };
    const frontend::PresentationResult result = frontend::runPresentation(app::playerProgram(), options);
    if (result.run.outcome == pc::RunOutcome::Fault) {
        __builtin_trap();  // the machine could not go on: a finding
    }
    return 0;
}

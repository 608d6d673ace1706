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
    // limit bounds the run in emulated time.
    options.machine.keyWaitLimitNs = 60'000'000'000;
    // What the program does is the point, not the pixels: drawing them would
    // be most of each run.
    options.prepareMachine = [](pc::Machine& machine) { machine.vga().setDrawing(false); };
    const frontend::PresentationResult result = frontend::runPresentation(app::playerProgram(), options);
    if (result.run.outcome == pc::RunOutcome::Fault) {
        __builtin_trap();  // the machine could not go on: a finding
    }
    return 0;
}

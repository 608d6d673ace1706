// The block's extension as the player gets it: any bytes after the block.
// The one reader must refuse what does not describe itself exactly; what it
// takes must lie within the bytes, and the player must scroll it to its end
// and leave on Enter without a fault.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "app/player_program.h"
#include "formats/block_extension.h"
#include "frontend/common/presentation_run.h"
#include "pc/machine.h"

namespace extension = formats::extension;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size > 0xFFFFFFFF) {
        return 0;
    }
    const auto size32 = static_cast<uint32_t>(size);
    extension::TallScreen screen;
    const extension::Check check =
        extension::readTallScreen(data, std::min<uint32_t>(size32, extension::kLargestFieldsEnd), size32, screen);
    if (check != extension::Check::Valid) {
        return 0;
    }
    if (screen.cellsAt + screen.cellsSize != size32 ||
        (extension::hasTallScreen(screen) && screen.rows < extension::kMinimumRows)) {
        __builtin_trap();  // the reader took what the bytes do not hold
    }

    frontend::PresentationOptions options;
    std::string error;
    frontend::parseKeyScript("end@wait+0.1, up@wait+0.3, enter@wait+0.5", options.keys, error);
    options.machine.keyWaitLimitNs = 60'000'000'000;
    options.machine.synthesizeAudio = false;
    options.prepareMachine = [](pc::Machine& machine) {
        machine.vga().setDrawing(false);
        machine.vga().setStatusTiming(pc::vga::StatusTiming::FrameOnly);
    };
    pc::ProgramImage program = app::playerProgram();
    program.extension = std::span<const uint8_t>(data, size);
    const frontend::PresentationResult result = frontend::runPresentation(program, options);
    if (result.run.outcome != pc::RunOutcome::Exited) {
        __builtin_trap();  // a tall screen kept the player from its end
    }
    return 0;
}

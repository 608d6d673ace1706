/*
 * Describes the built-in player to the emulated PC as views over this process's memory, not
 * copies, so a write through the block or state spans lands in the executable's own globals.
 */
#include "app/player_program.h"

#include "app/program_extension.h"

#include "core/block/block.h"
#include "core/player/presentation.h"

// Bounds of the player's state sections, provided by the linker.
extern "C" uint8_t __start_textshow_state[];
extern "C" uint8_t __stop_textshow_state[];
extern "C" uint8_t __start_textshow_private[];
extern "C" uint8_t __stop_textshow_private[];

namespace app {

pc::ProgramImage playerProgram() {
    pc::ProgramImage program;
    program.block = std::span<uint8_t>(core::presentationBlock, core::kBlockSize);
    // Viewed as it is at this call, so the command line, which settles the extension, must be
    // taken first.
    program.extension = programExtension();
    program.state = std::span<uint8_t>(__start_textshow_state, __stop_textshow_state);
    program.privateState = std::span<uint8_t>(__start_textshow_private, __stop_textshow_private);
    program.entry = &core::runPresentation;
    return program;
}

}  // namespace app

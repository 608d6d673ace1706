#pragma once

// The presentation block inside a player executable: the ELF section named
// "textshow_block" (see formats/block_layout.h), found through libelf so that a
// 32- or 64-bit, little- or big-endian executable reads the same way. A new
// presentation is a copy of a player with that section's bytes replaced;
// nothing else in the file changes, so the copy runs as the player does.
// A presentation with a tall screen carries its extension at the file's
// end, after everything the loader loads, followed by the trailer that
// gives its size (common::appendExtensionWithTrailer): the ELF and the DOS
// player alike.

#include <array>
#include <cstdint>
#include <string>

#include "common/block_assembly.h"
#include "formats/block_layout.h"

namespace author {

// The name of the section that holds the block.
inline constexpr const char* kBlockSectionName = "textshow_block";

// The two players: the host's ELF executable and the DOS one (MZ, see
// dos_executable.h).
enum class ExecutableKind { Elf, Dos };

// Where the block's bytes lie in an executable file.
struct BlockLocation {
    uint64_t fileOffset = 0;
    uint64_t size = 0;
    ExecutableKind kind = ExecutableKind::Elf;
};

// Finds the block's section in the ELF file at `executablePath`: it must
// hold file bytes (SHT_PROGBITS) and be exactly formats::kBlockSize long. A
// DOS player's block is found through its header instead.
// Returns false with `error` naming the file when it cannot be read, is not
// an ELF file, is damaged, has no such section, or the section is wrong.
bool findBlockSection(const std::string& executablePath, BlockLocation& location, std::string& error);

// Reads the block out of a player executable, and says where it lies.
bool readBlockFromExecutable(const std::string& executablePath, common::BlockBytes& block,
                             BlockLocation& location, std::string& error);
bool readBlockFromExecutable(const std::string& executablePath, common::BlockBytes& block,
                             std::string& error);
// Reads the block and the extension the file carries at its end (none when
// its last bytes are no trailer). A trailer or extension that lies is
// refused, with `error` saying how.
bool readBlockFromExecutable(const std::string& executablePath, common::ExtendedBlock& presentation,
                             BlockLocation& location, std::string& error);

// Writes a copy of the player at `templatePath` with `block` in place of its
// own, at `outputPath`. The template is only read. The copy is made as a
// temporary file beside the output ("<output>.tmp.<pid>.<counter>"), given
// the template's permission bits, flushed to disk and renamed over the
// output, so the output appears complete or not at all: on failure nothing
// is left at a new output path, an existing output keeps its old contents,
// and no temporary file remains. An output that is the template itself
// (under any name) is refused.
bool writeExecutableWithBlock(const std::string& templatePath, const common::BlockBytes& block,
                              const std::string& outputPath, std::string& error);
// As above, and the copy carries `presentation`'s extension at its end
// (none when it has none): an extension the template carries is left out
// first, so an earlier build serves as a template too.
bool writeExecutableWithBlock(const std::string& templatePath, const common::ExtendedBlock& presentation,
                              const std::string& outputPath, std::string& error);

}  // namespace author

#pragma once

// A presentation named on the command line: either a raw block file (the
// block's bytes alone, exactly formats::kBlockSize of them, or an extended
// block: the block and then its extension), a player executable that
// carries one (host or DOS, with its extension after its trailer), or a web
// page's module (or its folder).

#include <array>
#include <cstdint>
#include <string>

#include "common/block_assembly.h"
#include "formats/block_layout.h"

namespace author {

// Reads the block from `path`: a file of exactly formats::kBlockSize bytes is
// taken as a raw block; any other file must be an ELF player executable
// with a textshow_block section, a DOS player, or a WebAssembly module with
// a block section (see web_module.h); a folder, a page's with textshow.wasm. Returns false with `error` naming the file
// when it is neither, or cannot be read.
bool readBlockSource(const std::string& path, common::BlockBytes& block, std::string& error);
// As above, with the extension the presentation carries (empty for none).
// An extension that does not read is refused, with `error` saying why.
bool readBlockSource(const std::string& path, common::ExtendedBlock& presentation, std::string& error);

// Whether `path` is something readBlockSource reads as a presentation (by
// its size, its signature, or as a folder), without reading it: a file that
// is not, such as a person's art, is for another reader. A path that cannot
// be looked at counts as a presentation, so that its reader says why.
bool namesPresentation(const std::string& path);

}  // namespace author

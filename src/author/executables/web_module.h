#pragma once

// The presentation block inside a web page's WebAssembly module: a custom
// section named "textshow.block" holding the block's bytes, followed by its
// extension for a tall screen (an extended block), which the page copies
// into the player before it plays (a module without one plays the block
// built into it). Custom sections mean nothing to the
// WebAssembly engine, so replacing one changes nothing else the module does.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/block_assembly.h"

namespace author {

inline constexpr const char* kWasmBlockSectionName = "textshow.block";

// Whether the bytes begin as a WebAssembly binary module (magic and version 1).
bool isWasmModule(std::span<const uint8_t> bytes);

// The block's bytes within `module`, and the extension after them (empty
// when the section holds a standard block). Returns false with `error` when
// the module is damaged (a section or name running past its end, a
// malformed size), has no block section or more than one, or the section is
// shorter than a block or its bytes after the block are not an extension
// that reads.
bool findWasmBlock(std::span<const uint8_t> module, std::span<const uint8_t>& block,
                   std::span<const uint8_t>& extension, std::string& error);
// The block alone (its extension, if any, checked and set aside).
bool findWasmBlock(std::span<const uint8_t> module, std::span<const uint8_t>& block, std::string& error);

// `module` with `block` (and `extension` after it) as its block section,
// in place of any it had.
bool wasmModuleWithBlock(std::span<const uint8_t> module, const common::BlockBytes& block, std::vector<uint8_t>& result,
                         std::string& error);
bool wasmModuleWithBlock(std::span<const uint8_t> module, const common::BlockBytes& block,
                         std::span<const uint8_t> extension, std::vector<uint8_t>& result, std::string& error);

}  // namespace author

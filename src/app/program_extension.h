#pragma once

// The block's extension the player runs with: the one its own executable
// carries at its end, or the one of a --block file. Either is checked with
// the extension's one reader; one that does not read is set aside, and the
// block plays as a standard block.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace app {

// The extension the run uses (empty for none).
std::span<const uint8_t> programExtension();

// Reads the extension the executable at `path` carries after its trailer,
// if it carries one that reads. Gives no error: an executable that cannot
// be read again, or carries none, plays its block alone.
void loadExecutableExtension(const std::string& path);

// Takes `bytes` (what follows a block file's block) as the extension. False
// with `why` when they are not one that reads; the run then has none.
bool takeBlockFileExtension(std::vector<uint8_t> bytes, std::string& why);

// Room for an extension of `size` bytes that the caller fills in place (the
// web page copies its module's section there); takeFilledExtension then
// checks it, and sets it aside when it does not read.
uint8_t* extensionRoom(std::size_t size);
bool takeFilledExtension(std::string& why);

}  // namespace app

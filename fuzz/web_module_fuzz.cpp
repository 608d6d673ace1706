// The reader that finds the presentation block in a web page's WebAssembly
// module, and the writer that puts one in: any module it reads, it must
// write with a block in place of any it had, and the block must read back
// from what it wrote.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "author/executables/web_module.h"
#include "common/block_assembly.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> module(data, size);
    std::span<const uint8_t> found;
    std::string error;
    author::findWasmBlock(module, found, error);

    common::BlockBytes block{};
    block.fill(0x5A);  // a block of its own, to tell it from one the input carried
    std::vector<uint8_t> written;
    if (!author::wasmModuleWithBlock(module, block, written, error)) {
        return 0;
    }
    if (!author::findWasmBlock(written, found, error) || !std::ranges::equal(found, block)) {
        __builtin_trap();  // the module written does not carry its block: a finding
    }
    return 0;
}

// A small WebAssembly module carrying the built-in presentation in its
// block section, as a seed for the web module's fuzz target (the fuzz build
// does not build the web player's own module): a type section, a custom
// section of names and the block, written by the authoring tool's own
// writer. Usage: fuzz_wasm_seed OUT.wasm

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "author/executables/web_module.h"
#include "common/block_assembly.h"
#include "core/block/block.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_wasm_seed OUT.wasm\n");
        return 2;
    }
    // clang-format off
    const std::vector<uint8_t> module = {
        0x00, 'a', 's', 'm', 0x01, 0x00, 0x00, 0x00,             // magic, version 1
        0x01, 0x04, 0x01, 0x60, 0x00, 0x00,                     // type section: one type, no parameters or results
        0x00, 0x08, 0x04, 'n', 'a', 'm', 'e', 0x00, 0x01, 0x00,  // custom section "name": an empty module name
    };
    // clang-format on
    common::BlockBytes block{};
    std::copy(core::presentationBlock, core::presentationBlock + core::kBlockSize, block.begin());
    std::vector<uint8_t> seed;
    std::string error;
    if (!author::wasmModuleWithBlock(module, block, seed, error)) {
        std::fprintf(stderr, "fuzz_wasm_seed: %s\n", error.c_str());
        return 1;
    }
    FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr || std::fwrite(seed.data(), 1, seed.size(), file) != seed.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "fuzz_wasm_seed: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

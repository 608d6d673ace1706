// The executable patcher's section lookup (libelf) over any file.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "author/executables/executable_block.h"
#include "core/block/block.h"

// The bytes go through a real file because the lookup takes a path, not a buffer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The process id keeps fuzz processes running side by side from overwriting each other's
    // input.
    static const std::string path = "/tmp/textshow-fuzz-elf-" + std::to_string(getpid());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    // Closing flushes the buffered bytes, so the lookup below sees the whole input.
    std::fclose(file);
    author::BlockLocation location;
    std::string error;
    if (author::findBlockSection(path, location, error)) {
        std::array<uint8_t, core::kBlockSize> block{};
        author::readBlockFromExecutable(path, block, error);
    }
    std::remove(path.c_str());
    return 0;
}

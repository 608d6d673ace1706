/*
 * Keeps the one extension the run uses in a static byte vector that the loaders fill and
 * programExtension views. The bytes come from the end of the executable, from a block file or from
 * a caller that writes them in place, and each way is checked with the same reader. A later load
 * or clear can move or drop the bytes, so a span or pointer taken earlier must not be kept across
 * one.
 */
#include "app/program_extension.h"

#include <cstdio>
#include <memory>

#include "common/block_assembly.h"
#include "formats/block_extension.h"

namespace app {

namespace {

namespace extension = formats::extension;

std::vector<uint8_t>& extensionBytes() {
    static std::vector<uint8_t> bytes;
    return bytes;
}

// Only the verdict is wanted; the decoded screen is dropped.
extension::Check checkExtension(const std::vector<uint8_t>& bytes) {
    extension::TallScreen screen;
    return common::readExtension(bytes, screen);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::span<const uint8_t> programExtension() { return extensionBytes(); }

void loadExecutableExtension(const std::string& path) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) {
        return;
    }
    const long fileSize = std::ftell(file.get());
    if (fileSize < extension::kTrailerSize ||
        std::fseek(file.get(), fileSize - extension::kTrailerSize, SEEK_SET) != 0) {
        return;
    }
    uint8_t trailer[extension::kTrailerSize] = {};
    if (std::fread(trailer, 1, sizeof trailer, file.get()) != sizeof trailer) {
        return;
    }
    const uint32_t size = extension::readTrailer(trailer, static_cast<uint32_t>(fileSize));
    // The extension sits right before the trailer: with a trailer of, say, 16 bytes, an extension
    // of 500 bytes in a 10000-byte file starts at 9484. The size is bounded here before it is used
    // to allocate.
    if (size == 0 || size > extension::kLargestSize ||
        std::fseek(file.get(), fileSize - extension::kTrailerSize - static_cast<long>(size), SEEK_SET) != 0) {
        return;
    }
    std::vector<uint8_t> bytes(size);
    if (std::fread(bytes.data(), 1, size, file.get()) != size || checkExtension(bytes) != extension::Check::Valid) {
        return;
    }
    extensionBytes() = std::move(bytes);
}

bool takeBlockFileExtension(std::vector<uint8_t> bytes, std::string& why) {
    const extension::Check check = checkExtension(bytes);
    // Absent passes as well, since a block file need not carry an extension.
    if (check != extension::Check::Valid && check != extension::Check::Absent) {
        why = extension::describe(check);
        extensionBytes().clear();
        return false;
    }
    extensionBytes() = std::move(bytes);
    return true;
}

uint8_t* extensionRoom(std::size_t size) {
    extensionBytes().assign(size, 0);
    return extensionBytes().data();
}

bool takeFilledExtension(std::string& why) {
    const extension::Check check = checkExtension(extensionBytes());
    // Stricter than for a block file: Absent is refused here too, and the bytes are dropped.
    if (check != extension::Check::Valid) {
        why = extension::describe(check);
        extensionBytes().clear();
        return false;
    }
    return true;
}

}  // namespace app

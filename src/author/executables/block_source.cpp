/*
 * Turns a path into a presentation's block and extension, choosing the reader by what the path
 * holds. readBlockSource tries a folder, then a file of exactly the block's size, then an extended
 * block, then the WebAssembly, MZ and ELF signatures; the first match settles the reader, and its
 * failure is final. Raw, extended and WebAssembly input is read through the handle opened here,
 * while an executable is handed on by its path. namesPresentation makes the same size and
 * signature tests without reading the presentation itself.
 */
#include "author/executables/block_source.h"

#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>
#include <system_error>

#include "author/executables/dos_executable.h"
#include "author/executables/executable_block.h"
#include "author/executables/web_module.h"
#include "common/errno_text.h"
#include "common/file_reading.h"
#include "formats/block_extension.h"

namespace author {
namespace {

using common::describeErrno;
using common::withThousands;

// The first four bytes of every ELF file (EI_MAG0..EI_MAG3).
constexpr char kElfMagic[] = {0x7f, 'E', 'L', 'F'};
// The refusal ending readBlockSource spells 38,101 out as text, so a new block size stops the
// build here until that text follows.
static_assert(formats::kBlockSize == 38101, "the refusal below names the block's size");

// Closes a stdio file when it goes out of scope.
class OpenFile {
public:
    // A null file from a failed fopen is accepted: callers test get(), and the destructor skips
    // it.
    explicit OpenFile(std::FILE* file) : file_(file) {}
    ~OpenFile() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    // A copy would close the same file twice.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    std::FILE* get() const { return file_; }

private:
    std::FILE* file_ = nullptr;
};

// A page's module is read whole; none is near this size.
constexpr uint64_t kMostWasmBytes = 256ull << 20;

bool readWasmBlock(std::FILE* file, uint64_t size, const std::string& named,
                   common::ExtendedBlock& presentation, std::string& error) {
    // Checked before the size is used for the buffer: above 256 * 1,048,576 = 268,435,456 bytes
    // nothing is allocated.
    if (size > kMostWasmBytes) {
        error = "cannot read " + named + ": it is " + withThousands(size) + " bytes, too large for a page's module";
        return false;
    }
    std::vector<uint8_t> module(static_cast<std::size_t>(size));
    // The caller has already read the signature through this handle, so reading goes back to byte
    // 0. A short read without a stream error means the file shrank after its size was taken.
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(module.data(), 1, module.size(), file) != module.size()) {
        error = "cannot read " + named + ": " +
                (std::ferror(file) != 0 ? describeErrno(errno) : std::string("it became shorter"));
        return false;
    }
    std::span<const uint8_t> found;
    std::span<const uint8_t> extension;
    if (!findWasmBlock(module, found, extension, error)) {
        error = named + ": " + error;
        return false;
    }
    // Spans own no bytes, so the presentation takes copies that outlast the module's buffer.
    std::copy(found.begin(), found.end(), presentation.block.begin());
    presentation.extension.assign(extension.begin(), extension.end());
    return true;
}

// Whether the bytes after a block's worth start as an extension: a file
// longer than a block that does is an extended block.
bool startsExtendedBlock(std::FILE* file, uint64_t size) {
    uint8_t signature[sizeof formats::extension::kSignature] = {};
    // A file that ends inside the signature reads short and counts as not extended. The seek moves
    // the shared position, so callers must go back to byte 0 before they read on.
    return size > formats::kBlockSize && std::fseek(file, formats::kBlockSize, SEEK_SET) == 0 &&
           std::fread(signature, 1, sizeof signature, file) == sizeof signature &&
           std::equal(std::begin(signature), std::end(signature), std::begin(formats::extension::kSignature));
}

// An extended block file: the block, then its extension, read whole and
// the extension checked by its one reader.
bool readExtendedBlockFile(std::FILE* file, uint64_t size, const std::string& named,
                           common::ExtendedBlock& presentation, std::string& error) {
    // startsExtendedBlock has succeeded before this call, so size exceeds kBlockSize and the
    // unsigned subtraction cannot wrap.
    if (size - formats::kBlockSize > formats::extension::kLargestSize) {
        error = named + " is an extended block too large to be one: its extension would be " +
                withThousands(size - formats::kBlockSize) + " bytes, and the largest is " +
                withThousands(formats::extension::kLargestSize);
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        error = "cannot read " + named + ": " +
                (std::ferror(file) != 0 ? describeErrno(errno) : std::string("it became shorter"));
        return false;
    }
    const std::span<const uint8_t> extension = std::span<const uint8_t>(bytes).subspan(formats::kBlockSize);
    formats::extension::TallScreen screen;
    // Only the verdict is used: the decoded screen is dropped and the extension's raw bytes are
    // kept. The presentation is filled after this check, so a refused extension leaves its block
    // as it was.
    const formats::extension::Check check = common::readExtension(extension, screen);
    if (check != formats::extension::Check::Valid) {
        error = named + " is an extended block whose extension does not read: " + formats::extension::describe(check);
        return false;
    }
    std::copy_n(bytes.begin(), formats::kBlockSize, presentation.block.begin());
    presentation.extension.assign(extension.begin(), extension.end());
    return true;
}

}  // namespace

bool namesPresentation(const std::string& path) {
    OpenFile file(std::fopen(path.c_str(), "rb"));
    struct stat status {};
    // The order matters: fstat needs an open file, and the size is used only once the file is
    // known to be regular. Size alone is enough, so even a text file of 38,101 bytes counts as a
    // presentation.
    if (file.get() == nullptr || fstat(fileno(file.get()), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<uint64_t>(status.st_size) == formats::kBlockSize ||
        startsExtendedBlock(file.get(), static_cast<uint64_t>(status.st_size))) {
        return true;
    }
    std::rewind(file.get());
    char magic[8] = {};
    const std::size_t magicRead = std::fread(magic, 1, sizeof magic, file.get());
    // The span covers just the bytes read, so a file shorter than 8 bytes is not judged by the
    // buffer's zero padding.
    const std::span<const uint8_t> start(reinterpret_cast<const uint8_t*>(magic), magicRead);
    return isWasmModule(start) || isMzExecutable(start) ||
           (magicRead >= sizeof kElfMagic && std::memcmp(magic, kElfMagic, sizeof kElfMagic) == 0);
}

bool readBlockSource(const std::string& path, common::BlockBytes& block, std::string& error) {
    common::ExtendedBlock presentation;
    // An extension that does not read fails this call too, although only the block is handed on.
    // On failure the caller's block is unchanged.
    if (!readBlockSource(path, presentation, error)) {
        return false;
    }
    block = presentation.block;
    return true;
}

bool readBlockSource(const std::string& path, common::ExtendedBlock& presentation, std::string& error) {
    common::BlockBytes& block = presentation.block;
    // A raw block sets no extension, so one left from an earlier use of the same object has to go
    // first.
    presentation.extension.clear();
    const std::string named = "\"" + path + "\"";
    OpenFile file(std::fopen(path.c_str(), "rb"));
    if (file.get() == nullptr) {
        error = "cannot read " + named + ": " + describeErrno(errno);
        return false;
    }
    struct stat status {};
    if (fstat(fileno(file.get()), &status) != 0) {
        error = "cannot read " + named + ": " + describeErrno(errno);
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        // A web page's folder: its module carries the presentation.
        const std::string module = path + "/textshow.wasm";
        // This overwrites the folder's status, which is harmless because both ways out of this
        // branch return. Only a regular file is passed on, and errors from that call name the
        // module rather than the folder.
        if (stat(module.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            return readBlockSource(module, presentation, error);
        }
        error = "cannot read " + named + ": it is a folder, not a file (nor a web page's, with textshow.wasm)";
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error = "cannot read " + named + ": it is not a regular file";
        return false;
    }

    const auto size = static_cast<uint64_t>(status.st_size);
    // Nothing has been read yet, so the position is still byte 0. A read that fails midway can
    // leave the block partly overwritten.
    if (size == formats::kBlockSize) {
        if (std::fread(block.data(), 1, block.size(), file.get()) != block.size()) {
            error = "cannot read " + named + ": " +
                    (std::ferror(file.get()) != 0 ? describeErrno(errno) : std::string("it became shorter"));
            return false;
        }
        return true;
    }

    // As for a block of exactly its size, a block's own bytes decide before
    // any signature its screen might happen to start with.
    if (startsExtendedBlock(file.get(), size)) {
        return readExtendedBlockFile(file.get(), size, named, presentation, error);
    }
    // Besides going back to byte 0, rewind clears the stream's error flag, so the ferror test
    // below speaks only of the signature read.
    std::rewind(file.get());
    char magic[8] = {};
    const std::size_t magicRead = std::fread(magic, 1, sizeof magic, file.get());
    if (isWasmModule(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(magic), magicRead))) {
        return readWasmBlock(file.get(), size, named, presentation, error);
    }
    const bool dos = isMzExecutable(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(magic), magicRead));
    if (dos || (magicRead >= sizeof kElfMagic && std::memcmp(magic, kElfMagic, sizeof kElfMagic) == 0)) {
        // The executable reader opens the path again itself and reports where the block lay, which
        // is of no use here.
        BlockLocation location;
        return readBlockFromExecutable(path, presentation, location, error);
    }

    // A file of under 8 bytes is no error in itself; it falls through to the refusal below.
    if (std::ferror(file.get()) != 0) {
        error = "cannot read " + named + ": " + describeErrno(errno);
        return false;
    }
    // A file of 500 bytes gets its size alone, while one of 40,000 is also told that no extension
    // follows the block.
    error = named + " is neither a presentation block (a file of exactly 38,101 bytes; it has " +
            withThousands(size) + (size == 1 ? " byte" : " bytes") +
            (size > formats::kBlockSize ? ", and no extension after the block's" : "") +
            ") nor a textshow player (it is not an ELF file, a DOS executable or a web page's module)";
    return false;
}

}  // namespace author

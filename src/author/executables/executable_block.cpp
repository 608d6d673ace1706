#include "author/executables/executable_block.h"

#include "author/executables/dos_executable.h"
#include "common/atomic_file.h"
#include "common/errno_text.h"
#include "common/file_reading.h"
#include "formats/block_extension.h"

#include <errno.h>
#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace author {
namespace {

using common::describeErrno;
using common::withThousands;

// The first four bytes of every ELF file (EI_MAG0..EI_MAG3).
constexpr std::array<uint8_t, 4> kElfMagic = {0x7f, 'E', 'L', 'F'};
// How often to pick another temporary name when one is already taken.
// The copy gets the template's read, write and execute bits for owner,
// group and others. The set-user-ID, set-group-ID and sticky bits are not
// copied: a presentation someone builds is never meant to run with another
// user's rights.
constexpr mode_t kCopiedPermissionBits = 0777;

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

std::string lastElfError() {
    const char* message = elf_errmsg(-1);
    return message != nullptr ? message : "unknown libelf error";
}

// A file descriptor that is closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() { closeQuietly(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return descriptor_; }

    // Takes over `descriptor`, closing the one held before.
    void reset(int descriptor) {
        closeQuietly();
        descriptor_ = descriptor;
    }

    void closeQuietly() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
            descriptor_ = -1;
        }
    }

private:
    int descriptor_ = -1;
};

// A libelf handle that is released when it goes out of scope.
class ElfHandle {
public:
    explicit ElfHandle(Elf* elf) : elf_(elf) {}
    ~ElfHandle() {
        if (elf_ != nullptr) {
            elf_end(elf_);
        }
    }
    ElfHandle(const ElfHandle&) = delete;
    ElfHandle& operator=(const ElfHandle&) = delete;

    Elf* get() const { return elf_; }

private:
    Elf* elf_ = nullptr;
};

// Reads exactly `size` bytes at `offset`; false with errno set on a read
// error, or with errno 0 when the file ends first.
bool readFully(int descriptor, uint64_t offset, uint8_t* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t count = pread(descriptor, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (count == 0) {
            errno = 0;
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return true;
}

// Writes exactly `size` bytes at `offset`; false with errno set otherwise.
bool writeFully(int descriptor, uint64_t offset, const uint8_t* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t count = pwrite(descriptor, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return true;
}

// Opens `path` for reading and checks that it is a regular file.
bool openForReading(const std::string& path, Descriptor& descriptor, struct stat& status, std::string& error) {
    const int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (opened < 0) {
        error = "cannot read " + quoted(path) + ": " + describeErrno(errno);
        return false;
    }
    descriptor.reset(opened);
    if (fstat(descriptor.get(), &status) != 0) {
        error = "cannot read " + quoted(path) + ": " + describeErrno(errno);
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        error = "cannot read " + quoted(path) + ": it is a folder, not a file";
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error = "cannot read " + quoted(path) + ": it is not a regular file";
        return false;
    }
    return true;
}

// Finds the block's section in the open file `descriptor` (named `path` in
// messages), which is `fileSize` bytes long.
bool locateBlockSection(int descriptor, const std::string& path, uint64_t fileSize, BlockLocation& location,
                        std::string& error) {
    std::array<uint8_t, kDosHeaderBytesRead> dosHeader{};
    if (fileSize >= 2 && readFully(descriptor, 0, dosHeader.data(), 2) && isMzExecutable(dosHeader)) {
        std::string reason;
        if (fileSize < dosHeader.size() || !readFully(descriptor, 0, dosHeader.data(), dosHeader.size())) {
            error = quoted(path) + " is a DOS executable too short to be a textshow player";
            return false;
        }
        if (!locateDosBlock(dosHeader, fileSize, location, reason)) {
            error = quoted(path) + " " + reason;
            return false;
        }
        return true;
    }
    // The magic number is checked here rather than left to libelf, whose
    // refusals of an empty file or a text file do not say "not ELF".
    std::array<uint8_t, kElfMagic.size()> magic{};
    if (fileSize < magic.size() || !readFully(descriptor, 0, magic.data(), magic.size())) {
        if (fileSize >= magic.size() && errno != 0) {
            error = "cannot read " + quoted(path) + ": " + describeErrno(errno);
        } else {
            error = quoted(path) + " is not a textshow player: it is not an ELF file";
        }
        return false;
    }
    if (magic != kElfMagic) {
        error = quoted(path) + " is not a textshow player: it is not an ELF file";
        return false;
    }

    if (elf_version(EV_CURRENT) == EV_NONE) {
        error = "cannot read " + quoted(path) + ": libelf is out of date: " + lastElfError();
        return false;
    }
    const ElfHandle elf(elf_begin(descriptor, ELF_C_READ, nullptr));
    const std::string damaged = quoted(path) + " is a damaged or truncated ELF file: ";
    if (elf.get() == nullptr) {
        error = damaged + lastElfError();
        return false;
    }
    if (elf_kind(elf.get()) != ELF_K_ELF) {
        error = quoted(path) + " is not a textshow player: it is not an ELF file";
        return false;
    }
    GElf_Ehdr header{};
    if (gelf_getehdr(elf.get(), &header) == nullptr) {
        error = damaged + lastElfError();
        return false;
    }
    std::size_t sectionCount = 0;
    std::size_t namesIndex = 0;
    if (elf_getshdrnum(elf.get(), &sectionCount) != 0) {
        error = damaged + lastElfError();
        return false;
    }
    // libelf counts no sections at all when the section header table lies
    // past the end of the file, so the header's own count is checked too
    // (e_shnum, or at least the first entry when the count is kept there
    // because it is too large): a truncated file is said to be one, rather
    // than a file without the section.
    const uint64_t declaredCount = header.e_shnum != 0 ? header.e_shnum : (header.e_shoff != 0 ? 1 : 0);
    const uint64_t checkedCount = std::max<uint64_t>(declaredCount, sectionCount);
    if (checkedCount > 0 && header.e_shentsize == 0) {
        error = damaged + "its section headers have no size";
        return false;
    }
    if (checkedCount > 0 &&
        (header.e_shoff > fileSize || (fileSize - header.e_shoff) / header.e_shentsize < checkedCount)) {
        error = damaged + "its section headers lie past its end";
        return false;
    }
    if (sectionCount > 0 && elf_getshdrstrndx(elf.get(), &namesIndex) != 0) {
        error = damaged + lastElfError();
        return false;
    }

    const std::string noSection = quoted(path) + " is not a textshow player: it has no " + kBlockSectionName + " section";
    bool found = false;
    GElf_Shdr blockHeader{};
    for (Elf_Scn* section = elf_nextscn(elf.get(), nullptr); section != nullptr;
         section = elf_nextscn(elf.get(), section)) {
        GElf_Shdr sectionHeader{};
        if (gelf_getshdr(section, &sectionHeader) == nullptr) {
            error = damaged + lastElfError();
            return false;
        }
        const char* name = elf_strptr(elf.get(), namesIndex, sectionHeader.sh_name);
        if (name == nullptr) {
            error = damaged + "cannot read its section names: " + lastElfError();
            return false;
        }
        if (std::strcmp(name, kBlockSectionName) != 0) {
            continue;
        }
        if (found) {
            error = quoted(path) + " has more than one " + kBlockSectionName + " section";
            return false;
        }
        found = true;
        blockHeader = sectionHeader;
    }
    if (!found) {
        error = noSection;
        return false;
    }

    const std::string ourSection = quoted(path) + " is not a usable textshow player: its " + kBlockSectionName;
    if (blockHeader.sh_type == SHT_NOBITS) {
        error = ourSection + " section holds no bytes in the file (it is SHT_NOBITS)";
        return false;
    }
    if (blockHeader.sh_type != SHT_PROGBITS) {
        error = ourSection + " section is of type " + std::to_string(blockHeader.sh_type) + ", not SHT_PROGBITS";
        return false;
    }
    if ((blockHeader.sh_flags & SHF_COMPRESSED) != 0) {
        error = ourSection + " section is compressed";
        return false;
    }
    if (blockHeader.sh_size != formats::kBlockSize) {
        error = ourSection + " section has " + withThousands(blockHeader.sh_size) + " bytes, not " +
                withThousands(formats::kBlockSize);
        return false;
    }
    if (blockHeader.sh_offset > fileSize || fileSize - blockHeader.sh_offset < blockHeader.sh_size) {
        error = damaged + "its " + kBlockSectionName + " section runs past its end";
        return false;
    }
    location.fileOffset = blockHeader.sh_offset;
    location.size = blockHeader.sh_size;
    return true;
}

// The folder a new file at `path` goes in.
std::string folderOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// Checks that `outputPath` can be written as a file that is not the
// template (whose status is `templateStatus`).
bool checkOutputPath(const std::string& outputPath, const struct stat& templateStatus, std::string& error) {
    if (outputPath.empty()) {
        error = "no output path was given";
        return false;
    }
    const std::string cannotWrite = "cannot write " + quoted(outputPath) + ": ";
    struct stat outputStatus {};
    if (stat(outputPath.c_str(), &outputStatus) == 0) {
        if (outputStatus.st_dev == templateStatus.st_dev && outputStatus.st_ino == templateStatus.st_ino) {
            error = cannotWrite + "it is the template itself; the template is never changed, so name another output";
            return false;
        }
        if (S_ISDIR(outputStatus.st_mode)) {
            error = cannotWrite + "it is a folder";
            return false;
        }
    }
    const std::string folder = folderOf(outputPath);
    struct stat folderStatus {};
    if (stat(folder.c_str(), &folderStatus) != 0) {
        error = cannotWrite + (errno == ENOENT ? "its folder " + quoted(folder) + " does not exist"
                                               : "cannot reach its folder " + quoted(folder) + ": " +
                                                     describeErrno(errno));
        return false;
    }
    if (!S_ISDIR(folderStatus.st_mode)) {
        error = cannotWrite + quoted(folder) + " is not a folder";
        return false;
    }
    return true;
}

// Reads the extension carried at the end of the open file `descriptor`
// (named `path` in messages) of `fileSize` bytes: the last bytes that can
// hold the largest extension and its trailer are read, and the trailer's
// one reader finds the extension in them.
bool readCarriedExtension(int descriptor, const std::string& path, uint64_t fileSize, std::vector<uint8_t>& extension,
                          std::string& error) {
    const uint64_t tailSize = std::min<uint64_t>(fileSize, formats::extension::kLargestSize + formats::extension::kTrailerSize);
    std::vector<uint8_t> tail(static_cast<std::size_t>(tailSize));
    if (!readFully(descriptor, fileSize - tailSize, tail.data(), tail.size())) {
        error = "cannot read " + quoted(path) + ": " + (errno != 0 ? describeErrno(errno) : "it became shorter");
        return false;
    }
    common::CarriedExtension carried;
    if (!common::findCarriedExtension(tail, carried, error)) {
        error = quoted(path) + " carries a damaged extension: " + error;
        return false;
    }
    extension.assign(carried.extension.begin(), carried.extension.end());
    return true;
}

}  // namespace

bool findBlockSection(const std::string& executablePath, BlockLocation& location, std::string& error) {
    Descriptor file(-1);
    struct stat status {};
    if (!openForReading(executablePath, file, status, error)) {
        return false;
    }
    return locateBlockSection(file.get(), executablePath, static_cast<uint64_t>(status.st_size), location, error);
}

bool readBlockFromExecutable(const std::string& executablePath, common::BlockBytes& block,
                             std::string& error) {
    BlockLocation location;
    return readBlockFromExecutable(executablePath, block, location, error);
}

bool readBlockFromExecutable(const std::string& executablePath, common::BlockBytes& block,
                             BlockLocation& location, std::string& error) {
    // The section is found and read through one descriptor, so that both
    // see the same file even if the path is replaced in between.
    Descriptor file(-1);
    struct stat status {};
    if (!openForReading(executablePath, file, status, error) ||
        !locateBlockSection(file.get(), executablePath, static_cast<uint64_t>(status.st_size), location, error)) {
        return false;
    }
    if (!readFully(file.get(), location.fileOffset, block.data(), block.size())) {
        error = "cannot read the " + std::string(kBlockSectionName) + " section of " + quoted(executablePath) + ": " +
                (errno != 0 ? describeErrno(errno) : "the file ends first");
        return false;
    }
    return true;
}

bool readBlockFromExecutable(const std::string& executablePath, common::ExtendedBlock& presentation,
                             BlockLocation& location, std::string& error) {
    Descriptor file(-1);
    struct stat status {};
    common::ExtendedBlock read;
    if (!openForReading(executablePath, file, status, error) ||
        !locateBlockSection(file.get(), executablePath, static_cast<uint64_t>(status.st_size), location, error)) {
        return false;
    }
    if (!readFully(file.get(), location.fileOffset, read.block.data(), read.block.size())) {
        error = "cannot read the " + std::string(kBlockSectionName) + " section of " + quoted(executablePath) + ": " +
                (errno != 0 ? describeErrno(errno) : "the file ends first");
        return false;
    }
    if (!readCarriedExtension(file.get(), executablePath, static_cast<uint64_t>(status.st_size), read.extension,
                              error)) {
        return false;
    }
    presentation = std::move(read);
    return true;
}

bool writeExecutableWithBlock(const std::string& templatePath, const common::BlockBytes& block,
                              const std::string& outputPath, std::string& error) {
    common::ExtendedBlock presentation;
    presentation.block = block;
    return writeExecutableWithBlock(templatePath, presentation, outputPath, error);
}

bool writeExecutableWithBlock(const std::string& templatePath, const common::ExtendedBlock& presentation,
                              const std::string& outputPath, std::string& error) {
    Descriptor templateFile(-1);
    struct stat templateStatus {};
    BlockLocation location;
    if (!openForReading(templatePath, templateFile, templateStatus, error) ||
        !locateBlockSection(templateFile.get(), templatePath, static_cast<uint64_t>(templateStatus.st_size),
                            location, error) ||
        !checkOutputPath(outputPath, templateStatus, error)) {
        return false;
    }

    // The whole player is read, given the block, and stripped of any
    // extension it carries before the presentation's own is appended.
    std::vector<uint8_t> bytes(static_cast<std::size_t>(templateStatus.st_size));
    if (!readFully(templateFile.get(), 0, bytes.data(), bytes.size())) {
        error = errno != 0 ? "cannot read " + quoted(templatePath) + ": " + describeErrno(errno)
                           : quoted(templatePath) + " became shorter while it was being copied";
        return false;
    }
    common::CarriedExtension carried;
    if (!common::findCarriedExtension(bytes, carried, error)) {
        error = quoted(templatePath) + " carries a damaged extension: " + error;
        return false;
    }
    std::copy(presentation.block.begin(), presentation.block.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(location.fileOffset));
    bytes.resize(carried.executableSize);
    if (!presentation.extension.empty()) {
        common::appendExtensionWithTrailer(bytes, presentation.extension);
    }

    const std::string cannotWrite = "cannot write " + quoted(outputPath) + ": ";
    common::AtomicFile output;
    if (!output.open(outputPath, error)) {
        return false;
    }
    if (!writeFully(output.descriptor(), 0, bytes.data(), bytes.size())) {
        error = cannotWrite + describeErrno(errno);
        return false;
    }
    return output.setPermissions(templateStatus.st_mode & kCopiedPermissionBits, error) && output.commit(error);
}

}  // namespace author

// The presentation block inside a player executable: finding its section,
// reading it, writing a copy of the player with another block, and reading
// a block from either a raw block file or an executable.
//
// Besides the real player, the tests build small ELF files of their own, of
// both classes and byte orders, with the block's section at an offset no
// real linker would choose, so that a fault in the offset arithmetic or in
// the handling of 32-bit or big-endian files shows.

#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "author/executables/block_source.h"
#include "author/executables/executable_block.h"
#include "core/block/block.h"
#include "support/file_contents.h"
#include "support/temp_folder.h"

namespace {

using Block = std::array<uint8_t, core::kBlockSize>;
using testing_support::readBytes;

// The tests use this player as a template and as a source, so they must never write to it; one
// test compares its bytes, mode and modification time before and after a copy.
constexpr const char* kPlayer = TEXTSHOW_EXECUTABLE;
// An ELF executable without the block's section, on every Debian system.
constexpr const char* kElfWithoutBlock = "/bin/true";

// A block no real presentation has: every byte differs from its
// neighbours and from the same place in a block of zeros.
Block patternedBlock(uint8_t seed) {
    Block block{};
    for (std::size_t i = 0; i < block.size(); ++i) {
        // The values run from 1 to 251, so no byte is zero. With seed 3 the block starts 4, 11,
        // 18. Two seeds less than 251 apart differ in every byte, so a copy that kept even one
        // byte of an old block shows.
        block[i] = static_cast<uint8_t>((i * 7 + seed) % 251 + 1);
    }
    return block;
}

// This reads the block linked into the test program itself, which gives the tests a value to
// compare with the section found in the player's file.
Block linkedBlock() {
    Block block{};
    std::copy(core::presentationBlock, core::presentationBlock + core::kBlockSize, block.begin());
    return block;
}

void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // An existing file is emptied and written again, which lets the loops below reuse one name for
    // each case. The stream closes when the function returns, so the bytes are in the file before
    // a test reads it.
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct stat statusOf(const std::filesystem::path& path) {
    // The word struct is needed because the function stat has the same name. When the call fails
    // the test is marked as failed but goes on, with a status of all zeros.
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status;
}

// Runs `program` with `arguments`; its exit code, or -1 when it did not
// exit normally.
int runProgram(const std::filesystem::path& program, const std::string& arguments) {
    // The quotes keep a path with spaces in one piece; the arguments stay outside them so that the
    // shell splits them. All output is thrown away, and the pipe serves only to get the exit
    // status from pclose.
    const std::string command = "'" + program.string() + "' " + arguments + " >/dev/null 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---------------------------------------------------------------------------
// Small ELF files made for the tests.

enum class ElfClass { Bits32, Bits64 };
// The order applies to every number makeElf writes, in the file header and in the section headers
// alike, but not to the sections' own bytes.
enum class ByteOrder { Little, Big };

// The defaults describe an ordinary section, so a test names only what it wants to be different.
// declaredSize counts only when bytes is empty, and offsetShift changes what the header claims
// without moving the bytes.
struct SectionLayout {
    std::string name;
    uint32_t type = SHT_PROGBITS;
    std::vector<uint8_t> bytes;    // the bytes in the file (none for SHT_NOBITS)
    uint64_t declaredSize = 0;     // sh_size when the section has no file bytes
    uint64_t offsetShift = 0;      // added to sh_offset, to point it elsewhere
};

// The offsets are kept in the order of the given sections, without the null section, so index 1 is
// the second section given although its header is the third in the file.
struct ElfImage {
    std::vector<uint8_t> bytes;
    std::vector<uint64_t> sectionOffsets;  // where each section's bytes begin
};

// The bytes must already exist, since this overwrites and never grows the vector. For 0x1234 in
// two bytes, little-endian shifts by 0 and then 8 and gives 34 12; big-endian shifts by 8 and then
// 0 and gives 12 34.
void putAt(std::vector<uint8_t>& bytes, std::size_t position, uint64_t value, std::size_t width, ByteOrder order) {
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t shift = 8 * (order == ByteOrder::Little ? i : width - 1 - i);
        bytes[position + i] = static_cast<uint8_t>(value >> shift);
    }
}

void append(std::vector<uint8_t>& bytes, uint64_t value, std::size_t width, ByteOrder order) {
    bytes.resize(bytes.size() + width);
    putAt(bytes, bytes.size() - width, value, width, order);
}

// An ELF file with a header, the given sections (after three bytes of
// padding, so that no offset is aligned), a section name table and the
// section headers; no program headers.
ElfImage makeElf(ElfClass elfClass, ByteOrder order, const std::vector<SectionLayout>& sections) {
    const bool wide = elfClass == ElfClass::Bits64;
    // The two ELF classes differ here only in this width. The file header takes 40 bytes plus
    // three of these fields, 64 or 52 bytes, and a section header takes 16 bytes plus six of them,
    // 64 or 40.
    const std::size_t address = wide ? 8 : 4;  // addresses, offsets and sizes
    const std::size_t headerSize = wide ? 64 : 52;
    const std::size_t sectionHeaderSize = wide ? 64 : 40;

    ElfImage image;
    // Room for the file header is set aside now and filled in at the end, because the position of
    // the section headers is not known until everything before them is in place.
    image.bytes.assign(headerSize + 3, 0);
    for (const SectionLayout& section : sections) {
        image.sectionOffsets.push_back(image.bytes.size());
        image.bytes.insert(image.bytes.end(), section.bytes.begin(), section.bytes.end());
    }
    // The table starts with a zero byte, so offset 0 is the empty name the null section uses. The
    // first real name is at offset 1; after ".text" and its end byte the next one starts at 7.
    std::string names(1, '\0');
    std::vector<uint32_t> nameOffsets;
    for (const SectionLayout& section : sections) {
        nameOffsets.push_back(static_cast<uint32_t>(names.size()));
        names += section.name + '\0';
    }
    const auto namesNameOffset = static_cast<uint32_t>(names.size());
    names += std::string(".shstrtab") + '\0';
    const uint64_t namesOffset = image.bytes.size();
    image.bytes.insert(image.bytes.end(), names.begin(), names.end());
    // The section headers start at a multiple of 8, the alignment that 64-bit fields ask for.
    while (image.bytes.size() % 8 != 0) {
        image.bytes.push_back(0);
    }

    const uint64_t sectionHeadersOffset = image.bytes.size();
    // The calls follow the field order of an ELF section header, which is the same in both
    // classes, so only the width of the address fields changes. Moving a line would shift every
    // field after it.
    const auto writeSectionHeader = [&](uint32_t name, uint32_t type, uint64_t offset, uint64_t size) {
        append(image.bytes, name, 4, order);
        append(image.bytes, type, 4, order);
        append(image.bytes, 0, address, order);  // sh_flags
        append(image.bytes, 0, address, order);  // sh_addr
        append(image.bytes, offset, address, order);
        append(image.bytes, size, address, order);
        append(image.bytes, 0, 4, order);        // sh_link
        append(image.bytes, 0, 4, order);        // sh_info
        append(image.bytes, 1, address, order);  // sh_addralign
        append(image.bytes, 0, address, order);  // sh_entsize
    };
    // ELF reserves section index 0 for a header of zeros, so the given sections start at index 1.
    image.bytes.resize(image.bytes.size() + sectionHeaderSize, 0);  // the null section
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const SectionLayout& section = sections[i];
        // A section with no bytes can still claim a size, which is how the SHT_NOBITS case
        // declares 38,101 bytes while it has none in the file.
        const uint64_t size = section.bytes.empty() ? section.declaredSize : section.bytes.size();
        writeSectionHeader(nameOffsets[i], section.type, image.sectionOffsets[i] + section.offsetShift, size);
    }
    writeSectionHeader(namesNameOffset, SHT_STRTAB, namesOffset, names.size());

    std::vector<uint8_t>& bytes = image.bytes;
    // The 16 identification bytes are single bytes and have no byte order. They tell a reader the
    // class and the order it needs for all the fields that follow.
    bytes[EI_MAG0] = ELFMAG0;
    bytes[EI_MAG1] = ELFMAG1;
    bytes[EI_MAG2] = ELFMAG2;
    bytes[EI_MAG3] = ELFMAG3;
    bytes[EI_CLASS] = wide ? ELFCLASS64 : ELFCLASS32;
    bytes[EI_DATA] = order == ByteOrder::Little ? ELFDATA2LSB : ELFDATA2MSB;
    bytes[EI_VERSION] = EV_CURRENT;
    std::size_t field = EI_NIDENT;
    const auto put = [&](uint64_t value, std::size_t width) {
        // Each call writes at the current position and moves it on, so the calls below must keep
        // the order of the ELF header. They add up to exactly headerSize.
        putAt(bytes, field, value, width, order);
        field += width;
    };
    put(ET_EXEC, 2);
    // The machine follows the class only, so a big-endian file still names an x86 machine. The
    // tests read and copy these files but never run them.
    put(wide ? EM_X86_64 : EM_386, 2);
    put(EV_CURRENT, 4);
    put(0, address);                     // e_entry
    put(0, address);                     // e_phoff
    put(sectionHeadersOffset, address);  // e_shoff
    put(0, 4);                           // e_flags
    put(headerSize, 2);
    put(0, 2);                           // e_phentsize
    put(0, 2);                           // e_phnum
    put(sectionHeaderSize, 2);
    // With three given sections the count is 5: the null section, the three and the names table.
    // The names table comes last, so its index is 4.
    put(sections.size() + 2, 2);         // e_shnum, with the null section and the names
    put(sections.size() + 1, 2);         // e_shstrndx
    return image;
}

std::vector<uint8_t> blockBytes(const Block& block) { return std::vector<uint8_t>(block.begin(), block.end()); }

// A file of `bytes`, then the block's section, then a section after it.
std::vector<SectionLayout> sectionsAround(const Block& block) {
    // The neighbours have contents and odd lengths of their own, 37 and 11 bytes, so a block
    // written a little too early or too late would damage one of them and fail a comparison of the
    // whole file.
    return {{.name = ".text", .bytes = std::vector<uint8_t>(37, 0x90)},
            {.name = "textshow_block", .bytes = blockBytes(block)},
            {.name = ".data", .bytes = std::vector<uint8_t>(11, 0xaa)}};
}

// ---------------------------------------------------------------------------

class ExecutableBlockTest : public testing_support::TempFolderTest {
protected:
    ExecutableBlockTest() : TempFolderTest("executable-block-") {}

    // Returning the path lets a test create its files inside the table of cases, so they all exist
    // before the loop over the cases starts.
    std::filesystem::path writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::filesystem::path path = folder / name;
        writeBytes(path, bytes);
        return path;
    }
};

TEST_F(ExecutableBlockTest, ThePlayersSectionHoldsTheLinkedBlock) {
    author::BlockLocation location;
    std::string error;
    ASSERT_TRUE(author::findBlockSection(kPlayer, location, error)) << error;
    EXPECT_EQ(location.size, core::kBlockSize);

    const std::vector<uint8_t> player = readBytes(kPlayer);
    // The section must lie wholly inside the file before its bytes are compared, or std::equal
    // would read past the end of the vector.
    ASSERT_GE(player.size(), location.fileOffset + location.size);
    const Block linked = linkedBlock();
    EXPECT_TRUE(std::equal(linked.begin(), linked.end(), player.begin() + static_cast<std::ptrdiff_t>(location.fileOffset)));

    Block read{};
    ASSERT_TRUE(author::readBlockFromExecutable(kPlayer, read, error)) << error;
    EXPECT_EQ(read, linked);
}

// All four combinations are read on one machine, so at least two of them have a byte order other
// than the machine's own, and a reader that copied numbers straight from the file would fail.
TEST_F(ExecutableBlockTest, FindsTheSectionInEveryClassAndByteOrder) {
    const struct Case {
        const char* name;
        ElfClass elfClass;
        ByteOrder order;
    } cases[] = {
        {"32-bit little-endian", ElfClass::Bits32, ByteOrder::Little},
        {"32-bit big-endian", ElfClass::Bits32, ByteOrder::Big},
        {"64-bit little-endian", ElfClass::Bits64, ByteOrder::Little},
        {"64-bit big-endian", ElfClass::Bits64, ByteOrder::Big},
    };
    const Block block = patternedBlock(3);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const ElfImage image = makeElf(test.elfClass, test.order, sectionsAround(block));
        const std::filesystem::path path = writeFile("made.elf", image.bytes);

        author::BlockLocation location;
        std::string error;
        ASSERT_TRUE(author::findBlockSection(path, location, error)) << error;
        EXPECT_EQ(location.fileOffset, image.sectionOffsets[1]);
        EXPECT_EQ(location.size, core::kBlockSize);

        Block read{};
        ASSERT_TRUE(author::readBlockFromExecutable(path, read, error)) << error;
        EXPECT_EQ(read, block);
    }
}

TEST_F(ExecutableBlockTest, TheCopyOfThePlayerCarriesTheNewBlockAndStillRuns) {
    const std::filesystem::path output = folder / "presentation";
    const std::vector<uint8_t> templateBefore = readBytes(kPlayer);
    const struct stat templateStatus = statusOf(kPlayer);

    // Another screen: every byte of the screen image changes, so that a
    // copy still holding the old block cannot pass.
    Block block = linkedBlock();
    for (std::size_t i = core::kScreenImageOffset; i < core::kScreenImageOffset + core::kScreenImageSize; ++i) {
        // XOR with a value that is not zero changes every byte, whatever it was. The rest of the
        // block stays as linked, so the copy can still run as a presentation.
        block[i] = static_cast<uint8_t>(block[i] ^ 0x5a);
    }
    std::string error;
    ASSERT_TRUE(author::writeExecutableWithBlock(kPlayer, block, output, error)) << error;
    // The output must be the only entry in the folder, so a temporary file left behind by the
    // write would fail here.
    EXPECT_EQ(folderContents(), std::set<std::string>{"presentation"});

    Block read{};
    ASSERT_TRUE(author::readBlockFromExecutable(output, read, error)) << error;
    EXPECT_EQ(read, block);

    // Nothing but the section changed.
    author::BlockLocation location;
    ASSERT_TRUE(author::findBlockSection(kPlayer, location, error)) << error;
    // The expected file is built by hand from the template's bytes with the block laid over its
    // section, so one comparison covers the size, the block and everything around it.
    std::vector<uint8_t> expected = templateBefore;
    std::copy(block.begin(), block.end(), expected.begin() + static_cast<std::ptrdiff_t>(location.fileOffset));
    EXPECT_TRUE(readBytes(output) == expected);

    const struct stat outputStatus = statusOf(output);
    // The two masks differ on purpose: the output is checked with its set-ID and sticky bits, the
    // template without them, so the copy must have the nine ordinary permission bits and none of
    // the special ones.
    EXPECT_EQ(outputStatus.st_mode & 07777, templateStatus.st_mode & 0777);
    EXPECT_NE(outputStatus.st_mode & S_IXUSR, 0U);
    EXPECT_EQ(runProgram(output, "--display none --keys enter@wait+0.5"), 0);

    // The template was only read.
    const struct stat templateAfter = statusOf(kPlayer);
    EXPECT_TRUE(readBytes(kPlayer) == templateBefore);
    // The time is compared down to the nanosecond, so even a write that put back the same bytes
    // would be noticed.
    EXPECT_EQ(templateAfter.st_mtim.tv_sec, templateStatus.st_mtim.tv_sec);
    EXPECT_EQ(templateAfter.st_mtim.tv_nsec, templateStatus.st_mtim.tv_nsec);
    EXPECT_EQ(templateAfter.st_mode, templateStatus.st_mode);
}

TEST_F(ExecutableBlockTest, TheCopyReplacesOnlyTheSectionInEveryClassAndByteOrder) {
    const struct Case {
        const char* name;
        ElfClass elfClass;
        ByteOrder order;
    } cases[] = {
        {"32-bit big-endian", ElfClass::Bits32, ByteOrder::Big},
        {"64-bit little-endian", ElfClass::Bits64, ByteOrder::Little},
    };
    const Block oldBlock = patternedBlock(1);
    const Block newBlock = patternedBlock(2);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const ElfImage image = makeElf(test.elfClass, test.order, sectionsAround(oldBlock));
        const std::filesystem::path templatePath = writeFile("template.elf", image.bytes);
        const std::filesystem::path output = folder / "copy.elf";

        std::string error;
        ASSERT_TRUE(author::writeExecutableWithBlock(templatePath, newBlock, output, error)) << error;
        // Only the block differs between the two makeElf calls, and both blocks have the same
        // size, so every offset agrees and the whole files can be compared.
        const ElfImage expected = makeElf(test.elfClass, test.order, sectionsAround(newBlock));
        EXPECT_TRUE(readBytes(output) == expected.bytes);
        EXPECT_TRUE(readBytes(templatePath) == image.bytes);
        EXPECT_EQ(folderContents(), (std::set<std::string>{"copy.elf", "template.elf"}));
        // The copy is removed so that the next case writes a new file and does not replace this
        // one.
        std::filesystem::remove(output);
    }
}

TEST_F(ExecutableBlockTest, TheCopyHasTheTemplatesPermissionBits) {
    // The set-user-ID bit is dropped on purpose; the others are copied.
    const struct Case {
        mode_t templateMode;
        mode_t outputMode;
    } cases[] = {
        {0755, 0755}, {0750, 0750}, {0700, 0700}, {0644, 0644}, {0604, 0604}, {04755, 0755},
    };
    const ElfImage image = makeElf(ElfClass::Bits64, ByteOrder::Little, sectionsAround(patternedBlock(4)));
    for (const Case& test : cases) {
        // The trace gives the mode in decimal: 0755 appears as 493 and 04755 as 2541.
        SCOPED_TRACE(std::to_string(test.templateMode));
        const std::filesystem::path templatePath = writeFile("template.elf", image.bytes);
        ASSERT_EQ(chmod(templatePath.c_str(), test.templateMode), 0);
        const std::filesystem::path output = folder / "copy.elf";

        std::string error;
        ASSERT_TRUE(author::writeExecutableWithBlock(templatePath, patternedBlock(5), output, error)) << error;
        EXPECT_EQ(statusOf(output).st_mode & 07777, test.outputMode);
        std::filesystem::remove(output);
        std::filesystem::remove(templatePath);
    }
}

// The old output has its own contents and the mode 0600, so the test can tell whether it was
// touched. After the refused write both are unchanged and no file has been added; after the good
// one the contents and the mode 0755 come from the template, not from the file that was replaced.
TEST_F(ExecutableBlockTest, AnExistingOutputIsReplacedOnSuccessAndKeptOnFailure) {
    const std::filesystem::path output = writeFile("presentation", {'o', 'l', 'd'});
    ASSERT_EQ(chmod(output.c_str(), 0600), 0);
    const std::set<std::string> before = folderContents();
    std::string error;

    EXPECT_FALSE(author::writeExecutableWithBlock(kElfWithoutBlock, patternedBlock(6), output, error));
    EXPECT_NE(error.find("has no textshow_block section"), std::string::npos) << error;
    EXPECT_TRUE(readBytes(output) == (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(statusOf(output).st_mode & 07777, 0600U);
    EXPECT_EQ(folderContents(), before);

    const ElfImage image = makeElf(ElfClass::Bits64, ByteOrder::Little, sectionsAround(patternedBlock(7)));
    const std::filesystem::path templatePath = writeFile("template.elf", image.bytes);
    ASSERT_EQ(chmod(templatePath.c_str(), 0755), 0);
    // The new block equals the one already in the template, so the finished output must match the
    // template byte for byte.
    ASSERT_TRUE(author::writeExecutableWithBlock(templatePath, patternedBlock(7), output, error)) << error;
    EXPECT_TRUE(readBytes(output) == image.bytes);
    EXPECT_EQ(statusOf(output).st_mode & 07777, 0755U);
    EXPECT_EQ(folderContents(), (std::set<std::string>{"presentation", "template.elf"}));
}

// Files that are not a usable player, each refused by every reader and as
// a template, with nothing written.
TEST_F(ExecutableBlockTest, BadExecutablesAreRefusedWithAReason) {
    const Block block = patternedBlock(8);
    const std::vector<uint8_t> player = readBytes(kPlayer);
    // The truncated case takes the first 100 bytes, so the player must be longer than that. The
    // cut file still starts like ELF, but has no room for the block's section.
    ASSERT_GT(player.size(), 100U);
    std::filesystem::create_directory(folder / "a-folder");

    SectionLayout shortSection{.name = "textshow_block", .bytes = std::vector<uint8_t>(core::kBlockSize - 1, 1)};
    // The header declares the right size, so only the section's type can give this file away. The
    // note section below likewise has the right name, size and bytes.
    SectionLayout noBits{.name = "textshow_block", .type = SHT_NOBITS, .bytes = {}, .declaredSize = core::kBlockSize};
    SectionLayout note{.name = "textshow_block", .type = SHT_NOTE, .bytes = blockBytes(block)};
    // The bytes are in the file, but the header points a million bytes further on, far past the
    // end of a file that holds little more than one block.
    SectionLayout pastTheEnd{.name = "textshow_block", .bytes = blockBytes(block), .offsetShift = 1'000'000};
    // The name has one letter more, so a search that compared only the first 14 characters would
    // wrongly accept it.
    SectionLayout similarName{.name = "textshow_blocks", .bytes = blockBytes(block)};
    SectionLayout theBlock{.name = "textshow_block", .bytes = blockBytes(block)};

    const struct Case {
        const char* name;
        std::filesystem::path path;
        const char* fragment;
    } cases[] = {
        {"an empty file", writeFile("empty", {}), "is not an ELF file"},
        {"a text file", writeFile("notes.txt", {'h', 'e', 'l', 'l', 'o', '\n'}), "is not an ELF file"},
        {"three bytes of an ELF file", writeFile("three", {0x7f, 'E', 'L'}), "is not an ELF file"},
        {"a truncated player", writeFile("truncated", std::vector<uint8_t>(player.begin(), player.begin() + 100)),
         "is a damaged or truncated ELF file"},
        {"an ELF file without the section", kElfWithoutBlock, "is not a textshow player: it has no textshow_block section"},
        {"a section with a similar name",
         writeFile("similar", makeElf(ElfClass::Bits32, ByteOrder::Little, {similarName}).bytes),
         "has no textshow_block section"},
        {"a section one byte short",
         writeFile("short", makeElf(ElfClass::Bits64, ByteOrder::Big, {shortSection}).bytes),
         "its textshow_block section has 38,100 bytes, not 38,101"},
        {"a section without file bytes", writeFile("nobits", makeElf(ElfClass::Bits64, ByteOrder::Little, {noBits}).bytes),
         "SHT_NOBITS"},
        {"a section of another type", writeFile("note", makeElf(ElfClass::Bits32, ByteOrder::Big, {note}).bytes),
         "not SHT_PROGBITS"},
        {"a section past the end of the file",
         writeFile("past-end", makeElf(ElfClass::Bits64, ByteOrder::Little, {pastTheEnd}).bytes),
         "section runs past its end"},
        {"two sections", writeFile("two", makeElf(ElfClass::Bits64, ByteOrder::Little, {theBlock, theBlock}).bytes),
         "more than one textshow_block section"},
        {"a missing file", folder / "missing", "No such file or directory"},
        {"a folder", folder / "a-folder", "is a folder"},
    };

    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The list is taken after the table has written its files, so it holds every case's input,
        // and any later difference comes from the calls under test.
        const std::set<std::string> before = folderContents();
        const std::filesystem::path output = folder / "output";

        author::BlockLocation location;
        std::string error;
        EXPECT_FALSE(author::findBlockSection(test.path, location, error));
        EXPECT_NE(error.find(test.path.string()), std::string::npos) << error;
        EXPECT_NE(error.find(test.fragment), std::string::npos) << error;

        Block read{};
        // The message is cleared between the calls so that each function has to give its own
        // reason, and an earlier text cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(author::readBlockFromExecutable(test.path, read, error));
        EXPECT_NE(error.find(test.fragment), std::string::npos) << error;

        error.clear();
        EXPECT_FALSE(author::writeExecutableWithBlock(test.path, block, output, error));
        EXPECT_NE(error.find(test.path.string()), std::string::npos) << error;
        EXPECT_NE(error.find(test.fragment), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(output));
        EXPECT_EQ(folderContents(), before);
    }
}

// Outputs that cannot be written from a good template.
TEST_F(ExecutableBlockTest, BadOutputsAreRefusedAndLeaveNothingBehind) {
    const ElfImage image = makeElf(ElfClass::Bits64, ByteOrder::Little, sectionsAround(patternedBlock(9)));
    const std::filesystem::path templatePath = writeFile("template.elf", image.bytes);
    writeFile("plain-file", {'x'});

    const struct Case {
        const char* name;
        std::filesystem::path output;
        const char* fragment;
        // This tells the shared check what should stand at the output path afterwards: nothing, or
        // the folder the test put there itself.
        testing_support::LeftAtPath left;
    } cases[] = {
        {"a missing folder", folder / "no" / "such" / "copy.elf", "its folder", testing_support::LeftAtPath::Nothing},
        {"a folder that is a file", folder / "plain-file" / "copy.elf", "is not a folder",
         testing_support::LeftAtPath::Nothing},
        {"an existing folder", folder / "taken", "is a folder", testing_support::LeftAtPath::TheTestsFolder},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        if (test.left == testing_support::LeftAtPath::TheTestsFolder) {
            // The folder has to exist before the contents are listed, or it would count as
            // something the write left behind.
            std::filesystem::create_directory(test.output);
        }
        const std::set<std::string> before = folderContents();
        std::string error;
        EXPECT_FALSE(author::writeExecutableWithBlock(templatePath, patternedBlock(10), test.output, error));
        expectNothingLeftBehind(test.output, error, test.fragment, before, test.left);
    }
    EXPECT_TRUE(readBytes(templatePath) == image.bytes);
}

TEST_F(ExecutableBlockTest, TheTemplateIsNeverTheOutput) {
    const ElfImage image = makeElf(ElfClass::Bits64, ByteOrder::Little, sectionsAround(patternedBlock(11)));
    const std::filesystem::path templatePath = writeFile("template.elf", image.bytes);
    // A hard link is a second name for the same file, and neither name leads to the other, so
    // comparing paths cannot find it out. The symbolic link and the spelling with "." lead back to
    // the template when the path is resolved.
    ASSERT_EQ(link(templatePath.c_str(), (folder / "hard-link").c_str()), 0);
    std::filesystem::create_symlink(templatePath, folder / "symbolic-link");
    const struct stat templateStatus = statusOf(templatePath);

    const struct Case {
        const char* name;
        std::filesystem::path output;
    } cases[] = {
        {"the same path", templatePath},
        {"another spelling", folder / "." / "template.elf"},
        {"a hard link", folder / "hard-link"},
        {"a symbolic link", folder / "symbolic-link"},
    };
    const std::set<std::string> before = folderContents();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::string error;
        // The new block differs from the template's in every byte, so a write through any of these
        // names would show in the comparison of the bytes below.
        EXPECT_FALSE(author::writeExecutableWithBlock(templatePath, patternedBlock(12), test.output, error));
        EXPECT_NE(error.find("is the template itself"), std::string::npos) << error;
        EXPECT_NE(error.find(test.output.string()), std::string::npos) << error;
        EXPECT_EQ(folderContents(), before);
        EXPECT_TRUE(readBytes(templatePath) == image.bytes);
        const struct stat after = statusOf(templatePath);
        EXPECT_EQ(after.st_mtim.tv_sec, templateStatus.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, templateStatus.st_mtim.tv_nsec);
    }
}

// ---------------------------------------------------------------------------

TEST_F(ExecutableBlockTest, ABlockSourceIsARawBlockOrAPlayer) {
    const Block raw = patternedBlock(13);
    // A raw block is taken as one even when it happens to start like an
    // ELF file: its size alone decides.
    Block elfLooking = patternedBlock(14);
    // These four bytes are the ELF magic number. The block keeps its size of 38,101 bytes, and
    // that must decide before the contents are looked at.
    elfLooking[0] = 0x7f;
    elfLooking[1] = 'E';
    elfLooking[2] = 'L';
    elfLooking[3] = 'F';
    const Block carried = patternedBlock(15);

    const struct Case {
        const char* name;
        std::filesystem::path path;
        Block expected;
    } cases[] = {
        {"a raw block", writeFile("raw.bin", blockBytes(raw)), raw},
        {"a raw block starting like ELF", writeFile("elf-looking.bin", blockBytes(elfLooking)), elfLooking},
        {"the player", kPlayer, linkedBlock()},
        {"a 32-bit big-endian executable",
         writeFile("made.elf", makeElf(ElfClass::Bits32, ByteOrder::Big, sectionsAround(carried)).bytes), carried},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Block read{};
        std::string error;
        ASSERT_TRUE(author::readBlockSource(test.path, read, error)) << error;
        EXPECT_EQ(read, test.expected);
    }
}

TEST_F(ExecutableBlockTest, ABadBlockSourceIsRefusedWithAReason) {
    // The two sizes lie one byte on either side of the right one, 38,100 and 38,102, so neither
    // may pass as a raw block. The letter 'a' makes sure that they do not start like an executable
    // either.
    std::vector<uint8_t> oneShort(core::kBlockSize - 1, 'a');
    std::vector<uint8_t> oneLong(core::kBlockSize + 1, 'a');
    const std::vector<uint8_t> player = readBytes(kPlayer);
    ASSERT_GT(player.size(), 100U);
    std::filesystem::create_directory(folder / "a-folder");
    const struct Case {
        const char* name;
        std::filesystem::path path;
        // Every fragment must appear in the one message. A file of an unknown kind gets both
        // halves, why it is no raw block and why it is no player, while a file that is plainly ELF
        // gets the reason its section could not be used.
        std::vector<const char*> fragments;
    } cases[] = {
        {"an empty file", writeFile("empty", {}),
         {"is neither a presentation block", "it has 0 bytes", "nor a textshow player (it is not an ELF file"}},
        {"one byte", writeFile("one", {'a'}), {"it has 1 byte)", "nor a textshow player (it is not an ELF file"}},
        {"one byte short", writeFile("short.bin", oneShort), {"exactly 38,101 bytes; it has 38,100 bytes"}},
        {"one byte long", writeFile("long.bin", oneLong),
         {"it has 38,102 bytes", "(it is not an ELF file, a DOS executable or a web page's module)"}},
        {"an ELF file without the section", kElfWithoutBlock, {"has no textshow_block section"}},
        {"a truncated ELF file",
         writeFile("truncated", std::vector<uint8_t>(player.begin(), player.begin() + 100)),
         {"is a damaged or truncated ELF file"}},
        {"a missing file", folder / "missing", {"cannot read", "No such file or directory"}},
        {"a folder", folder / "a-folder", {"is a folder"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Block read{};
        std::string error;
        EXPECT_FALSE(author::readBlockSource(test.path, read, error));
        EXPECT_NE(error.find(test.path.string()), std::string::npos) << error;
        for (const char* fragment : test.fragments) {
            EXPECT_NE(error.find(fragment), std::string::npos) << fragment << " in: " << error;
        }
    }
}

}  // namespace

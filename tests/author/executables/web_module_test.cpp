// The presentation block in a web page's WebAssembly module, and
// textshow-author's web command.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "author/executables/block_source.h"
#include "author/executables/web_module.h"
#include "core/block/block.h"
#include "support/file_contents.h"
#include "support/run_command.h"
#include "support/page_template.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The WebAssembly preamble: a zero byte and "asm", then the version, 1, as four little-endian
// bytes.
const Bytes kHeader = {0x00, 'a', 's', 'm', 0x01, 0x00, 0x00, 0x00};

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// A section of `id` holding `contents`, its size as a LEB128 number.
Bytes section(uint8_t id, const Bytes& contents) {
    Bytes out = {id};
    uint32_t size = static_cast<uint32_t>(contents.size());
    // The loop tests at its end so that empty contents still get one size byte, 0x00.
    do {
        // Seven bits go out at a time, lowest first, with the top bit set while more follow. For
        // 38,116, the size of a whole block's section, the bytes are 0xE4, 0xA9, 0x02: 100 + 41 *
        // 128 + 2 * 16,384.
        out.push_back(static_cast<uint8_t>((size & 0x7F) | (size > 0x7F ? 0x80 : 0)));
        size >>= 7;
    } while (size != 0);
    return concat({out, contents});
}

Bytes customSection(const std::string& name, const Bytes& payload) {
    // The name's length is written as a single byte, which is valid LEB128 only up to 127; the
    // names used here have 4 and 14 letters.
    Bytes contents = {static_cast<uint8_t>(name.size())};
    contents.insert(contents.end(), name.begin(), name.end());
    return section(0, concat({contents, payload}));
}

// A type section (one function type, no parameters or results) and a
// custom section of names: what any module has around the block's section.
const Bytes kTypeSection = section(1, {0x01, 0x60, 0x00, 0x00});
// This is a custom section with id 0, just as the block's is, so the block's has to be found by
// its name and not by its id.
const Bytes kNameSection = customSection("name", {0x00, 0x01, 0x00});
// Globals of one file are initialized in the order they are defined, so this must stay below the
// header and the sections it joins.
const Bytes kModule = concat({kHeader, kTypeSection, kNameSection});

common::BlockBytes blockOf(uint8_t fill) {
    common::BlockBytes block{};
    block.fill(fill);
    block[0] = 0x4D;  // a first byte unlike the fill, to see the block is read from its start
    return block;
}

// A failure is recorded but does not stop the test, since a function returning a value cannot use
// ASSERT; the caller then gets whatever was written to the result.
Bytes withBlock(const Bytes& module, const common::BlockBytes& block) {
    Bytes out;
    std::string error;
    EXPECT_TRUE(author::wasmModuleWithBlock(module, block, out, error)) << error;
    return out;
}

TEST(WebModule, TheBlockSectionIsAddedReplacedAndReadBack) {
    const common::BlockBytes first = blockOf(0x11);
    const common::BlockBytes second = blockOf(0x22);
    const Bytes once = withBlock(kModule, first);
    // The input already has a block section, so this call must replace it; adding a second would
    // make the module one that findWasmBlock refuses.
    const Bytes twice = withBlock(once, second);

    // The module's own sections are kept as they were, in their order.
    EXPECT_TRUE(std::equal(kModule.begin(), kModule.end(), once.begin()));
    // Equal sizes show that the old section is gone, as both blocks have the same length.
    EXPECT_EQ(twice.size(), once.size());
    // The pairs hold pointers, so the modules and blocks are not copied into the list.
    for (const auto& [module, block] : {std::pair{&once, &first}, std::pair{&twice, &second}}) {
        std::span<const uint8_t> found;
        std::string error;
        ASSERT_TRUE(author::findWasmBlock(*module, found, error)) << error;
        // The four-iterator form also compares lengths, so a span that is too short or too long
        // fails as well.
        EXPECT_TRUE(std::equal(found.begin(), found.end(), block->begin(), block->end()));
    }
}

TEST(WebModule, ADamagedOrForeignModuleIsRefusedWithAReason) {
    const Bytes block(core::kBlockSize, 0x33);
    const Bytes blockSection = customSection(author::kWasmBlockSectionName, block);
    // Sections are counted from 0 in the messages, so damage after the type section is reported as
    // section 1. The size 0x10 promises 16 bytes where one follows; 0x80 says another size byte
    // follows where there is none; and a 32-bit LEB128 number has at most five bytes, so six are
    // refused. The name case gives a length of 5 with only two letters left. The short block is
    // one byte under 38,101.
    const struct Case {
        const char* name;
        Bytes module;
        const char* fragment;
    } cases[] = {
        {"not a module", Bytes{'M', 'Z', 0, 0, 0, 0, 0, 0}, "not a WebAssembly module"},
        {"another version", Bytes{0x00, 'a', 's', 'm', 0x02, 0x00, 0x00, 0x00}, "not a WebAssembly module"},
        {"cut short in the header", Bytes{0x00, 'a', 's', 'm'}, "not a WebAssembly module"},
        {"a section past the end", concat({kHeader, Bytes{0x01, 0x10, 0x01}}), "section 0 runs past its end"},
        {"a size cut short", concat({kHeader, kTypeSection, Bytes{0x01, 0x80}}), "section 1 runs past its end"},
        {"a size of six bytes", concat({kHeader, Bytes{0x01, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}}),
         "section 0 runs past its end"},
        {"an unknown section", concat({kHeader, section(13, {0x00})}), "unknown id 13"},
        {"a name past its section", concat({kHeader, section(0, {0x05, 'a', 'b'})}),
         "name runs past the section"},
        {"no block", kModule, "carries no presentation"},
        {"two blocks", concat({kModule, blockSection, blockSection}), "2 \"textshow.block\" sections"},
        {"a block too short",
         concat({kModule, customSection(author::kWasmBlockSectionName, Bytes(core::kBlockSize - 1, 0))}),
         "is 38100 bytes; a presentation block is 38101 bytes, or more with an extension"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::span<const uint8_t> found;
        std::string error;
        EXPECT_FALSE(author::findWasmBlock(test.module, found, error));
        EXPECT_NE(error.find(test.fragment), std::string::npos) << error;
    }
    // Writing a block refuses the same damage rather than copying it on.
    Bytes out;
    std::string error;
    // The section claims 16 bytes and has none. The result must stay empty, so a caller never
    // finds half a module in it.
    EXPECT_FALSE(author::wasmModuleWithBlock(concat({kHeader, Bytes{0x01, 0x10}}), blockOf(0), out, error));
    EXPECT_TRUE(out.empty());
}

class WebCommandTest : public testing_support::TempFolderTest {
protected:
    WebCommandTest() : TempFolderTest("textshow-web-") {}

    void SetUp() override {
        TempFolderTest::SetUp();
        testing_support::writeStandInPageTemplate(folder, kModule);
        const common::BlockBytes block = blockOf(0x44);
        // The block is saved as bare bytes, the plainest source the web command takes; the tests
        // below pass this file to it.
        write(folder / "block.bin", Bytes(block.begin(), block.end()));
    }

    static void write(const fs::path& path, const Bytes& bytes) { testing_support::writeBytes(path, bytes); }

    // The subcommand is already included, so callers give only what comes after it.
    testing_support::CommandResult web(const std::string& arguments) const {
        return testing_support::runCommand(std::string(TEXTSHOW_AUTHOR_EXECUTABLE) + " web " + arguments);
    }
};

TEST_F(WebCommandTest, WritesThePageWithTheBlockAndReadsItBack) {
    const std::string page = (folder / "page").string();
    const testing_support::CommandResult result =
        web((folder / "block.bin").string() + " -o " + page + " --template " + (folder / "template").string());
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(testing_support::readBytes(folder / "page" / "index.html"), (Bytes{'<', 'p', '>'}));
    EXPECT_EQ(testing_support::readBytes(folder / "page" / "textshow.js"), (Bytes{'/', '/'}));
    // The expected module is built by calling the library directly on the template's module, so
    // the command must add the block and change nothing else.
    EXPECT_EQ(testing_support::readBytes(folder / "page" / "textshow.wasm"), withBlock(kModule, blockOf(0x44)));

    // The page's folder and its module are presentations to the other
    // commands too.
    for (const fs::path& source : {folder / "page", folder / "page" / "textshow.wasm"}) {
        SCOPED_TRACE(source.string());
        common::BlockBytes read{};
        std::string error;
        // A folder and a module file go through the same call, which has to work out for itself
        // which of the two it was given.
        ASSERT_TRUE(author::readBlockSource(source.string(), read, error)) << error;
        EXPECT_EQ(read, blockOf(0x44));
    }
    // Another page made from this one carries the same presentation.
    const testing_support::CommandResult again =
        web(page + " -o " + (folder / "again").string() + " --template " + (folder / "template").string());
    ASSERT_EQ(again.exitCode, 0) << again.output;
    // The block is taken out of the first page's module and put into the template's, which has
    // none, so the two modules must match byte for byte.
    EXPECT_EQ(testing_support::readBytes(folder / "again" / "textshow.wasm"),
              testing_support::readBytes(folder / "page" / "textshow.wasm"));
}

TEST_F(WebCommandTest, RefusesWhatItCannotMakeAPageOf) {
    fs::create_directories(folder / "no-template");
    fs::create_directories(folder / "not-a-module");
    // The page and script exist, though empty, so that the template is not refused for missing
    // files before its module is looked at.
    write(folder / "not-a-module" / "index.html", {});
    write(folder / "not-a-module" / "textshow.js", {});
    write(folder / "not-a-module" / "textshow.wasm", Bytes{'M', 'Z'});
    // The PNG signature and the first four bytes of a chunk, with no picture after them: the
    // source must be named as an image without being decodable as one.
    write(folder / "picture.png", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0x0D});
    const std::string block = (folder / "block.bin").string();
    const std::string page = (folder / "page").string();
    // Exit code 2 goes with arguments that cannot be right, such as no output or the template's
    // own folder as output; 3 goes with files that cannot be used. The picture case gives no
    // template, and the message must still be about the source.
    const struct Case {
        const char* name;
        std::string arguments;
        int exitCode;
        const char* fragment;
    } cases[] = {
        {"no output", block, 2, "-o is required"},
        {"a template without the files", block + " -o " + page + " --template " + (folder / "no-template").string(),
         3, "index.html"},
        {"a template whose module is not one",
         block + " -o " + page + " --template " + (folder / "not-a-module").string(), 3,
         "is not a WebAssembly module"},
        {"a source that is neither a presentation nor a screen", (folder / "picture.png").string() + " -o " + page, 3,
         "is a PNG image, not a screen"},
        {"the template as output",
         block + " -o " + (folder / "template").string() + " --template " + (folder / "template").string(), 2,
         "is the template's folder"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const testing_support::CommandResult result = web(test.arguments);
        EXPECT_EQ(result.exitCode, test.exitCode) << result.output;
        EXPECT_NE(result.output.find(test.fragment), std::string::npos) << result.output;
        // The cases share one folder, so a page left by one would also fail the cases after it;
        // the first to fail is the one to look at.
        EXPECT_FALSE(fs::exists(folder / "page"));
    }
    // The template is left as it was.
    EXPECT_EQ(testing_support::readBytes(folder / "template" / "textshow.wasm"), kModule);
}

}  // namespace

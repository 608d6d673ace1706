// A web page's module carrying an extended block (the block and its tall
// screen's extension) in its block section, and the web command's pages and
// gallery of tall art.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "author/executables/block_source.h"
#include "author/executables/web_module.h"
#include "support/file_contents.h"
#include "support/png_pixels.h"
#include "support/run_command.h"
#include "support/tall_screens.h"
#include "support/page_template.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testing_support::readBytes;

// An extended block's file or section is this many bytes, then 16, then 160 for each row of the
// extension; the 59 rows used below make 38,101 + 16 + 9,440 = 47,557.
constexpr std::size_t kBlockSize = 38'101;
// A module's header and nothing else: every page's module has more, but the
// block's section is all that matters here.
const Bytes kModule = {0x00, 'a', 's', 'm', 0x01, 0x00, 0x00, 0x00};

// Each byte holds the same value, so a block can be compared whole with a second call's result,
// and two fills tell which block a module carries.
common::BlockBytes blockOf(uint8_t fill) {
    common::BlockBytes block{};
    block.fill(fill);
    return block;
}

// The payload of the module's one block section.
Bytes sectionPayload(const Bytes& module) {
    std::span<const uint8_t> block;
    std::span<const uint8_t> extension;
    std::string error;
    // An ASSERT macro returns without a value and so cannot stand in a function returning Bytes;
    // after a failure the test goes on with whatever the spans hold.
    EXPECT_TRUE(author::findWasmBlock(module, block, extension, error)) << error;
    // Spans own nothing, and callers pass a module that is a temporary gone at the end of their
    // statement, so the bytes are copied out before returning.
    Bytes payload(block.begin(), block.end());
    payload.insert(payload.end(), extension.begin(), extension.end());
    return payload;
}

TEST(WebModuleExtension, TheSectionHoldsTheBlockThenItsExtension) {
    const Bytes tall = testing_support::tallScreenExtension(140, 11);
    Bytes module;
    std::string error;
    ASSERT_TRUE(author::wasmModuleWithBlock(kModule, blockOf(0x31), tall, module, error)) << error;
    std::span<const uint8_t> block;
    std::span<const uint8_t> extension;
    ASSERT_TRUE(author::findWasmBlock(module, block, extension, error)) << error;
    EXPECT_TRUE(std::ranges::equal(block, blockOf(0x31)));
    EXPECT_TRUE(std::ranges::equal(extension, tall));
    // Replaced by a standard block, the section holds just the block.
    Bytes standard;
    // The input is the module that already has the extended block, so this checks replacing a
    // longer section by a shorter one, not adding to a bare module.
    ASSERT_TRUE(author::wasmModuleWithBlock(module, blockOf(0x32), standard, error)) << error;
    ASSERT_TRUE(author::findWasmBlock(standard, block, extension, error)) << error;
    EXPECT_TRUE(std::ranges::equal(block, blockOf(0x32)));
    // The span still pointed at the first module's extension before the call, so its being empty
    // shows that reading a standard block resets it.
    EXPECT_TRUE(extension.empty());
    // The modules differ by exactly the extension because the section's size takes equally many
    // LEB128 bytes in both: 38,101 plus 15 for the name's length and letters is 38,116, which
    // needs three, and three reach to 2,097,151.
    EXPECT_EQ(standard.size() + tall.size(), module.size());
}

TEST(WebModuleExtension, ASectionWhoseExtensionLiesIsRefused) {
    const Bytes tall = testing_support::tallScreenExtension(30);
    Bytes unknownVersion = tall;
    // Byte 4 is in the version field, and changing it alone leaves the signature and the length
    // right, so only the version can be refused.
    unknownVersion[4] = 7;
    Bytes rowsPastTheData = tall;
    // The extension is built with 30 rows; claiming 31 makes the length its fields call for 160
    // bytes more than it has.
    rowsPastTheData[12] = 31;
    // Each case breaks one thing, so each reaches a different check. Cutting 160 bytes takes off
    // one row and leaves the header whole, and the 20 filler bytes are more than the 16 before the
    // rows, so the signature is what fails there.
    const struct Case {
        const char* name;
        Bytes extension;
        const char* fragment;
    } cases[] = {
        {"an unknown version", unknownVersion, "of a version this program does not know"},
        {"rows past the data", rowsPastTheData, "length is not that of its fields and cells"},
        {"cut short", Bytes(tall.begin(), tall.end() - 160), "ends before its header or its length says"},
        {"bytes that are no extension", Bytes(20, 0x20), "do not start with the extension's signature"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Bytes module;
        std::string error;
        // Writing succeeds even with a bad extension: the bytes go in as given, and it is reading
        // that checks them.
        ASSERT_TRUE(author::wasmModuleWithBlock(kModule, blockOf(0x31), test.extension, module, error)) << error;
        std::span<const uint8_t> block;
        // This overload hands back no extension, yet it must still refuse a section whose
        // extension is wrong.
        EXPECT_FALSE(author::findWasmBlock(module, block, error));
        // The message has a part common to every case and then the extension's own reason, so both
        // are looked for.
        EXPECT_NE(error.find("those after the block are no extension: "), std::string::npos) << error;
        EXPECT_NE(error.find(test.fragment), std::string::npos) << error;
    }
}

class TallArtWebCommand : public testing_support::TempFolderTest {
protected:
    TallArtWebCommand() : TempFolderTest("textshow-tall-web-") {}

    void SetUp() override {
        // The base class goes first, since the template is written into its folder.
        TempFolderTest::SetUp();
        testing_support::writeStandInPageTemplate(folder, kModule);
    }

    static void write(const fs::path& path, const Bytes& bytes) { testing_support::writeBytes(path, bytes); }

    // The method shares its name with the namespace. In this fixture's tests a plain call finds
    // the method, while author:: would still mean the namespace, because lookup before :: passes
    // over functions.
    testing_support::CommandResult author(const std::string& arguments) const {
        return testing_support::runCommand(std::string(TEXTSHOW_AUTHOR_EXECUTABLE) + " " + arguments);
    }
    // The leading space lets this be appended straight after another argument.
    std::string templateOption() const { return " --template " + (folder / "template").string(); }
};

TEST_F(TallArtWebCommand, ThePageCarriesEveryRowAndItsPosterTheFirst25) {
    const std::string art = (fs::path(TEXTSHOW_ART_FIXTURES_DIR) / "bs-alove.bin").string();
    const auto page = author("web --screen " + art + " -o " + (folder / "tall").string() + templateOption());
    ASSERT_EQ(page.exitCode, 0) << page.output;
    // The block written by the build command is the reference for the page: two separate commands
    // must give the same bytes for the same art.
    ASSERT_EQ(author("build --screen " + art + " --block-out " + (folder / "tall.block").string()).exitCode, 0);
    EXPECT_EQ(sectionPayload(readBytes(folder / "tall" / "textshow.wasm")), readBytes(folder / "tall.block"));
    EXPECT_EQ(readBytes(folder / "tall.block").size(), kBlockSize + 16 + 59 * 160);
    const auto info = author("info " + (folder / "tall").string());
    // The spaces after the label are part of the match, so a change to the info command's column
    // widths fails here too.
    EXPECT_NE(info.output.find("tall screen:    59 rows"), std::string::npos) << info.output;
    // The poster is the piece as a viewer opens it: the same as of its
    // first 25 rows alone.
    ASSERT_EQ(
        author("web --screen " + art + " --rows 1-25 -o " + (folder / "top").string() + templateOption()).exitCode, 0);
    // Twenty-five rows fit the standard block, so the section has no extension at all.
    EXPECT_EQ(sectionPayload(readBytes(folder / "top" / "textshow.wasm")).size(), kBlockSize);
    // Decoded pixels are compared, not the files' bytes.
    EXPECT_TRUE(testing_support::pngPixels(folder / "tall" / "poster.png") ==
                testing_support::pngPixels(folder / "top" / "poster.png"));
}

TEST_F(TallArtWebCommand, TheGalleryCaptionSaysTheRowsOfTallArt) {
    const fs::path art = TEXTSHOW_ART_FIXTURES_DIR;
    const auto gallery =
        author("web --gallery " + (art / "bs-alove.bin").string() + " " + (art / "endoom.bin").string() + " -o " +
               (folder / "gallery").string() + templateOption());
    ASSERT_EQ(gallery.exitCode, 0) << gallery.output;
    const Bytes index = readBytes(folder / "gallery" / "index.html");
    const std::string html(index.begin(), index.end());
    // The art is given in this order, and the slices below rely on the index keeping it: were the
    // second name first, the subtraction would wrap round and the slice would run to the end of
    // the page.
    const std::size_t tall = html.find("bs-alove.html");
    const std::size_t standard = html.find("endoom.html");
    // Both names must be found before slicing, as substr throws when started at npos.
    ASSERT_NE(tall, std::string::npos);
    ASSERT_NE(standard, std::string::npos);
    EXPECT_NE(html.substr(tall, standard - tall).find("59 rows &middot;"), std::string::npos) << html;
    // From the standard piece's name to the end no row count may appear, so only tall art gets
    // one.
    EXPECT_EQ(html.substr(standard).find(" rows &middot;"), std::string::npos) << html;
    // Each page's block file holds its extended block.
    EXPECT_EQ(readBytes(folder / "gallery" / "bs-alove.block").size(), kBlockSize + 16 + 59 * 160);
    EXPECT_EQ(readBytes(folder / "gallery" / "endoom.block").size(), kBlockSize);
    // A gallery given an extended block that lies says so.
    Bytes lying = readBytes(folder / "gallery" / "bs-alove.block");
    // The extension starts right after the block, so this is its byte 4, the version, at offset
    // 38,105 of the file.
    lying[kBlockSize + 4] = 3;
    write(folder / "lying.block", lying);
    const auto refused = author("web --gallery " + (folder / "lying.block").string() + " -o " +
                                (folder / "refused").string() + templateOption());
    EXPECT_EQ(refused.exitCode, 3) << refused.output;
    EXPECT_NE(refused.output.find("is an extended block whose extension does not read: the extension is of a version"),
              std::string::npos)
        << refused.output;
    // The refusal has to come before the output folder is made, so a failed run leaves nothing
    // behind.
    EXPECT_FALSE(fs::exists(folder / "refused"));
}

}  // namespace

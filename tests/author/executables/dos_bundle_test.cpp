// A DOS copy's names: DOS runs only 8.3 names, so a copy whose name DOS
// would cut or refuse is refused before anything is written; and the batch
// file names the driver and the copy as DOS reads them.

#include "author/executables/dos_bundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

// The table sits on the edges of the rule: eight characters before the dot pass ("12345678.EXE")
// and nine fail. Lower case passes although the extension is given as "EXE", so case is ignored. A
// missing name, a missing or different extension, a second dot, a space, a plus sign or a letter
// outside ASCII is refused.
TEST(DosShortNames, AreEightCharactersAtMostThenTheExtension) {
    const struct {
        const char* name;
        bool shortName;
    } cases[] = {
        {"ALOVE.EXE", true},     {"alove.exe", true},     {"A.EXE", true},
        {"12345678.EXE", true},  {"CL!-AL02.EXE", true},  {"123456789.EXE", false},
        {"ALOVE", false},        {"ALOVE.COM", false},    {".EXE", false},
        {"A LOVE.EXE", false},   {"A+LOVE.EXE", false},   {"ALOVE.EXE.EXE", false},
        {"ALÖVE.EXE", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(author::isDosShortName(c.name, "EXE"), c.shortName) << c.name;
    }
}

TEST(DosBatchFile, LoadsTheDriverThenRunsTheCopyInDosLines) {
    const std::string text = author::dosBatchText("alove.exe");
    // Searching backwards from position 0 can only match at 0, so this asks whether the text
    // starts with the line.
    EXPECT_EQ(text.rfind("@echo off\r\n", 0), 0u) << text;
    // The leading line end proves that TEXTFM.COM starts a line of its own. The copy was given as
    // "alove.exe", so the upper case here shows that the batch file converts the name.
    const std::string tail = "\r\nTEXTFM.COM\r\nALOVE.EXE\r\n";
    // Without this check a text shorter than the tail would make the unsigned subtraction below
    // wrap round, and substr would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
}

#ifdef TEXTSHOW_DOS_PLAYER
class DosCopyNames : public testing_support::TempFolderTest {
protected:
    DosCopyNames() : TempFolderTest("dos_copy_names.") {}
    std::string path(const std::string& name) const { return (folder / name).string(); }
};

// Each case breaks one rule: a ten-character stem, a name without an extension, a ZIP asked for
// beside a raw block, and a ZIP asked for without the DOS target.
TEST_F(DosCopyNames, ANameDosCannotRunOrAZipWithoutACopyIsRefusedWithNothingWritten) {
    const std::string build = std::string(TEXTSHOW_AUTHOR_EXECUTABLE) + " build --screen " +
                              TEXTSHOW_ART_FIXTURES_DIR + "/endoom.bin ";
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"--target dos -o " + path("alove-show.exe"), "\"alove-show.exe\" is not a name DOS can run"},
        {"--target dos -o " + path("ALOVE"), "\"ALOVE\" is not a name DOS can run"},
        {"--target dos --block-out " + path("b.blk") + " --zip " + path("a.zip"), "--zip holds a DOS copy"},
        {"-o " + path("alove") + " --zip " + path("a.zip"), "it takes --target dos"},
    };
    for (const auto& c : cases) {
        const auto result = testing_support::runCommand(build + c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.arguments << "\n" << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        // The folder is looked at after every case, so a file written before the refusal fails the
        // case that wrote it.
        EXPECT_TRUE(folderContents().empty()) << c.arguments;
    }
}

TEST_F(DosCopyNames, TheDriverAndBatchFileGoBesideTheCopyInItsCase) {
    const auto result = testing_support::runCommand(std::string(TEXTSHOW_AUTHOR_EXECUTABLE) + " build --screen " +
                                                    TEXTSHOW_ART_FIXTURES_DIR + "/endoom.bin --target dos -o " +
                                                    path("show.exe"));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // The whole set is compared, so a leftover temporary file would fail too. The batch file
    // follows the lower case of show.exe, while the driver keeps its upper-case name.
    EXPECT_EQ(folderContents(), (std::set<std::string>{"show.exe", "show.bat", "TEXTFM.COM"}));
    EXPECT_NE(result.output.find("textshow-author: wrote " + path("show.exe") + " ("), std::string::npos)
        << result.output;
}
#endif

}  // namespace

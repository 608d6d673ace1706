// A folder of outputs is all old or all new: staged beside its destination,
// put in place whole, and gone without a trace when it is not committed.
// And the commands that write folders: a page over an earlier page, never
// over a person's files; a failed gallery leaves nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "common/staged_folder.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class StagedFolders : public testing_support::TempFolderTest {
protected:
    StagedFolders() : TempFolderTest("textshow-staged-") {}
    fs::path at(const std::string& name) const { return folder / name; }
    static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
    static std::string read(const fs::path& path) {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    static std::set<std::string> namesIn(const fs::path& path) {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
};

TEST_F(StagedFolders, AFolderIsPutInPlaceWholeOrNotAtAll) {
    const struct Case {
        const char* name;
        bool earlier;  // a folder with a file "old" is there before
        bool committed;
        std::set<std::string> after;  // what the destination holds; empty: nothing there
    } cases[] = {
        {"a new folder, committed", false, true, {"new"}},
        {"a new folder, not committed", false, false, {}},
        {"over an earlier one, committed", true, true, {"new"}},
        {"over an earlier one, not committed", true, false, {"old"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const fs::path destination = at("out");
        fs::remove_all(destination);
        if (test.earlier) {
            fs::create_directories(destination);
            write(destination / "old", "old");
        }
        {
            common::StagedFolder staged;
            std::string error;
            ASSERT_TRUE(staged.open(destination.string(), error)) << error;
            write(staged.path() / "new", "new");
            EXPECT_EQ(fs::exists(destination), test.earlier) << "the destination is untouched until the commit";
            if (test.committed) {
                ASSERT_TRUE(staged.commit(error)) << error;
            }
        }
        if (test.after.empty()) {
            EXPECT_FALSE(fs::exists(destination));
        } else {
            EXPECT_EQ(namesIn(destination), test.after);
        }
        // No staging folder, and no old folder, is left beside it.
        EXPECT_EQ(namesIn(folder), test.after.empty() ? std::set<std::string>{} : std::set<std::string>{"out"});
    }
}

TEST_F(StagedFolders, OnlyAFolderOrNothingIsADestination) {
    write(at("file"), "a file");
    common::StagedFolder staged;
    std::string error;
    EXPECT_FALSE(staged.open(at("file").string(), error));
    EXPECT_NE(error.find("it is not a folder"), std::string::npos) << error;
    EXPECT_FALSE(staged.open(at("missing/out").string(), error));
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
    EXPECT_EQ(read(at("file")), "a file");
}

TEST_F(StagedFolders, APageReplacesAnEarlierPageButNotAPersonsFiles) {
    const std::string author = TEXTSHOW_AUTHOR_EXECUTABLE;
    const std::string art = TEXTSHOW_ART_FIXTURES_DIR "/endoom.bin";
    // An earlier page, with a file of its own time: the new page replaces
    // it whole.
    ASSERT_EQ(testing_support::runCommand(author + " web " + art + " -o " + at("page").string()).exitCode, 0);
    write(at("page") / "stale.txt", "from before");
    const testing_support::CommandResult again =
        testing_support::runCommand(author + " web " + art + " --open fold -o " + at("page").string());
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_FALSE(fs::exists(at("page") / "stale.txt"));
    EXPECT_TRUE(fs::exists(at("page") / "textshow.wasm"));

    // A folder of someone's files is not a page's: refused, left alone.
    fs::create_directories(at("mine"));
    write(at("mine") / "letter.txt", "mine");
    const testing_support::CommandResult refused =
        testing_support::runCommand(author + " web " + art + " -o " + at("mine").string());
    EXPECT_EQ(refused.exitCode, 2) << refused.output;
    EXPECT_NE(refused.output.find("holds files that are not a page's"), std::string::npos) << refused.output;
    EXPECT_EQ(namesIn(at("mine")), std::set<std::string>{"letter.txt"});

    // A strict gallery that fails on one of its inputs leaves no folder
    // behind.
    write(at("picture.png"), "\x89PNG\r\n\x1A\n and so on");
    const testing_support::CommandResult failed = testing_support::runCommand(
        author + " web --gallery --strict -o " + at("gallery").string() + " " + art + " " + at("picture.png").string());
    EXPECT_NE(failed.exitCode, 0);
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"mine", "page", "picture.png"}));
}

}  // namespace

#pragma once

// A fresh, empty folder for each test of a file writer, removed when the
// test ends, and the checks that a failed write left nothing behind in it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>

namespace testing_support {

// What a failed write may leave at its destination.
enum class LeftAtPath {
    Nothing,
    // The folder the test made there to make the write fail.
    TheTestsFolder,
};

class TempFolderTest : public ::testing::Test {
protected:
    // The folder is named `prefix`, the test's name and the process id; the
    // process id keeps apart test runs that share a temporary folder.
    explicit TempFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::path(::testing::TempDir()) /
                 (prefix_ + info->name() + "." + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The names of the folder's entries.
    std::set<std::string> folderContents() const {
        std::set<std::string> names;
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // After a failed write to `path`: `error` names the path and contains
    // `errorFragment`, the folder holds what it held `before` the write, and
    // `path` holds what `left` says. A folder the test made at `path` is
    // removed, ready for the next case.
    void expectNothingLeftBehind(const std::filesystem::path& path, const std::string& error,
                                 const char* errorFragment, const std::set<std::string>& before,
                                 LeftAtPath left) {
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        EXPECT_NE(error.find(errorFragment), std::string::npos) << error;
        EXPECT_EQ(folderContents(), before);
        if (left == LeftAtPath::TheTestsFolder) {
            EXPECT_TRUE(std::filesystem::is_directory(path));
            std::filesystem::remove(path);
        } else {
            EXPECT_FALSE(std::filesystem::exists(path));
        }
    }

    std::filesystem::path folder;

private:
    std::string prefix_;
};

}  // namespace testing_support

// Instrument banks for MIDI conversion: IBK files and folders of SBI files
// give their records in CMF order, program by program; broken banks are
// refused with the reason.

#include "author/songs/opl_bank.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A record no two programs share: program p's byte i is p * 16 + i.
author::OplRecord recordFor(std::size_t program) {
    author::OplRecord record{};
    for (std::size_t i = 0; i < record.size(); ++i) {
        record[i] = static_cast<uint8_t>(program * 16 + i);
    }
    return record;
}

// The same as the bank gives it: bytes 11-15 of a record are padding.
author::OplRecord withoutPadding(author::OplRecord record) {
    for (std::size_t i = 11; i < record.size(); ++i) {
        record[i] = 0;
    }
    return record;
}

class OplBankFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("textshow-bank-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                   std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string write(const std::string& name, const std::string& bytes) const {
        const fs::path path = folder_ / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    fs::path folder_;
};

std::string ibkBank(std::size_t programs) {
    std::string bytes = "IBK\x1A";
    for (std::size_t program = 0; program < programs; ++program) {
        const author::OplRecord record = recordFor(program);
        bytes.append(record.begin(), record.end());
    }
    return bytes + std::string(128 * 9, '\0');  // the names that follow the records
}

std::string sbiInstrument(std::size_t program) {
    const author::OplRecord record = recordFor(program);
    return "SBI\x1A" + std::string(32, 'n') + std::string(record.begin(), record.end());
}

TEST_F(OplBankFiles, AnIbkGivesItsRecordsInProgramOrder) {
    author::OplBank bank;
    std::string error;
    ASSERT_TRUE(author::readOplBank(write("bank.ibk", ibkBank(128)), bank, error)) << error;
    for (std::size_t program : {0u, 1u, 77u, 127u}) {
        EXPECT_EQ(bank.melodic[program].record, withoutPadding(recordFor(program))) << program;
        EXPECT_FALSE(bank.melodic[program].fixedPitch);
    }
}

TEST_F(OplBankFiles, AFolderOfSbiFilesGivesProgramsInNameOrder) {
    // Written out of order: the names decide the programs.
    write("sbi/02-bell.sbi", sbiInstrument(2));
    write("sbi/00-piano.sbi", sbiInstrument(0));
    write("sbi/01-organ.SBI", sbiInstrument(1));
    write("sbi/readme.txt", "not an instrument");
    author::OplBank bank;
    std::string error;
    ASSERT_TRUE(author::readOplBank((folder_ / "sbi").string(), bank, error)) << error;
    for (std::size_t program = 0; program < 3; ++program) {
        EXPECT_EQ(bank.melodic[program].record, withoutPadding(recordFor(program))) << program;
    }
}

std::span<const uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The bytes of a file read as the file does, the errors naming it as given.
TEST(OplBankData, BankAndInstrumentBytesReadAsTheirFilesDo) {
    const std::string ibk = ibkBank(128);
    author::OplBank bank;
    std::string error;
    ASSERT_TRUE(author::readOplBankData(bytesOf(ibk), "bank.ibk", bank, error)) << error;
    EXPECT_EQ(bank.melodic[77].record, withoutPadding(recordFor(77)));
    // An IBK holds no drums: they stay the built-in bank's.
    EXPECT_EQ(bank.percussion[3].record, author::defaultOplBank().percussion[3].record);

    const std::string sbi = sbiInstrument(9);
    author::OplPatch patch;
    ASSERT_TRUE(author::readSbiInstrument(bytesOf(sbi), "nine.sbi", patch, error)) << error;
    EXPECT_EQ(patch.record, withoutPadding(recordFor(9)));
    EXPECT_FALSE(patch.dmxPitch);

    const std::string cut = ibk.substr(0, 2000);
    EXPECT_FALSE(author::readOplBankData(bytesOf(cut), "cut.ibk", bank, error));
    EXPECT_NE(error.find("\"cut.ibk\" is a truncated IBK bank (2000 bytes)"), std::string::npos) << error;
    const std::string shortSbi = sbi.substr(0, 51);
    EXPECT_FALSE(author::readSbiInstrument(bytesOf(shortSbi), "short.sbi", patch, error));
    EXPECT_NE(error.find("\"short.sbi\" is not an SBI instrument"), std::string::npos) << error;
    EXPECT_FALSE(author::readSbiInstrument(bytesOf(ibk), "bank.ibk", patch, error));
}

TEST_F(OplBankFiles, BrokenBanksAreRefusedWithTheReason) {
    struct Case {
        std::string path;
        std::string fragment;
    };
    const Case cases[] = {
        {write("short.ibk", ibkBank(128).substr(0, 100)), "truncated IBK"},
        {write("other.bin", "MThd, not a bank"), "is not a GENMIDI lump, an IBK bank or a folder of .sbi files"},
        {(write("bad/one.sbi", "SBI\x1A too short"), (folder_ / "bad").string()), "is not an SBI instrument"},
        {(fs::create_directories(folder_ / "empty"), (folder_ / "empty").string()), "holds no .sbi files"},
        {(folder_ / "missing.ibk").string(), "missing.ibk"},
    };
    for (const Case& c : cases) {
        author::OplBank bank;
        std::string error;
        EXPECT_FALSE(author::readOplBank(c.path, bank, error)) << c.path;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.path << ": " << error;
    }
}

}  // namespace

namespace {

// The key the CMF driver gets for a note: a GENMIDI patch keys DMX's note
// (with its offset, or its fixed note, brought into DMX's 0-95 by octaves)
// an octave up, where the CMF driver sounds what DMX did; an IBK or SBI
// record keys the note itself.
TEST(OplBankKeys, EachBankFormatKeysTheNoteAsItsEngineDid) {
    struct Case {
        const char* what;
        bool dmxPitch;
        int16_t noteOffset;
        bool fixedPitch;
        uint8_t fixedNote;
        uint8_t note;
        uint8_t key;
    };
    const Case cases[] = {
        {"GENMIDI, offset -12", true, -12, false, 0, 60, 60},
        {"GENMIDI, offset 0", true, 0, false, 0, 60, 72},
        {"GENMIDI, offset +7", true, 7, false, 0, 48, 67},
        {"GENMIDI, fixed note", true, -12, true, 36, 81, 48},
        {"GENMIDI, below DMX's range", true, -12, false, 0, 5, 17},
        {"GENMIDI, above DMX's range", true, 0, false, 0, 127, 103},
        {"IBK or SBI", false, 0, false, 0, 60, 60},
        {"IBK or SBI, the top note", false, 0, false, 0, 127, 127},
    };
    for (const Case& testCase : cases) {
        author::OplPatch patch;
        patch.dmxPitch = testCase.dmxPitch;
        patch.noteOffset = testCase.noteOffset;
        patch.fixedPitch = testCase.fixedPitch;
        patch.fixedNote = testCase.fixedNote;
        EXPECT_EQ(author::cmfKeyFor(patch, testCase.note), testCase.key) << testCase.what;
    }
}

// Read from the files, GENMIDI patches carry DMX's numbering and the
// others do not.
TEST_F(OplBankFiles, OnlyGenmidiPatchesAreKeyedInDmxNumbering) {
    EXPECT_TRUE(author::defaultOplBank().melodic[0].dmxPitch);
    EXPECT_TRUE(author::defaultOplBank().percussion[0].dmxPitch);
    author::OplBank bank;
    std::string error;
    ASSERT_TRUE(author::readOplBank(write("bank.ibk", ibkBank(128)), bank, error)) << error;
    EXPECT_FALSE(bank.melodic[0].dmxPitch);
    EXPECT_FALSE(bank.melodic[127].dmxPitch);
}

}  // namespace

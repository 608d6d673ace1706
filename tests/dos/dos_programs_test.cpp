// The DOS player in DOSBox: it runs to the end, with the FM driver loaded
// (which refuses a second load) or without it, and exits with errorlevel 0,
// the keyboard line open again; its screen at the Enter wait is the
// emulated PC's; and every effect leaves stack to spare.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>
#include <vector>

#include "dos/dosbox_session.h"
#include "dos/screen_pictures.h"
#include "dos/dro_file.h"
#include "support/fixtures.h"
#include "support/run_command.h"
#include "support/vgm_log.h"

namespace {

using namespace std::chrono_literals;
using testing_support::differingCells;
using testing_support::DosboxSession;
using testing_support::Picture;
using testing_support::readPng;
using testing_support::runCommand;


// in al, 21h / and al, 2 / mov ah, 4Ch / int 21h: errorlevel 2 while the
// keyboard's interrupt line is masked.
const std::vector<uint8_t> kKeyboardMaskProbe = {0xE4, 0x21, 0x24, 0x02, 0xB4, 0x4C, 0xCD, 0x21};

// One presentation's files, in a folder of this process's own, so that
// concurrent runs of the tests never share one.
std::filesystem::path presentationFolder(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("textshow-dos-" + name + "-" + std::to_string(getpid()));
}

// A DOS build of a presentation from textshow-author, with its block for
// the emulated PC; no arguments: the built-in presentation.
struct Presentation {
    std::filesystem::path executable;
    std::filesystem::path block;
};

Presentation buildPresentation(const std::string& name, const std::string& arguments) {
    const std::filesystem::path folder = presentationFolder(name);
    std::filesystem::create_directories(folder);
    Presentation presentation{TEXTSHOW_DOS_PLAYER, folder / "block.bin"};
    if (arguments.empty()) {
        presentation.block = TEXTSHOW_BUILTIN_BLOCK_BIN;
        return presentation;
    }
    presentation.executable = folder / "SHOW.EXE";
    const auto built = runCommand(std::string(TEXTSHOW_AUTHOR_EXECUTABLE) + " build --target dos " + arguments +
                                  " -o " + presentation.executable.string() + " --block-out " +
                                  presentation.block.string());
    EXPECT_EQ(built.exitCode, 0) << built.output;
    return presentation;
}

struct OptionSet {
    std::string name;
    std::string buildArguments;
    int promptRow;  // the bouncing prompt's row, left out of the comparison
    // Characters allowed to look different: those the screen shows in the
    // BIOS font, where DOSBox's font is not the emulated PC's.
    std::string biosFontCharacters;
    bool withDriver = true;  // without it the presentation runs silent
    bool withGenuineSong = false;  // plays one of the genuine driver's songs
};

void PrintTo(const OptionSet& options, std::ostream* out) { *out << options.name; }

class DosPlayer : public ::testing::TestWithParam<OptionSet> {};

TEST_P(DosPlayer, RunsToTheEndAndShowsTheEmulatedScreen) {
    const OptionSet& options = GetParam();
    if (options.withGenuineSong) {
        TEXTSHOW_NEEDS_DRIVER_FIXTURES();
    }
    const Presentation presentation = buildPresentation(options.name, options.buildArguments);
    // Long into the wait everything but the prompt has settled; blinking
    // characters show one way or the other (they change every 32 frames,
    // 0.457 s), and DOSBox's phase is its own.
    const std::array<std::string, 2> times = {"30", "30.457"};
    std::array<std::filesystem::path, 2> references;
    std::string screenshots;
    for (std::size_t phase = 0; phase < times.size(); ++phase) {
        references[phase] = presentationFolder(options.name) / ("wait-" + times[phase] + ".png");
        screenshots += " --screenshot " + references[phase].string() + "@" + times[phase];
    }
    const auto headless = runCommand(std::string(TEXTSHOW_EXECUTABLE) + " --display none --block " +
                                     presentation.block.string() + " --keys enter@wait+100" + screenshots);
    ASSERT_EQ(headless.exitCode, 0) << headless.output;
    std::array<Picture, 2> ours;
    for (std::size_t phase = 0; phase < times.size(); ++phase) {
        ASSERT_TRUE(readPng(references[phase], ours[phase])) << references[phase];
    }

    DosboxSession dosbox(options.name);
    dosbox.copyToDrive(TEXTSHOW_DOS_DRIVER, "TEXTFM.COM");
    dosbox.copyToDrive(presentation.executable, "SHOW.EXE");
    dosbox.writeToDrive("PICMASK.COM", kKeyboardMaskProbe);
    std::vector<std::string> batch;
    if (options.withDriver) {
        batch = {"TEXTFM.COM > LOAD1.TXT", "TEXTFM.COM > LOAD2.TXT", "if errorlevel 1 echo refused >> LOAD2.TXT"};
    }
    batch.insert(batch.end(), {
        "SHOW.EXE",
        "if errorlevel 1 goto failed",
        "echo exit 0 > EXIT.TXT",
        "PICMASK.COM",
        "if errorlevel 2 goto masked",
        "echo unmasked > MASK.TXT",
        "goto end",
        ":masked",
        "echo masked > MASK.TXT",
        "goto end",
        ":failed",
        "echo failed > EXIT.TXT",
        ":end",
    });
    dosbox.writeBatch(batch);
    std::string error;
    ASSERT_TRUE(dosbox.start(error)) << error;

    // Screenshots until one is the emulated PC's frame at the wait.
    std::array<uint8_t, 4000> screen{};
    std::ifstream(presentation.block, std::ios::binary).read(reinterpret_cast<char*>(screen.data()), screen.size());
    const auto explained = [&](const std::vector<int>& cells) {
        return std::all_of(cells.begin(), cells.end(), [&](int cell) {
            return options.biosFontCharacters.find(static_cast<char>(screen[static_cast<std::size_t>(cell) * 2])) !=
                   std::string::npos;
        });
    };
    std::vector<int> fewest(80 * 25);
    std::filesystem::path closest;
    int attempts = 0;
    for (; attempts < 40 && !explained(fewest); ++attempts) {
        std::this_thread::sleep_for(1s);
        const std::filesystem::path shot = dosbox.screenshot();
        Picture theirs;
        if (shot.empty() || !readPng(shot, theirs)) {
            continue;
        }
        for (const Picture& phase : ours) {
            std::vector<int> cells = differingCells(theirs, phase, options.promptRow);
            if (cells.size() < fewest.size() || explained(cells)) {
                fewest = std::move(cells);
                closest = shot;
            }
        }
    }
    std::string shown;
    for (int cell : fewest) {
        shown += " " + std::to_string(cell % 80 + 1) + "," + std::to_string(cell / 80 + 1);
    }
    EXPECT_TRUE(explained(fewest)) << "cells (column,row) unlike the emulated PC's:" << shown
                                   << "\nclosest DOSBox screenshot: " << closest;
    std::printf("after %d screenshots, %zu cells differ, in the BIOS font's %s\n", attempts, fewest.size(),
                options.biosFontCharacters.empty() ? "(none)" : options.biosFontCharacters.c_str());

    dosbox.pressKeys({"Return"});
    ASSERT_TRUE(dosbox.waitForExit(90s)) << "the presentation did not end";
    if (options.withDriver) {
        EXPECT_NE(dosbox.readFromDrive("LOAD1.TXT").find("Installed at interrupt 0x80"), std::string::npos)
            << dosbox.readFromDrive("LOAD1.TXT");
        EXPECT_NE(dosbox.readFromDrive("LOAD2.TXT").find("already loaded, at interrupt 0x80"), std::string::npos);
        EXPECT_NE(dosbox.readFromDrive("LOAD2.TXT").find("refused"), std::string::npos);
    }
    EXPECT_EQ(dosbox.readFromDrive("EXIT.TXT"), "exit 0\r\n");
    EXPECT_EQ(dosbox.readFromDrive("MASK.TXT"), "unmasked\r\n");
    if (!HasFailure()) {
        std::filesystem::remove_all(presentationFolder(options.name));
    }
}

const std::string kArt = TEXTSHOW_ART_FIXTURES_DIR "/";
const std::string kSongs = TEXTSHOW_DRIVER_FIXTURES_DIR "/";

INSTANTIATE_TEST_SUITE_P(
    OptionSets, DosPlayer,
    ::testing::Values(
        // The two machines' BIOS fonts draw the zero and the hyphen differently.
        OptionSet{"builtin", "", 23, "0-"},
        OptionSet{"fold", "--screen " + kArt + "bs-alove.bin --song " + kSongs + "15.cmf --open fold --reveal unfold "
                          "--close dissolve --prompt-row 23", 23, "", true, true},
        OptionSet{"whiteflash", "--screen " + kArt + "endoom.bin --open whiteflash --close scrolloff --prompt-row 12",
                  12, ""},
        OptionSet{"fadein", "--screen " + kArt + "bs-alove.xb --song " + kSongs + "01.cmf --open dissolve "
                            "--reveal fadein --close fold --prompt-row 1", 1, "", true, true},
        OptionSet{"nodriver", "--screen " + kArt + "endoom.bin --open fadeout --reveal rollin --close slidedown "
                              "--prompt-row 0", 0, "", false}),
    [](const ::testing::TestParamInfo<OptionSet>& param) { return param.param.name; });

}  // namespace

namespace {

// mov ax, 40h / mov es, ax / mov ax, es:[0F0h] / mov cl, 6 / shr ax, cl /
// mov ah, 4Ch / int 21h: errorlevel = the word STACKCHK.EXE left at
// 0040:00F0, in 64-byte units.
const std::vector<uint8_t> kFreeStackProbe = {0xB8, 0x40, 0x00, 0x8E, 0xC0, 0x26, 0xA1, 0xF0, 0x00,
                                              0xB1, 0x06, 0xD3, 0xE8, 0xB4, 0x4C, 0xCD, 0x21};

// The deepest the player's stack goes, over presentations that between them
// use every effect, measured by the build that reports it.
TEST(DosPlayerStack, EveryEffectLeavesAKilobyteOfStackFree) {
    const std::vector<std::string> presentations = {
        "",  // slidedown, rollin, fadeout
        "--screen " + kArt + "bs-alove.bin --open fold --reveal unfold --close dissolve --prompt-row 5",
        "--screen " + kArt + "endoom.bin --open whiteflash --close whiteflash --prompt-row 10",
        "--screen " + kArt + "bs-alove.xb --open scrolloff --reveal fadein --close fadeout --prompt-row 20",
    };
    DosboxSession dosbox("stack");
    dosbox.copyToDrive(TEXTSHOW_DOS_DRIVER, "TEXTFM.COM");
    dosbox.writeToDrive("FREESTK.COM", kFreeStackProbe);
    std::vector<std::string> batch = {"TEXTFM.COM > NUL"};
    for (std::size_t i = 0; i < presentations.size(); ++i) {
        const std::string name = "STACK" + std::to_string(i);
        const std::filesystem::path folder = presentationFolder(name);
        std::filesystem::create_directories(folder);
        const std::string arguments = presentations[i].empty() ? "--screen " + kArt + "endoom.bin --open slidedown "
                                                                  "--reveal rollin --close fadeout"
                                                               : presentations[i];
        const auto built = runCommand(std::string(TEXTSHOW_AUTHOR_EXECUTABLE) + " build --target dos --template " +
                                      TEXTSHOW_DOS_STACK_CHECK + " " + arguments + " -o " +
                                      (folder / "S.EXE").string());
        ASSERT_EQ(built.exitCode, 0) << built.output;
        dosbox.copyToDrive(folder / "S.EXE", name + ".EXE");
        batch.push_back(name + ".EXE");
        batch.push_back("FREESTK.COM");
        // DOSBox's shell truncates a redirection's file even when the IF
        // is false, so each value gets its own label.
        const std::string label = "S" + std::to_string(i) + "_";
        for (int units = 128; units >= 1; --units) {
            batch.push_back("if errorlevel " + std::to_string(units) + " goto " + label + std::to_string(units));
        }
        for (int units = 0; units <= 128; ++units) {
            batch.push_back(":" + label + std::to_string(units));
            batch.push_back("echo " + std::to_string(units * 64) + " > " + name + ".TXT");
            batch.push_back("goto " + label + "done");
        }
        batch.push_back(":" + label + "done");
    }
    dosbox.writeBatch(batch);
    std::string error;
    ASSERT_TRUE(dosbox.start(error)) << error;
    // Enter held down: port 0x60 keeps its make code, so every wait ends as
    // soon as it starts.
    std::this_thread::sleep_for(2s);
    dosbox.holdKey("Return");
    const bool ended = dosbox.waitForExit(150s);
    dosbox.releaseKey("Return");
    ASSERT_TRUE(ended) << "the presentations did not end";
    for (std::size_t i = 0; i < presentations.size(); ++i) {
        const std::string report = dosbox.readFromDrive("STACK" + std::to_string(i) + ".TXT");
        ASSERT_FALSE(report.empty()) << "presentation " << i << " left no report";
        const int freeBytes = std::stoi(report);
        std::printf("presentation %zu: %d bytes of the stack never used (to 64 bytes)\n", i, freeBytes);
        EXPECT_GE(freeBytes, 1024);
        if (!HasFailure()) {
            std::filesystem::remove_all(presentationFolder("STACK" + std::to_string(i)));
        }
    }
}

}  // namespace

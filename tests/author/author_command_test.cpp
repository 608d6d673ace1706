// The textshow-author executable end to end: presentations built from the
// art fixtures come back byte for byte, run in the player and show the art;
// bad inputs are refused with a message and write nothing.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "frontend/outputs/png_writer.h"
#include "pc/machine.h"
#include "pc/vga/timing.h"
#include "support/cmf_song.h"
#include "support/file_contents.h"
#include "support/fixtures.h"
#include "support/midi_test_files.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

using testing_support::CommandResult;

// Runs the built command-line tool as a child process, through run(), and judges it by its exit
// code, its printed text and the files it leaves. Each test works in a temporary folder of its
// own: SetUp empties and makes it, TearDown removes it. The longest test sends a presentation
// along the whole path: build, extract, build again from the extracted parts, extract again, then
// play, with the screenshot compared with a frame that expectedFrame draws in this process. The
// other tests cover info, warnings, refusals, help, option spelling and render.
CommandResult run(const std::string& command) { return testing_support::runCommand(command); }

using testing_support::readBytes;

const std::string kAuthor = TEXTSHOW_AUTHOR_EXECUTABLE;
const std::string kPlayer = TEXTSHOW_EXECUTABLE;
const fs::path kArt = TEXTSHOW_ART_FIXTURES_DIR;
const fs::path kSongs = TEXTSHOW_DRIVER_FIXTURES_DIR;
// A song of our own, for the tests that need any real song.
const fs::path kOwnSong = TEXTSHOW_BUILTIN_SONG_CMF;

class AuthorCommand : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("textshow-author-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                   "-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    std::vector<std::string> folderContents() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    fs::path folder_;
};

// The frame the player shows for a screen with the cursor hidden, as the
// emulated VGA draws it.
std::vector<uint32_t> expectedFrame(const std::vector<uint8_t>& screen, uint64_t frameNumber) {
    pc::Machine machine;
    // 4000 is 80 columns by 25 rows by 2 bytes, a character and its attribute. The screen must
    // hold that many; the caller asserts it before the call.
    for (std::size_t i = 0; i < 4000; ++i) {
        machine.memory().write8(pc::kTextMemoryStart + static_cast<uint32_t>(i), screen[i]);
    }
    // Bit 5 of CRTC register 0Ah, Cursor Start, switches the text cursor off.
    machine.vga().setCrtcRegister(0x0A, 0x20);
    const uint32_t* pixels = machine.vga().renderStill(frameNumber);
    // The pixels are copied out here because the machine that drew them ends with this function.
    // 720 by 400 is 80 columns of 9 dots by 25 rows of 16 lines.
    return {pixels, pixels + 720 * 400};
}

TEST_F(AuthorCommand, EachFixtureRoundTripsAndShowsInThePlayer) {
    TEXTSHOW_NEEDS_DRIVER_FIXTURES();
    for (const char* art : {"bs-alove.bin", "bs-alove.ans", "bs-alove.xb", "endoom.bin", "bs-ansilove.ans"}) {
        SCOPED_TRACE(art);
        const std::string exe = path(std::string(art) + ".exe");
        // Shown as the standard block shows art (9-dot cells, blink), so the
        // same picture comes back from the extracted screen, which has no
        // record to ask for more; how a record is shown is tested with it.
        const CommandResult built = run(kAuthor + " build --screen " + (kArt / art).string() + " --song " +
                                        (kSongs / "01.cmf").string() + " --open dissolve --reveal fadein --close fold" +
                                        " --prompt-row 12 --self-scroll 0 --letter-spacing 9 --no-ice -o " + exe);
        ASSERT_EQ(built.exitCode, 0) << built.output;
        ASSERT_TRUE(fs::status(exe).permissions() == fs::status(kPlayer).permissions());

        const std::string out = path(std::string(art) + ".d");
        const CommandResult extracted = run(kAuthor + " extract " + exe + " -d " + out);
        ASSERT_EQ(extracted.exitCode, 0) << extracted.output;
        // The song comes back to its end of track (the fixture has one byte
        // after it).
        const std::vector<uint8_t> song = readBytes(fs::path(out) / "song.cmf");
        const std::vector<uint8_t> original = readBytes(kSongs / "01.cmf");
        ASSERT_GE(song.size(), 3u);
        ASSERT_LE(song.size(), original.size());
        EXPECT_TRUE(std::equal(song.begin(), song.end(), original.begin()));
        EXPECT_EQ(std::vector<uint8_t>(song.end() - 3, song.end()), (std::vector<uint8_t>{0xFF, 0x2F, 0x00}));
        const std::vector<uint8_t> written = readBytes(fs::path(out) / "screen.bin");
        // Tall art comes back with all its rows, and art that came with a
        // SAUCE record with it after them (an end-of-file mark and 128
        // bytes: the fixtures have no comments).
        const std::size_t cellBytes = std::string(art).starts_with("bs-alove.") ? 59u * 160u : 4000u;
        ASSERT_EQ(written.size(), cellBytes + (std::string(art).ends_with(".ans") ? 129u : 0u));
        const std::vector<uint8_t> screen(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(cellBytes));
        EXPECT_EQ(readBytes(fs::path(out) / "font.f16").size(), 4096u);
        const std::vector<uint8_t> options = readBytes(fs::path(out) / "options.json");
        EXPECT_NE(std::string(options.begin(), options.end()).find("\"open\": \"dissolve\""), std::string::npos);

        // Building again from what came out gives the same presentation.
        const std::string again = path(std::string(art) + ".again.exe");
        ASSERT_EQ(run(kAuthor + " build --screen " + out + "/screen.bin --font " + out + "/font.f16 --song " + out +
                      "/song.cmf --open dissolve --reveal fadein --close fold --prompt-row 12 --self-scroll 0" +
                      (std::string(art).ends_with(".xb") ? " --custom-font" : "") + " -o " + again)
                      .exitCode,
                  0);
        const std::string outAgain = path(std::string(art) + ".again.d");
        ASSERT_EQ(run(kAuthor + " extract " + again + " -d " + outAgain).exitCode, 0);
        for (const char* part : {"screen.bin", "font.f16", "song.cmf", "options.json"}) {
            EXPECT_EQ(readBytes(fs::path(outAgain) / part), readBytes(fs::path(out) / part)) << part;
        }

        // At 3 s the image is up (the opening dissolve and the fade in are
        // over) and the presentation waits for Enter; tall art, not
        // scrolling by itself, shows its first 25 rows.
        if (!std::string(art).ends_with(".xb")) {
            const std::string shot = path(std::string(art) + ".png");
            const CommandResult played =
                run(exe + " --display none --keys enter@wait+5 --screenshot " + shot + "@3");
            ASSERT_EQ(played.exitCode, 0) << played.output;
            std::vector<uint32_t> pixels;
            int width = 0;
            int height = 0;
            std::string error;
            ASSERT_TRUE(frontend::readPng(shot, pixels, width, height, error)) << error;
            std::vector<uint8_t> shown = screen;
            // The prompt line covers row 12 by then: compare the other rows.
            const std::vector<uint32_t> expected = expectedFrame(shown, pc::vga::beamAt(3'000'000'000).frame);
            std::size_t differing = 0;
            for (int y = 0; y < 400; ++y) {
                if (y / 16 == 11 || y / 16 == 12) continue;
                for (int x = 0; x < 720; ++x) {
                    differing += pixels[static_cast<std::size_t>(y * 720 + x)] != expected[static_cast<std::size_t>(y * 720 + x)];
                }
            }
            EXPECT_EQ(differing, 0u);
        }
    }
}

TEST_F(AuthorCommand, InfoNamesTheOptionsAndTheSong) {
    const CommandResult text = run(kAuthor + " info " + kPlayer);
    ASSERT_EQ(text.exitCode, 0) << text.output;
    EXPECT_NE(text.output.find("slidedown"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("Sixteen Colours"), std::string::npos) << text.output;
    const CommandResult json = run(kAuthor + " info " + kPlayer + " --json");
    ASSERT_EQ(json.exitCode, 0) << json.output;
    EXPECT_NE(json.output.find("\"ticksPerSecond\": 96"), std::string::npos) << json.output;
    EXPECT_NE(json.output.find("\"rhythmMode\": true"), std::string::npos) << json.output;
    EXPECT_NE(json.output.find("\"transposes\": false"), std::string::npos) << json.output;
    // A song that slides its notes with the transpose controllers says so.
    TEXTSHOW_NEEDS_DRIVER_FIXTURES();
    ASSERT_EQ(run(kAuthor + " build --screen " + (kArt / "endoom.bin").string() + " --song " +
                  (kSongs / "FUNKY.CMF").string() + " -o " + path("funky"))
                  .exitCode,
              0);
    const CommandResult funky = run(kAuthor + " info " + path("funky"));
    EXPECT_NE(funky.output.find("transposes:   yes"), std::string::npos) << funky.output;
    EXPECT_NE(funky.output.find("length:       10"), std::string::npos) << funky.output;
}

// A song that asks the driver for more than its write budget is taken, with
// a warning that parts of it will play late.
TEST_F(AuthorCommand, ASongOverTheDriversBudgetIsTakenWithAWarning) {
    TEXTSHOW_NEEDS_DRIVER_FIXTURES();
    std::vector<uint8_t> song = readBytes(kSongs / "01.cmf");
    song.resize(200);  // the header and instruments; the music block starts here
    for (int i = 0; i < 40; ++i) {
        song.insert(song.end(), {0x00, 0xB0, 0x67, 0x01});  // 137 writes each, all at once
    }
    song.insert(song.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::ofstream(path("switches.cmf"), std::ios::binary)
        .write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));
    const CommandResult built = run(kAuthor + " build --screen " + (kArt / "endoom.bin").string() + " --song " +
                                    path("switches.cmf") + " -o " + path("out"));
    EXPECT_EQ(built.exitCode, 0) << built.output;
    EXPECT_NE(built.output.find("warning: \"" + path("switches.cmf") + "\" asks the music driver for more OPL writes"),
              std::string::npos)
        << built.output;
    // Events that write nothing are held back by their count, and the
    // warning says so, not that they write too much.
    std::vector<uint8_t> markers(song.begin(), song.begin() + 200);
    for (int i = 0; i < 2000; ++i) {
        markers.insert(markers.end(), {0x00, 0xB0, 0x66, 0x01});  // a marker: no OPL write
    }
    markers.insert(markers.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::ofstream(path("markers.cmf"), std::ios::binary)
        .write(reinterpret_cast<const char*>(markers.data()), static_cast<std::streamsize>(markers.size()));
    const CommandResult marked = run(kAuthor + " build --screen " + (kArt / "endoom.bin").string() + " --song " +
                                     path("markers.cmf") + " -o " + path("marked"));
    EXPECT_EQ(marked.exitCode, 0) << marked.output;
    EXPECT_NE(marked.output.find("has more events at one moment than the music driver plays in a tick (at most 1024)"),
              std::string::npos)
        << marked.output;
    EXPECT_EQ(marked.output.find("OPL writes"), std::string::npos) << marked.output;
    const CommandResult fixture = run(kAuthor + " build --screen " + (kArt / "endoom.bin").string() + " --song " +
                                      (kSongs / "15.cmf").string() + " -o " + path("fixture"));
    EXPECT_EQ(fixture.output.find("warning"), std::string::npos) << fixture.output;
}

TEST_F(AuthorCommand, BadInputsAreRefusedAndNothingIsWritten) {
    std::ofstream(path("empty.bin"), std::ios::binary);
    std::ofstream(path("notes.txt")) << "hello\n";
    std::ofstream(path("picture.png"), std::ios::binary) << "\x89PNG\r\n\x1A\n and so on";
    std::ofstream(path("bad.cmf"), std::ios::binary) << "MThd and so on, not a CMF file at all";
    {
        // A real song with padding after it, past what the music area holds.
        const std::vector<uint8_t> song = readBytes(kOwnSong);
        std::ofstream big(path("big.cmf"), std::ios::binary);
        big.write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));
        big << std::string(30001 - song.size(), '\0');
    }
    std::ofstream(path("short.xb"), std::ios::binary) << "XBIN\x1a";
    {
        // A real song cut off at 1,000 bytes: its events run off the end.
        const std::vector<uint8_t> song = readBytes(kOwnSong);
        std::ofstream cut(path("cut.cmf"), std::ios::binary);
        cut.write(reinterpret_cast<const char*>(song.data()), 1000);
    }
    std::ofstream(path("font4095.f16"), std::ios::binary) << std::string(4095, '\0');
    const std::string screen = (kArt / "endoom.bin").string();
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"build --screen " + path("empty.bin") + " -o " + path("out"), "empty"},
        {"build --screen " + path("short.xb") + " -o " + path("out"), "XBin"},
        {"build --screen " + screen + " --song " + path("bad.cmf") + " -o " + path("out"), "CTMF"},
        {"build --screen " + screen + " --song " + path("big.cmf") + " -o " + path("out"), "30000"},
        {"build --screen " + screen + " --song " + path("cut.cmf") + " -o " + path("out"),
         "run past the end of the 1000-byte file with no end of track (FF 2F 00): the last whole event ends at byte"},
        {"build --screen " + screen + " --font " + path("font4095.f16") + " -o " + path("out"), "4095"},
        {"build --screen " + screen + " --template " + path("notes.txt") + " -o " + path("out"), "ELF"},
        {"build --screen " + screen + " -o " + path("missing/folder/out"), "missing/folder/out"},
        {"build --screen " + screen + " --open sideways -o " + path("out"), "unknown effect"},
        {"build --screen " + screen, "-o OUT"},
        {"info " + path("picture.png"), "\"" + path("picture.png") + "\" is a PNG image, not a screen"},
        {"frobnicate", "unknown command"},
        {"build --screen " + screen + " --prompt-row 300 -o " + path("out"), "--prompt-row: takes a row 1-23 (0: no"},
        {"build --screen " + screen + " --prompt-row 24 -o " + path("out"), "not \"24\""},
        {"play --screen " + screen + " --prompt-row 255", "--prompt-row: takes a row 1-23"},
        {"build --screen " + screen + " --frobnicate -o " + path("out"), "build --help tells more"},
        {"build --scren " + screen + " -o " + path("out"), "unknown option --scren (did you mean --screen?)"},
        // A file name with a newline is shown on one line.
        {"build --screen '" + path("two\nlines.bin") + "' -o " + path("out"), path("two") + "\\nlines.bin"},
        {"web --screen " + screen + " --gallry -o " + path("out"), "unknown option --gallry (did you mean --gallery?)"},
        {"render " + path("x.exe") + " --screen " + screen + " --frames " + path("out"), "not both"},
        {"build --screen " + screen + " --max-timing-error 0 -o " + path("out"), "--max-timing-error: takes milliseconds, 0.1-1000"},
        {"build --screen " + screen + " --cut-at -3 -o " + path("out"), "--cut-at: takes seconds, more than 0"},
        {"midi2cmf " + path("notes.txt") + " --max-timing-error lots -o " + path("out"), "--max-timing-error"},
    };
    for (const Case& c : cases) {
        const CommandResult result = run(kAuthor + " " + c.arguments);
        EXPECT_NE(result.exitCode, 0) << c.arguments;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << c.arguments << "\n" << result.output;
        for (const std::string& name : folderContents()) {
            EXPECT_TRUE(name != "out" && name.find(".tmp") == std::string::npos) << name << " after " << c.arguments;
        }
    }
}

// A person's art given as it stands is made a presentation with the other
// inputs, as --screen would make it, by every command that shows one.
TEST_F(AuthorCommand, AScreenGivenAsItStandsIsMadeAPresentation) {
    const std::string art = (kArt / "endoom.bin").string();
    ASSERT_EQ(run(kAuthor + " build --screen " + art + " --open fold --prompt-row 12 -o " + path("built")).exitCode, 0);
    const std::string shot = " --display none --keys enter@wait+0.5 --screenshot ";
    ASSERT_EQ(run(path("built") + shot + path("built.png")).exitCode, 0);

    const CommandResult played = run(kAuthor + " play " + art + " --open fold --prompt-row 12" + shot + path("played.png"));
    ASSERT_EQ(played.exitCode, 0) << played.output;
    EXPECT_EQ(readBytes(path("played.png")), readBytes(path("built.png")));

    const CommandResult info = run(kAuthor + " info " + art + " --json");
    ASSERT_EQ(info.exitCode, 0) << info.output;
    EXPECT_NE(info.output.find("\"open\": \"slidedown\""), std::string::npos) << info.output;

    const CommandResult rendered = run(kAuthor + " render " + art + " --open fold --prompt-row 12 --keys enter@wait+0.5 --frames " +
                                       path("frames"));
    ASSERT_EQ(rendered.exitCode, 0) << rendered.output;
    EXPECT_TRUE(fs::exists(path("frames/frame-000001.png")));

    const CommandResult both = run(kAuthor + " web " + art + " --screen " + art + " -o " + path("page"));
    EXPECT_NE(both.exitCode, 0);
    EXPECT_FALSE(fs::exists(path("page")));
}

// A song is read for what it holds: a MIDI file by any name is converted.
TEST_F(AuthorCommand, ASongIsReadForWhatItHolds) {
    const std::vector<uint8_t> midi = midi_test::midiFile(
        0, 96, {midi_test::Track().at(0, {0x90, 60, 100}).at(96, {0x90, 60, 0}).end()});
    for (const char* name : {"tune.mid", "tune.dat"}) {
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(midi.data()), static_cast<std::streamsize>(midi.size()));
    }
    const std::string screen = (kArt / "endoom.bin").string();
    for (const char* name : {"tune.mid", "tune.dat"}) {
        const CommandResult built =
            run(kAuthor + " build --screen " + screen + " --song " + path(name) + " --block-out " + path(name) + ".blk");
        ASSERT_EQ(built.exitCode, 0) << name << "\n" << built.output;
    }
    EXPECT_EQ(readBytes(path("tune.dat.blk")), readBytes(path("tune.mid.blk")));
}

// A song's strings run to their NUL: where they are shown, a long one is cut
// with an ellipsis.
TEST_F(AuthorCommand, ALongSongTitleIsCutWhereItIsShown) {
    // The title between the instrument and the music, as the block keeps a
    // song up to its end of track.
    std::vector<uint8_t> song = testing_support::oneInstrumentSong({0x00, 0xFF, 0x2F, 0x00});
    constexpr std::size_t kTitleAt = 56;
    constexpr std::size_t kMusicAt = kTitleAt + 20'001;
    song.insert(song.begin() + kTitleAt, 20'000, 'A');
    song.insert(song.begin() + kMusicAt - 1, 0);
    song[14] = kTitleAt & 0xFF;
    song[15] = kTitleAt >> 8;
    song[8] = kMusicAt & 0xFF;
    song[9] = kMusicAt >> 8;
    std::ofstream(path("long.cmf"), std::ios::binary)
        .write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));
    const std::string art = (kArt / "endoom.bin").string();
    ASSERT_EQ(run(kAuthor + " build --screen " + art + " --song " + path("long.cmf") + " -o " + path("show")).exitCode,
              0);
    const std::string shown = std::string(119, 'A') + "\u2026";
    const CommandResult info = run(kAuthor + " info " + path("show"));
    EXPECT_NE(info.output.find("title:        " + shown + "\n"), std::string::npos) << info.output.substr(0, 400);
    ASSERT_EQ(run(kAuthor + " web " + path("show") + " -o " + path("page")).exitCode, 0);
    std::ifstream page(path("page/index.html"));
    const std::string html(std::istreambuf_iterator<char>(page), {});
    EXPECT_NE(html.find("<title>" + shown + "</title>"), std::string::npos);
}

// Each command answers --help with its own options; the tool, --version.
TEST_F(AuthorCommand, HelpOnEveryCommandAndTheVersion) {
    // The fragments are parts of the help text, so the wording around them can change freely. The
    // version case includes the newline, so nothing may follow the number on its line.
    const struct Case {
        std::string arguments;
        std::vector<std::string> fragments;
    } cases[] = {
        {"--help", {"build", "extract", "info", "play", "render", "midi2cmf", "web", "Exit status"}},
        {"build --help", {"--screen", "--prompt-row", "--block-out", "--target"}},
        {"extract --help", {"EXE_OR_BLOCK", "-d"}},
        {"info --help", {"--json"}},
        {"play --help", {"--screen", "textshow --help lists them"}},
        {"render --help", {"--video", "--gif", "--keys"}},
        {"midi2cmf --help", {"--bank", "--ticks-per-second", "--max-timing-error", "--cut-at"}},
        {"web --help", {"--template"}},
        {"--help-all", {"--block-out", "--ticks-per-second", "--video"}},
        {"--version", {"textshow-author " TEXTSHOW_VERSION "\n"}},
    };
    for (const Case& c : cases) {
        const CommandResult result = run(kAuthor + " " + c.arguments);
        EXPECT_EQ(result.exitCode, 0) << c.arguments << "\n" << result.output;
        for (const std::string& fragment : c.fragments) {
            EXPECT_NE(result.output.find(fragment), std::string::npos) << c.arguments << ": " << fragment;
        }
    }
}

// Values after "=" as well as after a space; the player's options pass
// through play to the player in either form.
TEST_F(AuthorCommand, OptionValuesAfterAnEqualsSign) {
    const std::string screen = (kArt / "endoom.bin").string();
    ASSERT_EQ(run(kAuthor + " build --screen=" + screen + " --open=fold --prompt-row=12 -o " + path("a.exe")).exitCode,
              0);
    ASSERT_EQ(run(kAuthor + " build --screen " + screen + " --open fold --prompt-row 12 -o " + path("b.exe")).exitCode,
              0);
    EXPECT_EQ(readBytes(path("a.exe")), readBytes(path("b.exe")));
    // A short option's value after an equals sign is the value, not "=...".
    ASSERT_EQ(run(kAuthor + " build --screen " + screen + " --open fold --prompt-row 12 -o=" + path("c.exe")).exitCode,
              0);
    EXPECT_EQ(readBytes(path("c.exe")), readBytes(path("b.exe")));
    const CommandResult played =
        run(kAuthor + " play " + path("a.exe") + " --display=none --keys=enter@wait+0.5 --screenshot=" + path("a.png"));
    EXPECT_EQ(played.exitCode, 0) << played.output;
    EXPECT_TRUE(fs::exists(path("a.png")));
}

// A file whose name begins with a dash is given after "--"; without it, the
// refusal says so.
TEST_F(AuthorCommand, ANameBeginningWithADashGoesAfterTwoDashes) {
    fs::copy_file(kArt / "endoom.bin", folder_ / "-art.bin");
    const std::string inFolder = "cd " + folder_.string() + " && " + kAuthor;
    const CommandResult refused = run(inFolder + " info -art.bin");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.output.find("\"-art.bin\" begins with a dash, so it reads as an option: give it after --, as "
                                  "in textshow-author info -- -art.bin"),
              std::string::npos)
        << refused.output;
    const CommandResult taken = run(inFolder + " info -- -art.bin");
    EXPECT_EQ(taken.exitCode, 0) << taken.output;
}

TEST_F(AuthorCommand, RenderWritesFramesAndAudio) {
    const CommandResult result =
        run(kAuthor + " render " + kPlayer + " --frames " + path("frames") + " --wav " + path("a.wav") +
            " --keys enter@wait+0.5");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // A default-constructed directory_iterator is the end, so this counts the files. Both checks
    // are loose lower bounds and do not pin the exact length of the run.
    EXPECT_GT(std::distance(fs::directory_iterator(path("frames")), fs::directory_iterator()), 500);
    EXPECT_GT(fs::file_size(path("a.wav")), 1'000'000u);
}

TEST_F(AuthorCommand, RenderMakesAVideoWithSoundAndAGif) {
    const std::string exe = path("art.exe");
    ASSERT_EQ(run(kAuthor + " build --screen " + (kArt / "endoom.bin").string() + " --open fold --reveal unfold -o " + exe)
                  .exitCode,
              0);
    const CommandResult result = run(kAuthor + " render " + exe + " --video " + path("art.mp4") + " --gif " +
                                     path("art.gif") + " --keys enter@wait+0.5");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const CommandResult probe = run("ffprobe -v error -show_entries stream=codec_name,width,height -of csv " +
                                    path("art.mp4"));
    EXPECT_NE(probe.output.find("h264,720,400"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("aac"), std::string::npos) << probe.output;
    const std::vector<uint8_t> gif = readBytes(path("art.gif"));
    ASSERT_GT(gif.size(), 6u);
    EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
    for (const std::string& name : folderContents()) {
        EXPECT_EQ(name.find("textshow-author-"), std::string::npos) << "a temporary was left: " << name;
    }
}

// Without ffmpeg on the PATH, a video is refused as an output that could
// not be written, saying what to install, and nothing is left behind; a
// GIF, which the tool writes itself, is made all the same.
TEST_F(AuthorCommand, RenderWithoutFfmpegSaysWhatToInstall) {
    fs::create_directories(path("no-programs"));
    const struct Case {
        std::string option;
        std::string output;
    } cases[] = {
        {"--video", "art.mp4"},
    };
    const CommandResult gif = run("PATH=" + path("no-programs") + " " + kAuthor + " render " + kPlayer + " --gif " +
                                  path("art.gif") + " --keys enter@wait+0.5");
    EXPECT_EQ(gif.exitCode, 0) << gif.output;
    const std::vector<std::string> left = folderContents();
    EXPECT_EQ(std::set<std::string>(left.begin(), left.end()), (std::set<std::string>{"art.gif", "no-programs"}));
    fs::remove(path("art.gif"));
    for (const Case& c : cases) {
        const CommandResult result = run("PATH=" + path("no-programs") + " " + kAuthor + " render " + kPlayer + " " +
                                         c.option + " " + path(c.output) + " --keys enter@wait+0.5");
        EXPECT_EQ(result.exitCode, 4) << c.option << "\n" << result.output;
        EXPECT_NE(result.output.find("cannot make " + path(c.output) + ": it takes ffmpeg"), std::string::npos)
            << result.output;
        EXPECT_NE(result.output.find("(apt install ffmpeg)"), std::string::npos) << result.output;
        EXPECT_EQ(folderContents(), std::vector<std::string>{"no-programs"}) << c.option;
    }
}

}  // namespace

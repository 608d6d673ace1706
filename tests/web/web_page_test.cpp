// The page textshow-author web writes, in Debian's headless Chromium
// (driven by drive_page.mjs through the DevTools protocol), served on
// 127.0.0.1: it loads without errors, a click starts it, Enter (or a tap)
// ends the wait, the canvas shows what the native player's frame shows,
// and Escape stops it at once. Opened from a file, it plays where the
// browser lets a file page read its neighbours, and says why not elsewhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/player_program.h"
#include "core/block/block.h"
#include "frontend/outputs/png_writer.h"
#include "support/file_contents.h"
#include "support/ice_colour_art.h"
#include "support/run_command.h"
#include "support/scaled_frame.h"
#include "support/tall_screens.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The frame during which the presentation first reads the keyboard.
class FirstKeyboardRead : public pc::MachineObserver {
public:
    void onPortRead(uint64_t, uint16_t port, uint8_t) override {
        if (port == 0x60 && frame == 0) {
            frame = lastFrame_;
        }
    }
    void onFrame(const pc::vga::Frame& shown) override { lastFrame_ = shown.number; }
    uint64_t frame = 0;

private:
    uint64_t lastFrame_ = 0;
};

// The frame shown when the presentation first reads Enter's make code: the
// one its poster holds (made with Enter a second into the wait).
class FrameAtEnter : public pc::MachineObserver {
public:
    void onPortRead(uint64_t, uint16_t port, uint8_t value) override {
        if (port == 0x60 && value == 0x1C && frame == 0) {
            frame = lastFrame_;
        }
    }
    void onFrame(const pc::vga::Frame& shown) override { lastFrame_ = shown.number; }
    uint64_t frame = 0;

private:
    uint64_t lastFrame_ = 0;
};

// What the driver printed, by key.
using Report = std::map<std::string, std::vector<std::string>>;

Report parseReport(const std::string& output) {
    Report report;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) {
            report[line.substr(0, equals)].push_back(line.substr(equals + 1));
        }
    }
    return report;
}

std::string first(const Report& report, const std::string& key) {
    const auto found = report.find(key);
    return found == report.end() ? "(none)" : found->second.front();
}

// 120 rows of tall art, each row saying which it is, written to `path`.
std::vector<uint8_t> writeTallArt(const fs::path& path) {
    std::vector<uint8_t> art;
    for (uint16_t row = 0; row < 120; ++row) {
        const std::vector<uint8_t> cells = testing_support::tallScreenRow(row);
        art.insert(art.end(), cells.begin(), cells.end());
    }
    testing_support::writeBytes(path, art);
    return art;
}

// The native player with an extended block (as build --block-out writes
// it) in place of the built-in presentation, while this lives.
class PlayerWithBlock {
public:
    explicit PlayerWithBlock(std::vector<uint8_t> block)
        : block_(std::move(block)), builtIn_(core::presentationBlock, core::presentationBlock + core::kBlockSize) {
        std::copy(block_.begin(), block_.begin() + core::kBlockSize, core::presentationBlock);
        program_.extension = std::span<const uint8_t>(block_).subspan(core::kBlockSize);
    }
    ~PlayerWithBlock() { std::copy(builtIn_.begin(), builtIn_.end(), core::presentationBlock); }
    PlayerWithBlock(const PlayerWithBlock&) = delete;
    PlayerWithBlock& operator=(const PlayerWithBlock&) = delete;

    const pc::ProgramImage& program() const { return program_; }
    // The frame during which the presentation first reads the keyboard.
    uint64_t firstKeyboardReadFrame() const {
        FirstKeyboardRead firstRead;
        frontend::PresentationOptions headless;
        std::string error;
        EXPECT_TRUE(frontend::parseKeyScript("enter@wait+10", headless.keys, error)) << error;
        headless.observers.push_back(&firstRead);
        frontend::runPresentation(program_, headless);
        return firstRead.frame;
    }

private:
    std::vector<uint8_t> block_;
    std::vector<uint8_t> builtIn_;
    pc::ProgramImage program_ = app::playerProgram();
};

class WebPageTest : public testing_support::TempFolderTest {
protected:
    WebPageTest() : TempFolderTest("textshow-page-") {}

    void SetUp() override {
        TempFolderTest::SetUp();
        const testing_support::CommandResult made = testing_support::runCommand(
            std::string(TEXTSHOW_AUTHOR_EXECUTABLE) + " web " + TEXTSHOW_EXECUTABLE + " -o " + page().string());
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }

    fs::path page() const { return folder / "page"; }

    Report drive(const std::string& arguments, int exitCode = 0) const { return driveIn(page(), arguments, exitCode); }
    // A gallery of `inputs` in folder/gallery.
    bool makeGallery(const std::string& inputs) const {
        const testing_support::CommandResult made = testing_support::runCommand(
            std::string(TEXTSHOW_AUTHOR_EXECUTABLE) + " web --gallery -o " + (folder / "gallery").string() + " " + inputs);
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return made.exitCode == 0;
    }
    Report driveIn(const fs::path& dir, const std::string& arguments, int exitCode = 0) const {
        const testing_support::CommandResult result = testing_support::runCommand(
            "timeout 150 " + std::string(TEXTSHOW_NODE) + " " + TEXTSHOW_PAGE_DRIVER + " --chromium " +
            TEXTSHOW_CHROMIUM + " --dir " + dir.string() + " " + arguments);
        EXPECT_EQ(result.exitCode, exitCode) << result.output;
        return parseReport(result.output);
    }
};

TEST_F(WebPageTest, AClickStartsItAndEnterOrATapEndsTheWaitShowingTheNativeFrame) {
    FirstKeyboardRead firstRead;
    frontend::PresentationOptions headless;
    std::string error;
    ASSERT_TRUE(frontend::parseKeyScript("enter@wait+10", headless.keys, error)) << error;
    headless.observers.push_back(&firstRead);
    frontend::runPresentation(app::playerProgram(), headless);
    ASSERT_GT(firstRead.frame, 0u);

    for (const char* ending : {"enter", "kpenter", "tap"}) {
        SCOPED_TRACE(ending);
        const fs::path screenshot = folder / (std::string(ending) + ".png");
        const Report report = drive("--after-frame " + std::to_string(firstRead.frame + 30) + " --screenshot " +
                                    screenshot.string() + " --end-with " + ending);
        EXPECT_EQ(first(report, "errors"), "0");
        EXPECT_EQ(first(report, "outcome"), "exited") << first(report, "message");
        EXPECT_EQ(first(report, "exit_code"), "0");
        EXPECT_EQ(first(report, "sound"), "true");
        EXPECT_EQ(first(report, "canvas"), "960x720");
        // Before the click the poster shows; the player's frames replace it.
        EXPECT_EQ(first(report, "poster_before_start"), "true");
        EXPECT_EQ(first(report, "poster_after_first_frame"), "false");
        EXPECT_EQ(first(report, "title"), "Sixteen Colours") << "the built-in song's title, the art having none";

        // Up to the key, the page's run is the headless one: the same
        // frame, scaled by the canvas to 4:3.
        std::vector<uint32_t> shot;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(frontend::readPng(screenshot.string(), shot, width, height, error)) << error;
        ASSERT_EQ(width, 960);
        ASSERT_EQ(height, 720);
        const std::vector<uint32_t> frame =
            testing_support::headlessFrame(app::playerProgram(), std::stoull(first(report, "shown_frame")));
        ASSERT_FALSE(frame.empty());
        EXPECT_GT(testing_support::expectScaledFrame(shot, width, {0, 0, width, height}, frame), width * height / 2);
    }
}

// A tall page: the bytes of its section after the block are the extension
// the page hands the player, and midway through its self-scroll the canvas
// shows the frame the native player shows.
TEST_F(WebPageTest, ATallPagesArtScrollsAsTheNativePlayersDoes) {
    const std::vector<uint8_t> art = writeTallArt(folder / "tall.bin");
    const std::string inputs = " --screen " + (folder / "tall.bin").string() +
                               " --self-scroll 10 --prompt-row 0 --open none --reveal fadein --close none ";
    const std::string tool = TEXTSHOW_AUTHOR_EXECUTABLE;
    ASSERT_EQ(testing_support::runCommand(tool + " web" + inputs + "-o " + (folder / "tall").string()).exitCode, 0);
    ASSERT_EQ(testing_support::runCommand(tool + " build" + inputs + "-o " + (folder / "tall-exe").string() +
                                          " --block-out " + (folder / "tall.block").string())
                  .exitCode,
              0);
    const std::vector<uint8_t> block = testing_support::readBytes(folder / "tall.block");
    ASSERT_EQ(block.size(), core::kBlockSize + 16 + art.size());
    const PlayerWithBlock player(block);
    const pc::ProgramImage& program = player.program();
    const uint64_t firstRead = player.firstKeyboardReadFrame();
    std::string error;
    // Two seconds at the top, then two of the scroll.
    const uint64_t midway = firstRead + 140 + 140;
    const fs::path screenshot = folder / "tall.png";
    const Report report =
        driveIn(folder / "tall", "--after-frame " + std::to_string(midway) + " --screenshot " + screenshot.string());
    EXPECT_EQ(first(report, "errors"), "0");
    EXPECT_EQ(first(report, "block_bytes"), std::to_string(block.size()));
    std::vector<uint32_t> shot;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(frontend::readPng(screenshot.string(), shot, width, height, error)) << error;
    const std::vector<uint32_t> frame = testing_support::headlessFrame(program, std::stoull(first(report, "shown_frame")));
    const std::vector<uint32_t> top = testing_support::headlessFrame(program, firstRead + 10);
    ASSERT_FALSE(frame.empty());
    EXPECT_NE(frame, top) << "the frame compared is one of the scroll";
    // The art is busy: fewer of its pixels are inside one colour's area.
    EXPECT_GT(testing_support::expectScaledFrame(shot, width, {0, 0, width, height}, frame), width * height / 4);
}

// Art shown as its record or the options ask (iCE colours, 8-dot cells, its
// own palette, 8-line cells) shows on the page as the native player shows
// it: a frame of the wait against the headless frame, at its own width.
TEST_F(WebPageTest, TheArtsOwnDisplayShowsAsTheNativePlayersDoes) {
    testing_support::writeBytes(folder / "ice.ans", testing_support::iceColourArt());
    {
        std::ofstream palette(folder / "art.pal");
        for (int colour = 0; colour < 16; ++colour) {
            char line[16];
            std::snprintf(line, sizeof line, "#%02X%02X%02X\n", 255 - colour * 16, colour * 8, 128 + colour * 4);
            palette << line;
        }
    }
    const std::string art = TEXTSHOW_ART_FIXTURES_DIR "/";
    const struct Case {
        const char* name;
        std::string inputs;
        int width;
    } cases[] = {
        {"ice", "--screen " + (folder / "ice.ans").string(), 720},
        {"eight-dots", "--screen " + (folder / "ice.ans").string() + " --letter-spacing 8", 640},
        {"palette", "--screen " + art + "endoom.bin --palette " + (folder / "art.pal").string(), 720},
        {"fifty-rows", "--screen " + art + "bs-alove.bin --font-height 8", 720},
    };
    const std::string tool = TEXTSHOW_AUTHOR_EXECUTABLE;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string inputs = " " + test.inputs + " --prompt-row 0 --open none --reveal fadein --close none ";
        const fs::path page = folder / test.name;
        const fs::path blockFile = folder / (std::string(test.name) + ".block");
        ASSERT_EQ(testing_support::runCommand(tool + " web" + inputs + "-o " + page.string()).exitCode, 0);
        ASSERT_EQ(testing_support::runCommand(tool + " build" + inputs + "-o " + (folder / "exe").string() +
                                              " --block-out " + blockFile.string())
                      .exitCode,
                  0);
        const std::vector<uint8_t> block = testing_support::readBytes(blockFile);
        const PlayerWithBlock player(block);
        const fs::path screenshot = folder / (std::string(test.name) + ".png");
        // Five seconds into the wait: the box of the art's record in the
        // corner has stepped out of the picture's way by then.
        const Report report =
            driveIn(page, "--after-frame " + std::to_string(player.firstKeyboardReadFrame() + 350) + " --screenshot " +
                              screenshot.string());
        EXPECT_EQ(first(report, "errors"), "0");
        EXPECT_EQ(first(report, "block_bytes"), std::to_string(block.size()));
        std::vector<uint32_t> shot;
        int width = 0;
        int height = 0;
        std::string error;
        ASSERT_TRUE(frontend::readPng(screenshot.string(), shot, width, height, error)) << error;
        int frameWidth = 0;
        const std::vector<uint32_t> frame = testing_support::headlessFrame(
            player.program(), std::stoull(first(report, "shown_frame")), &frameWidth);
        ASSERT_FALSE(frame.empty());
        EXPECT_EQ(frameWidth, test.width);
        EXPECT_GT(testing_support::expectScaledFrame(shot, width, {0, 0, width, height}, frame, frameWidth),
                  width * height / 4);
    }
}

// A page whose section's extension lies (a row count past its cells) says
// it is damaged rather than playing what the bytes do not hold.
TEST_F(WebPageTest, APageWhoseTallScreenDoesNotReadSaysItIsDamaged) {
    writeTallArt(folder / "tall.bin");
    ASSERT_EQ(testing_support::runCommand(std::string(TEXTSHOW_AUTHOR_EXECUTABLE) + " web --screen " +
                                          (folder / "tall.bin").string() + " -o " + (folder / "tall").string())
                  .exitCode,
              0);
    std::vector<uint8_t> module = testing_support::readBytes(folder / "tall" / "textshow.wasm");
    // The extension's header: the signature, version 1, then (past the
    // length) fields of 4 bytes. The module's code holds the signature too.
    const std::vector<uint8_t> signature = {'T', 'S', 'E', 'X', 1, 0};
    auto found = module.end();
    for (auto at = std::search(module.begin(), module.end(), signature.begin(), signature.end()); at != module.end();
         at = std::search(at + 1, module.end(), signature.begin(), signature.end())) {
        if (module.end() - at > 16 && at[10] == 4 && at[11] == 0) {
            found = at;
        }
    }
    ASSERT_NE(found, module.end());
    found[12] = static_cast<uint8_t>(found[12] + 1);  // one row more than the cells hold
    testing_support::writeBytes(folder / "tall" / "textshow.wasm", module);
    const Report refused = driveIn(folder / "tall", "--play-seconds 1", 3);
    EXPECT_NE(first(refused, "page_failed").find("its tall screen does not read"), std::string::npos)
        << first(refused, "page_failed");
}

TEST_F(WebPageTest, EscapeStopsAtOnceWithItsExitCode) {
    const Report report = drive("--play-seconds 2");
    EXPECT_EQ(first(report, "errors"), "0");
    EXPECT_EQ(first(report, "outcome"), "stopped");
    EXPECT_EQ(first(report, "exit_code"), "6");
    EXPECT_EQ(first(report, "message"), "stopped with Escape");
    // It played meanwhile, on the 70 Hz grid.
    EXPECT_GT(std::stoi(first(report, "timing_frames")), 100);
}

// Before the click the page shows the poster: the frame the headless player
// shows at the wait, scaled to the canvas's place; and the link preview's
// tags point at it.
TEST_F(WebPageTest, BeforeTheClickThePosterShowsTheWaitingScreen) {
    FrameAtEnter atEnter;
    frontend::PresentationOptions headless;
    std::string error;
    ASSERT_TRUE(frontend::parseKeyScript("enter@wait+1", headless.keys, error)) << error;
    headless.observers.push_back(&atEnter);
    frontend::runPresentation(app::playerProgram(), headless);
    ASSERT_GT(atEnter.frame, 0u);

    const fs::path shot = folder / "poster-shown.png";
    const Report report = drive("--poster-shot " + shot.string() + " --play-seconds 1");
    EXPECT_EQ(first(report, "errors"), "0");
    EXPECT_EQ(first(report, "poster_box"), "960x720");
    EXPECT_EQ(first(report, "og_image"), "poster.png");
    EXPECT_EQ(first(report, "twitter_card"), "summary_large_image");
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(frontend::readPng(shot.string(), pixels, width, height, error)) << error;
    const std::vector<uint32_t> frame = testing_support::headlessFrame(app::playerProgram(), atEnter.frame);
    ASSERT_FALSE(frame.empty());
    EXPECT_GT(testing_support::expectScaledFrame(pixels, width, {0, 0, width, height}, frame), width * height / 2);
}

// A gallery of three as a visitor uses it: the grid's thumbnails are the
// posters; the arrow and Enter open the second, which plays to its end; and
// Escape goes back to the grid.
TEST_F(WebPageTest, AGalleryOpensFromItsGridPlaysAndReturns) {
    const std::string art = TEXTSHOW_ART_FIXTURES_DIR "/";
    ASSERT_TRUE(makeGallery(art + "endoom.bin " + art + "bs-alove.ans " + TEXTSHOW_EXECUTABLE));
    const Report report = driveIn(folder / "gallery", "--gallery-flow 1");
    EXPECT_EQ(first(report, "errors"), "0");
    EXPECT_EQ(first(report, "gallery_tiles"), "3");
    EXPECT_EQ(first(report, "thumbnails_loaded"), "endoom.png bs-alove.png show-textshow.png");
    EXPECT_EQ(first(report, "opened"), "bs-alove.html");
    EXPECT_EQ(first(report, "outcome"), "exited");
    EXPECT_EQ(first(report, "back_on_grid"), "true");
}

// A gallery's page loads its block from the file beside it (the module is
// the gallery's one), shows its own poster, and Escape takes it back to the
// grid, to the thumbnail that opened it, where the arrows move between the
// thumbnails.
TEST_F(WebPageTest, AGalleryPagePlaysItsBlockAndEscapeReturnsToTheGrid) {
    const std::string art = TEXTSHOW_ART_FIXTURES_DIR "/";
    ASSERT_TRUE(makeGallery(art + "endoom.bin " + art + "bs-alove.ans"));
    const Report report = driveIn(folder / "gallery", "--page bs-alove.html --play-seconds 1 --expect-gallery 1");
    EXPECT_EQ(first(report, "errors"), "0");
    EXPECT_EQ(first(report, "title"), "ansilove by burps");
    // The block with its extension: version 2's fields (the art's SAUCE
    // record asks for 8-dot cells), all 59 rows of the art, and the record
    // itself (its end-of-file mark and 128 bytes).
    EXPECT_EQ(first(report, "block_bytes"), std::to_string(38101 + 67 + 59 * 160 + 1 + 128));
    EXPECT_EQ(first(report, "poster_before_start"), "true");
    EXPECT_EQ(first(report, "gallery_tiles"), "2");
    EXPECT_EQ(first(report, "focused"), "bs-alove.html");
    EXPECT_EQ(first(report, "focused_after_left"), "endoom.html");
}

// A gallery on a 390-pixel phone with touch: two thumbnails a row; a tap
// opens one and starts it; the on-screen Page Down and a finger's drag
// scroll tall art at the prompt; a tap is Enter; Escape goes back to the
// thumbnail that was opened, where the grid was scrolled to. The page's
// download links give the bytes the tool wrote, build's for the players.
TEST_F(WebPageTest, AGalleryOnAPhoneScrollsByTouchAndReturnsToItsThumbnail) {
    const std::vector<uint8_t> art = writeTallArt(folder / "tall.bin");
    const std::string fixtures = TEXTSHOW_ART_FIXTURES_DIR "/";
    std::string pack;
    for (const char* name : {"endoom.bin", "bs-alove.ans", "bs-alove.bin", "bs-alove.xb", "bs-ansilove.ans"}) {
        pack += fixtures + name + " ";
    }
    const std::string inputs = " --self-scroll 0 --prompt-row 0 --open none --reveal fadein --close none ";
    ASSERT_TRUE(makeGallery(pack + pack + (folder / "tall.bin").string() + inputs));

    // The prompt: a second after the presentation first reads the keyboard.
    const std::string tool = TEXTSHOW_AUTHOR_EXECUTABLE;
    ASSERT_EQ(testing_support::runCommand(tool + " build --screen " + (folder / "tall.bin").string() + inputs + "-o " +
                                          (folder / "tall-linux").string() + " --block-out " +
                                          (folder / "tall.block").string())
                  .exitCode,
              0);
    const uint64_t firstRead = PlayerWithBlock(testing_support::readBytes(folder / "tall.block")).firstKeyboardReadFrame();
    ASSERT_GT(firstRead, 0u);
    const fs::path saved = folder / "saved";
    const Report report =
        driveIn(folder / "gallery", "--viewport 390x844 --phone-flow 1 --prompt-frame " +
                                        std::to_string(firstRead + 70) + " --save-downloads " + saved.string());
    EXPECT_EQ(first(report, "errors"), "0") << first(report, "failure");
    const std::pair<const char*, const char*> seen[] = {
        {"grid_columns", "2"},
        {"grid_scrolled", "true"},
        {"opened", "tall.html"},
        {"canvas_width", "390"},
        {"keys_shown", "true"},
        {"still_at_prompt", "true"},  // the art scrolls only when told
        {"page_down_button_scrolls", "true"},
        {"drag_scrolls", "true"},
        {"state_after_drag", "playing"},  // a drag is no tap
        {"outcome", "exited"},
        {"focused_after_escape", "tall.html"},
        {"scroll_kept", "true"},
    };
    for (const auto& [key, value] : seen) {
        EXPECT_EQ(first(report, key), value) << key;
    }

    EXPECT_EQ(testing_support::readBytes(saved / "tall.bin"), art);
    EXPECT_EQ(testing_support::readBytes(saved / "tall"), testing_support::readBytes(folder / "tall-linux"));
    EXPECT_EQ(testing_support::readBytes(saved / "tall.cmf"),
              testing_support::readBytes(folder / "gallery" / "downloads" / "tall" / "song" / "tall.cmf"));
    EXPECT_EQ(testing_support::readBytes(saved / "tall.zip"),
              testing_support::readBytes(folder / "gallery" / "downloads" / "tall" / "dos" / "tall.zip"));
}

TEST_F(WebPageTest, OpenedFromAFileItPlaysWhereTheBrowserAllowsItAndSaysWhyWhereNot) {
    const Report refused = drive("--from-file 1 --play-seconds 1", 3);
    EXPECT_NE(first(refused, "page_failed").find("Serve the folder instead"), std::string::npos)
        << first(refused, "page_failed");

    const Report allowed = drive("--from-file 1 --browser-flag --allow-file-access-from-files --play-seconds 1");
    EXPECT_EQ(first(allowed, "errors"), "0");
    EXPECT_EQ(first(allowed, "outcome"), "stopped");
}

}  // namespace

// What textshow-author web writes besides the player: the poster (the
// revealed screen, as the headless player shows it while it waits for
// Enter), the favicon drawn from it, the page's title and link preview, and
// presentation.json.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "frontend/outputs/png_writer.h"
#include "support/file_contents.h"
#include "support/midi_test_files.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const std::string kAuthor = TEXTSHOW_AUTHOR_EXECUTABLE;
const std::string kPlayer = TEXTSHOW_EXECUTABLE;
const fs::path kArt = fs::path(TEXTSHOW_ART_FIXTURES_DIR);

using testing_support::readText;

void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A short ANSI screen with a SAUCE record naming `title` and `author`.
std::string ansiWithSauce(const std::string& title, const std::string& author) {
    std::string record = "SAUCE00";
    const auto field = [&record](const std::string& text, std::size_t width) {
        record += text.substr(0, width) + std::string(width - std::min(width, text.size()), ' ');
    };
    field(title, 35);
    field(author, 20);
    field("", 20);
    field("20261225", 8);
    record += std::string(4, '\0');                 // file size
    record += std::string{'\x01', '\x01'};          // character data, ANSI
    record += std::string{'\x50', '\0', '\x19', '\0'};  // 80 columns, 25 rows
    record += std::string(4, '\0');
    record += std::string(2, '\0');                 // no comments, no flags
    record += std::string(22, '\0');
    return "\x1b[1;33mhello\r\n\x1a" + record;
}

class WebPageHeadTest : public testing_support::TempFolderTest {
protected:
    WebPageHeadTest() : TempFolderTest("web_page_head.") {}

    void SetUp() override {
        TempFolderTest::SetUp();
        // The page's files as the build makes them, but small: a head with
        // the title and favicon the command fills in.
        fs::create_directories(folder / "template");
        write(folder / "template" / "index.html",
              "<head>\n<title>textshow</title>\n<link rel=\"icon\" href=\"data:,\">\n</head>\n");
        write(folder / "template" / "textshow.js", "//");
        write(folder / "template" / "textshow.wasm", std::string("\0asm\x01\0\0\0", 8));
    }

    testing_support::CommandResult web(const std::string& arguments) const {
        return testing_support::runCommand(kAuthor + " web " + arguments + " -o " + (folder / "page").string() +
                                           " --template " + (folder / "template").string());
    }
    std::string page() const { return readText(folder / "page" / "index.html"); }
};

TEST_F(WebPageHeadTest, TheTitleIsTheArtsThenTheSongsThenTheProgramsEscaped) {
    write(folder / "named.ans", ansiWithSauce("Tom & Jerry <3", "A\"B"));
    write(folder / "untitled.mid",
          [] {
              const Bytes midi = midi_test::midiFile(
                  0, 480, {midi_test::Track().at(0, {0x90, 60, 90}).at(480, {0x90, 60, 0}).end()});
              return std::string(midi.begin(), midi.end());
          }());
    const struct Case {
        const char* name;
        std::string arguments;
        std::string htmlTitle;
        std::string jsonTitle;
    } cases[] = {
        {"SAUCE title and author", "--screen " + (folder / "named.ans").string(),
         "<title>Tom &amp; Jerry &lt;3 by A&quot;B</title>", R"("title": "Tom & Jerry <3 by A\"B")"},
        {"no SAUCE: the built-in song's title", "--screen " + (kArt / "endoom.bin").string(),
         "<title>Sixteen Colours</title>", R"("title": "Sixteen Colours")"},
        {"no SAUCE, a song without a title", "--screen " + (kArt / "endoom.bin").string() + " --song " +
         (folder / "untitled.mid").string(), "<title>textshow</title>", R"("title": "textshow")"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const testing_support::CommandResult result = web(testCase.arguments);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_NE(page().find(testCase.htmlTitle), std::string::npos) << page();
        EXPECT_NE(readText(folder / "page" / "presentation.json").find(testCase.jsonTitle), std::string::npos)
            << readText(folder / "page" / "presentation.json");
        EXPECT_EQ(page().find("<title>Tom & Jerry"), std::string::npos) << "unescaped text in the page";
    }
}

// The link preview's addresses are absolute with --url, relative without;
// an address that is not plainly http(s), or would break out of the
// attribute, is refused before anything is written.
TEST_F(WebPageHeadTest, TheLinkPreviewPointsAtThePoster) {
    const std::string screen = "--screen " + (kArt / "endoom.bin").string();
    ASSERT_EQ(web(screen).exitCode, 0);
    EXPECT_NE(page().find(R"(<meta property="og:image" content="poster.png">)"), std::string::npos) << page();
    EXPECT_NE(page().find(R"(<meta name="twitter:card" content="summary_large_image">)"), std::string::npos);
    EXPECT_EQ(page().find("og:url"), std::string::npos);

    ASSERT_EQ(web(screen + " --url https://example.org/art/show").exitCode, 0);
    EXPECT_NE(page().find(R"(<meta property="og:image" content="https://example.org/art/show/poster.png">)"),
              std::string::npos)
        << page();
    EXPECT_NE(page().find(R"(<meta property="og:url" content="https://example.org/art/show/">)"), std::string::npos);

    fs::remove_all(folder / "page");
    for (const char* bad : {"javascript:alert(1)", "ftp://example.org/", "https://example.org/\"><b>", "https://"}) {
        SCOPED_TRACE(bad);
        const testing_support::CommandResult result = web(screen + " --url '" + bad + "'");
        EXPECT_EQ(result.exitCode, 2) << result.output;
        EXPECT_NE(result.output.find("--url: takes an http:// or https:// address"), std::string::npos) << result.output;
        EXPECT_FALSE(fs::exists(folder / "page"));
    }
}

std::vector<uint32_t> pixelsOf(const fs::path& path, int& width, int& height) {
    std::vector<uint32_t> pixels;
    std::string error;
    EXPECT_TRUE(frontend::readPng(path.string(), pixels, width, height, error)) << error;
    return pixels;
}

// The poster is the frame the player shows while it waits for Enter (with
// a prompt line, drawn): the player's own screenshot of the moment Enter
// comes, a second into the wait. The favicon is a 32x32 PNG in the page
// itself.
TEST_F(WebPageHeadTest, ThePosterIsTheWaitingScreenAndTheFaviconIsDrawnFromIt) {
    const std::string inputs = "--screen " + (kArt / "bs-alove.ans").string() + " --prompt-row 23";
    ASSERT_EQ(web(inputs).exitCode, 0);
    const auto built = testing_support::runCommand(kAuthor + " build " + inputs + " --block-out " +
                                                   (folder / "block.bin").string());
    ASSERT_EQ(built.exitCode, 0) << built.output;

    // When the player first reads the keyboard, from its trace.
    const std::string player = kPlayer + " --block " + (folder / "block.bin").string() + " --display none";
    ASSERT_EQ(testing_support::runCommand(player + " --keys enter@wait+1 --trace " + (folder / "trace.jsonl").string())
                  .exitCode,
              0);
    std::ifstream trace(folder / "trace.jsonl");
    double waitSeconds = 0;
    for (std::string line; std::getline(trace, line);) {
        if (line.find(R"("ev":"in","port":96,)") != std::string::npos) {
            waitSeconds = std::stod(line.substr(line.find(':') + 1)) / 1e9;
            break;
        }
    }
    ASSERT_GT(waitSeconds, 1.0);
    const fs::path shot = folder / "waiting.png";
    ASSERT_EQ(testing_support::runCommand(player + " --keys enter@wait+1 --screenshot " + shot.string() + "@" +
                                          std::to_string(waitSeconds + 1.0))
                  .exitCode,
              0);
    int width = 0, height = 0, shotWidth = 0, shotHeight = 0;
    const std::vector<uint32_t> poster = pixelsOf(folder / "page" / "poster.png", width, height);
    EXPECT_EQ(width, 640);  // the art's record asks for 8-dot cells
    EXPECT_EQ(height, 400);
    EXPECT_TRUE(poster == pixelsOf(shot, shotWidth, shotHeight)) << "the poster is not the waiting screen";

    const std::string html = page();
    const std::string prefix = R"(<link rel="icon" type="image/png" href="data:image/png;base64,)";
    const std::size_t at = html.find(prefix);
    ASSERT_NE(at, std::string::npos) << html;
    const std::string encoded = html.substr(at + prefix.size(), html.find('"', at + prefix.size()) - at - prefix.size());
    write(folder / "encoded.txt", encoded);
    ASSERT_EQ(testing_support::runCommand("base64 -d " + (folder / "encoded.txt").string() + " > " +
                                          (folder / "favicon.png").string())
                  .exitCode,
              0);
    const std::vector<uint32_t> favicon = pixelsOf(folder / "favicon.png", width, height);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);
    EXPECT_NE(std::adjacent_find(favicon.begin(), favicon.end(), std::not_equal_to<>()), favicon.end())
        << "a favicon of one colour";
}

}  // namespace

namespace {

// A gallery: one grid page, one shared player (script and module), and for
// each presentation its page, block, poster and details; screens given
// become presentations with the other inputs, presentations stay as they are.
TEST_F(WebPageHeadTest, AGalleryLinksAPageAPresentationToOneSharedPlayer) {
    const auto built = testing_support::runCommand(kAuthor + " build --screen " + (kArt / "endoom.bin").string() +
                                                   " --reveal unfold --block-out " + (folder / "own.bin").string());
    ASSERT_EQ(built.exitCode, 0) << built.output;
    const testing_support::CommandResult result =
        web("--gallery --no-downloads " + (kArt / "bs-alove.ans").string() + " " + (kArt / "endoom.bin").string() + " " +
            (folder / "own.bin").string() + " " + (kArt / "endoom.bin").string() + " --reveal rollin --prompt-row 20");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("bs-alove.ans\": the art is 59 rows high"), std::string::npos)
        << "a warning names the screen it is about\n" << result.output;
    const fs::path out = folder / "page";
    const std::string names[] = {"bs-alove", "endoom", "own", "endoom-2"};
    std::set<std::string> expected = {"index.html", "textshow.js", "textshow.wasm"};
    for (const std::string& name : names) {
        for (const char* extension : {".html", ".block", ".png", ".json"}) {
            expected.insert(name + extension);
        }
    }
    std::set<std::string> written;
    for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
        written.insert(entry.path().filename().string());
    }
    EXPECT_EQ(written, expected);

    const std::string grid = readText(out / "index.html");
    std::size_t at = 0;
    for (const std::string& name : names) {
        const std::size_t link = grid.find("<a href=\"" + name + ".html\"><img src=\"" + name + ".png\"", at);
        ASSERT_NE(link, std::string::npos) << name << " missing from the grid, or out of order\n" << grid;
        at = link;
    }
    EXPECT_NE(grid.find("ansilove by burps"), std::string::npos);
    EXPECT_NE(grid.find("slides down &middot; rolls in &middot; fades out"), std::string::npos) << "a screen's options";
    EXPECT_NE(grid.find("slides down &middot; unfolds &middot; fades out"), std::string::npos)
        << "a presentation's own options";
    EXPECT_NE(grid.find("song 1:36"), std::string::npos);

    const std::string page = readText(out / "bs-alove.html");
    EXPECT_NE(page.find(R"(<meta name="textshow-block" content="bs-alove.block">)"), std::string::npos) << page;
    EXPECT_NE(page.find(R"(<meta name="textshow-gallery" content="index.html">)"), std::string::npos);
    // The template's page has no poster style to point elsewhere; its head does.
    EXPECT_NE(page.find(R"(<meta property="og:image" content="bs-alove.png">)"), std::string::npos);

    // The blocks are the presentations: the same screen twice with the same
    // inputs gives the same block, and a presentation given is kept whole.
    EXPECT_EQ(testing_support::readBytes(out / "endoom.block"), testing_support::readBytes(out / "endoom-2.block"));
    EXPECT_EQ(testing_support::readBytes(out / "own.block"), testing_support::readBytes(folder / "own.bin"));
    EXPECT_EQ(testing_support::readBytes(out / "textshow.wasm"), testing_support::readBytes(folder / "template" / "textshow.wasm"));
}

TEST_F(WebPageHeadTest, AStrictGalleryRefusesWhatIsNeitherAPresentationNorAScreen) {
    write(folder / "empty.bin", "");
    const testing_support::CommandResult result =
        web("--gallery --strict " + (kArt / "endoom.bin").string() + " " + (folder / "empty.bin").string());
    EXPECT_EQ(result.exitCode, 3) << result.output;
    EXPECT_NE(result.output.find("empty.bin\" is neither a presentation nor a screen"), std::string::npos)
        << result.output;
    EXPECT_FALSE(fs::exists(folder / "page" / "index.html"));
}

}  // namespace

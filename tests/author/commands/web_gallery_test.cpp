// A gallery of a real pack: files it cannot read are left out with a
// warning that names them and why (--strict refuses them all); captions
// keep the files' own names; the grid takes its folder's name or --title;
// and each page offers its downloads, the bytes build writes.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "author/executables/dos_bundle.h"
#include "support/file_contents.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "support/zip_members.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testing_support::readBytes;
using testing_support::readText;

const std::string kAuthor = TEXTSHOW_AUTHOR_EXECUTABLE;
const fs::path kArt = fs::path(TEXTSHOW_ART_FIXTURES_DIR);

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

class WebGalleryTest : public testing_support::TempFolderTest {
protected:
    WebGalleryTest() : TempFolderTest("web_gallery.") {}

    void SetUp() override {
        TempFolderTest::SetUp();
        // The page's files, small: the head the command fills in and the
        // place of the downloads.
        fs::create_directories(folder / "template");
        std::ofstream(folder / "template" / "index.html")
            << "<head>\n<title>textshow</title>\n<link rel=\"icon\" href=\"data:,\">\n</head>\n"
               "<nav id=\"downloads\" hidden></nav>\n<aside id=\"record\" hidden></aside>\n";
        std::ofstream(folder / "template" / "textshow.js") << "//";
        std::ofstream(folder / "template" / "textshow.wasm") << std::string("\0asm\x01\0\0\0", 8);
        fs::create_directories(folder / "pack");
    }

    fs::path gallery() const { return folder / "pack-web"; }

    testing_support::CommandResult web(const std::string& arguments) const {
        return testing_support::runCommand(kAuthor + " web --gallery " + arguments + " -o " + quoted(gallery()) +
                                           " --template " + quoted(folder / "template"));
    }
    fs::path packFile(const std::string& name, const fs::path& copyOf) const {
        fs::copy_file(copyOf, folder / "pack" / name);
        return folder / "pack" / name;
    }
};

TEST_F(WebGalleryTest, LeavesOutWhatItCannotReadAndSaysWhichAndWhy) {
    std::ofstream(folder / "pack" / "empty.bin");
    std::ofstream(folder / "pack" / "picture.png") << "\x89PNG\r\n\x1A\n and so on";
    const std::string pack = quoted(kArt / "endoom.bin") + " " + quoted(folder / "pack" / "empty.bin") + " " +
                             quoted(folder / "pack" / "picture.png") + " " + quoted(kArt / "bs-alove.ans");
    const testing_support::CommandResult built = web(pack);
    ASSERT_EQ(built.exitCode, 0) << built.output;
    EXPECT_NE(built.output.find("warning: \"" + (folder / "pack" / "empty.bin").string() +
                                "\" is neither a presentation nor a screen: "),
              std::string::npos)
        << built.output;
    EXPECT_NE(built.output.find("the file is empty; left out of the gallery"), std::string::npos) << built.output;
    EXPECT_NE(built.output.find("warning: \"" + (folder / "pack" / "picture.png").string() + "\""), std::string::npos)
        << built.output;
    EXPECT_NE(built.output.find("a gallery of 2 presentations; 2 files skipped\n"), std::string::npos) << built.output;
    const std::string grid = readText(gallery() / "index.html");
    EXPECT_NE(grid.find("href=\"endoom.html\""), std::string::npos);
    EXPECT_NE(grid.find("href=\"bs-alove.html\""), std::string::npos);
    EXPECT_EQ(grid.find("empty"), std::string::npos);

    // --strict: today's refusal, and nothing written.
    fs::remove_all(gallery());
    const testing_support::CommandResult strict = web("--strict " + pack);
    EXPECT_EQ(strict.exitCode, 3) << strict.output;
    EXPECT_NE(strict.output.find("empty.bin\" is neither a presentation nor a screen"), std::string::npos)
        << strict.output;
    EXPECT_FALSE(fs::exists(gallery()));

    // Nothing readable at all is an error, not an empty grid.
    const testing_support::CommandResult none =
        web(quoted(folder / "pack" / "empty.bin") + " " + quoted(folder / "pack" / "picture.png"));
    EXPECT_EQ(none.exitCode, 3) << none.output;
    EXPECT_NE(none.output.find("none of the 2 files given is a presentation or a screen"), std::string::npos)
        << none.output;
    EXPECT_FALSE(fs::exists(gallery()));

    // The options of a gallery are refused without one.
    const testing_support::CommandResult single =
        testing_support::runCommand(kAuthor + " web --strict " + quoted(kArt / "endoom.bin") + " -o " +
                                    quoted(folder / "single"));
    EXPECT_EQ(single.exitCode, 2) << single.output;
}

// Every file of a folder, by its path in it.
std::map<fs::path, Bytes> filesOf(const fs::path& top) {
    std::map<fs::path, Bytes> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top)) {
        if (entry.is_regular_file()) {
            files[entry.path().lexically_relative(top)] = readBytes(entry.path());
        }
    }
    return files;
}

// Presentations made side by side write the gallery one after another
// writes, file for file, and say the same in the same order: each file's
// warnings, the files left out, the summary. The pack mixes what warns
// (tall art, an XBin), what is left out, and stems shared (so the names
// hang on which files were kept).
TEST_F(WebGalleryTest, ManyJobsWriteWhatOneJobWrites) {
    std::ofstream(folder / "pack" / "empty.bin");
    std::ofstream(folder / "pack" / "picture.png") << "\x89PNG\r\n\x1A\n and so on";
    std::string pack;
    for (const fs::path& file : {kArt / "bs-alove.ans", folder / "pack" / "empty.bin", kArt / "endoom.bin",
                                 kArt / "bs-alove.xb", folder / "pack" / "picture.png", kArt / "bs-ansilove.ans",
                                 packFile("endoom.ans", kArt / "bs-ansilove.ans")}) {
        pack += quoted(file) + " ";
    }
    const testing_support::CommandResult oneJob = web("--jobs 1 " + pack);
    ASSERT_EQ(oneJob.exitCode, 0) << oneJob.output;
    ASSERT_NE(oneJob.output.find("a gallery of 5 presentations; 2 files skipped\n"), std::string::npos)
        << oneJob.output;
    const std::map<fs::path, Bytes> oneJobFiles = filesOf(gallery());
    ASSERT_TRUE(oneJobFiles.contains("endoom.ans.html"));
    for (const char* jobs : {"--jobs 4", ""}) {
        const testing_support::CommandResult many = web(jobs + std::string(" ") + pack);
        ASSERT_EQ(many.exitCode, 0) << many.output;
        EXPECT_EQ(many.output, oneJob.output) << jobs;
        EXPECT_TRUE(filesOf(gallery()) == oneJobFiles) << jobs;
    }
    // --strict stops at the first file it refuses, as one job does.
    const testing_support::CommandResult strictOne = web("--strict --jobs 1 " + pack);
    const testing_support::CommandResult strictMany = web("--strict --jobs 4 " + pack);
    EXPECT_EQ(strictOne.exitCode, 3) << strictOne.output;
    EXPECT_EQ(strictMany.exitCode, 3) << strictMany.output;
    EXPECT_EQ(strictMany.output, strictOne.output);
}

// Captions are the files' names, with the extension where stems are
// shared; the page names are safe; a thumbnail's text is the art's title
// and author; the effects read as words; the title is the folder's name.
TEST_F(WebGalleryTest, CaptionsKeepTheFilesOwnNames) {
    const fs::path odd = packFile("cl!-al02.bin", kArt / "endoom.bin");
    const testing_support::CommandResult built =
        web("--no-downloads " + quoted(kArt / "bs-alove.bin") + " " + quoted(kArt / "bs-alove.xb") + " " +
            quoted(kArt / "bs-alove.ans") + " " + quoted(odd) + " --open fold --reveal unfold --close none");
    ASSERT_EQ(built.exitCode, 0) << built.output;
    const std::string grid = readText(gallery() / "index.html");
    for (const char* tile :
         {R"(<a href="bs-alove.bin.html"><img src="bs-alove.bin.png" alt="bs-alove.bin" loading="lazy"><span class="title">bs-alove.bin</span><span>59 rows &middot; song 1:36 &middot; folds &middot; unfolds</span>)",
          R"(<a href="bs-alove.xb.html"><img src="bs-alove.xb.png" alt="bs-alove.xb" loading="lazy"><span class="title">bs-alove.xb</span>)",
          R"(<a href="bs-alove.ans.html"><img src="bs-alove.ans.png" alt="ansilove by burps" loading="lazy"><span class="title">bs-alove.ans</span><span class="byline">ansilove by burps</span>)",
          R"(<a href="cl~21-al02.html"><img src="cl~21-al02.png" alt="cl!-al02" loading="lazy"><span class="title">cl!-al02</span>)"}) {
        EXPECT_NE(grid.find(tile), std::string::npos) << tile << "\n" << grid;
    }
    EXPECT_TRUE(fs::exists(gallery() / "cl~21-al02.block"));
    EXPECT_NE(grid.find("<title>pack-web</title>"), std::string::npos);
    EXPECT_NE(grid.find("<h1>pack-web</h1>"), std::string::npos);
    EXPECT_FALSE(fs::exists(gallery() / "downloads"));
    EXPECT_EQ(readText(gallery() / "cl~21-al02.html").find("Downloads"), std::string::npos);

    const testing_support::CommandResult titled = web("--no-downloads --title 'Pack & <friends>' " + quoted(odd));
    ASSERT_EQ(titled.exitCode, 0) << titled.output;
    EXPECT_NE(readText(gallery() / "index.html").find("<h1>Pack &amp; &lt;friends&gt;</h1>"), std::string::npos);
}

// Each page's links lead to the art as it was given, the presentation as
// build writes it for Linux and for DOS (in a .zip with the driver and a
// batch file that loads it), and the song.
TEST_F(WebGalleryTest, EachPageOffersTheArtThePlayersAndTheSong) {
    const fs::path art = packFile("cl!-al02.bin", kArt / "endoom.bin");
    const std::string inputs = " --song " + quoted(TEXTSHOW_BUILTIN_SONG_CMF) + " --reveal rollin --prompt-row 20";
    const testing_support::CommandResult built = web(quoted(art) + inputs);
    ASSERT_EQ(built.exitCode, 0) << built.output;
    const std::string page = readText(gallery() / "cl~21-al02.html");
    std::map<std::string, fs::path> linked;
    // Each <a href="PATH" download="NAME">. (Read by hand: GCC 12 at -O2
    // warns falsely inside std::regex.)
    const std::string opening = "<a href=\"";
    for (std::size_t at = page.find(opening); at != std::string::npos; at = page.find(opening, at + 1)) {
        const std::size_t pathStart = at + opening.size();
        const std::size_t pathEnd = page.find('"', pathStart);
        const std::string between = "\" download=\"";
        if (pathEnd == std::string::npos || page.compare(pathEnd, between.size(), between) != 0) {
            continue;
        }
        const std::size_t nameStart = pathEnd + between.size();
        const std::size_t nameEnd = page.find('"', nameStart);
        if (nameEnd != std::string::npos) {
            linked[page.substr(nameStart, nameEnd - nameStart)] = gallery() / page.substr(pathStart, pathEnd - pathStart);
        }
    }
    ASSERT_TRUE(linked.contains("cl!-al02.bin")) << page;
    ASSERT_TRUE(linked.contains("cl!-al02")) << page;
    ASSERT_TRUE(linked.contains("builtin_song.cmf")) << page;
    EXPECT_EQ(linked["cl!-al02.bin"].lexically_relative(gallery()), "downloads/cl~21-al02/art/cl~21-al02.bin");
    EXPECT_EQ(readBytes(linked["cl!-al02.bin"]), readBytes(art));
    EXPECT_EQ(readBytes(linked["builtin_song.cmf"]), readBytes(TEXTSHOW_BUILTIN_SONG_CMF));

    ASSERT_EQ(testing_support::runCommand(kAuthor + " build --screen " + quoted(art) + inputs + " -o " +
                                          quoted(folder / "linux"))
                  .exitCode,
              0);
    EXPECT_EQ(readBytes(linked["cl!-al02"]), readBytes(folder / "linux"));
    EXPECT_TRUE((fs::status(linked["cl!-al02"]).permissions() & fs::perms::owner_exec) != fs::perms::none);
#ifdef TEXTSHOW_DOS_PLAYER
    ASSERT_TRUE(linked.contains("cl!-al02.zip")) << page;
    ASSERT_EQ(testing_support::runCommand(kAuthor + " build --target dos --screen " + quoted(art) + inputs + " -o " +
                                          quoted(folder / "dos.exe"))
                  .exitCode,
              0);
    // The batch file that loads the driver and runs the program, as build writes one.
    const std::string batch = author::dosBatchText("TEXTSHOW.EXE");
    const testing_support::ZipMembers expected = {
        {"TEXTSHOW.EXE", readBytes(folder / "dos.exe")},
        {"TEXTFM.COM", readBytes(fs::path(TEXTSHOW_DOS_PLAYER).parent_path() / "TEXTFM.COM")},
        {"SHOW.BAT", Bytes(batch.begin(), batch.end())}};
    EXPECT_EQ(testing_support::zipMembers(readBytes(linked["cl!-al02.zip"])), expected);
#endif
}

// ANSI art whose SAUCE record is anyone's text: markup, ampersands and
// quotes in its title, author and comments.
std::string hostileArt() {
    std::string record(128, ' ');
    record.replace(0, 7, "SAUCE00");
    const std::string title = "<script>alert(\"x\")</script>";
    record.replace(7, title.size(), title);
    record.replace(42, 9, "A & B's X");
    record.replace(62, 5, "<grp>");
    record.replace(82, 8, "19970304");
    for (std::size_t at = 90; at < 128; ++at) {
        record[at] = '\0';
    }
    record[94] = 1;
    record[95] = 1;
    record[104] = 1;
    std::string comment(64, ' ');
    comment.replace(0, 23, "</pre><b>bold</b> & \"q\"");
    return "\x1B[1;31mHostile\x1B[0m\r\n\x1A" + std::string("COMNT") + comment + record;
}

TEST_F(WebGalleryTest, CaptionsAndPagesGiveTheArtsRecordEscaped) {
    std::ofstream(folder / "pack" / "one.asc", std::ios::binary) << "Plain \xB0\xB1\xB2\xDB text\r\n";
    std::ofstream(folder / "pack" / "hostile.ans", std::ios::binary) << hostileArt();
    const testing_support::CommandResult built = web(quoted(folder / "pack" / "one.asc") + " " +
                                                     quoted(folder / "pack" / "hostile.ans") + " " +
                                                     quoted(kArt / "endoom.bin"));
    ASSERT_EQ(built.exitCode, 0) << built.output;
    EXPECT_NE(built.output.find("a gallery of 3 presentations\n"), std::string::npos) << built.output;

    // Untitled pieces go by their files' names, not the song's title they
    // share; they have no record to show.
    for (const std::string name : {"one", "endoom"}) {
        SCOPED_TRACE(name);
        const std::string page = readText(gallery() / (name + ".html"));
        EXPECT_NE(page.find("<title>" + name + "</title>"), std::string::npos) << page;
        EXPECT_NE(page.find("<aside id=\"record\" hidden></aside>"), std::string::npos) << page;
        EXPECT_NE(readText(gallery() / (name + ".json")).find("\"record\": null"), std::string::npos);
    }
    const std::string grid = readText(gallery() / "index.html");
    EXPECT_NE(grid.find("alt=\"one\""), std::string::npos) << grid;
    EXPECT_NE(grid.find("alt=\"endoom\""), std::string::npos) << grid;

    // Every field escaped, in the page, the grid and the json.
    const std::string escapedTitle = "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;";
    const std::string page = readText(gallery() / "hostile.html");
    for (const std::string& shown :
         {"<title>" + escapedTitle + " by A &amp; B&#39;s X</title>", "<dt>Title</dt><dd>" + escapedTitle + "</dd>",
          std::string("<dt>Author</dt><dd>A &amp; B&#39;s X</dd>"), std::string("<dt>Group</dt><dd>&lt;grp&gt;</dd>"),
          std::string("<dt>Date</dt><dd>1997-03-04</dd>"),
          std::string("<pre>&lt;/pre&gt;&lt;b&gt;bold&lt;/b&gt; &amp; &quot;q&quot;\n</pre>")}) {
        EXPECT_NE(page.find(shown), std::string::npos) << shown << "\n" << page;
    }
    EXPECT_EQ(page.find("<script>alert"), std::string::npos) << page;
    EXPECT_EQ(page.find("<b>bold"), std::string::npos) << page;
    EXPECT_NE(grid.find("alt=\"" + escapedTitle + " by A &amp; B&#39;s X\""), std::string::npos) << grid;
    EXPECT_EQ(grid.find("<script>alert"), std::string::npos) << grid;
    const std::string json = readText(gallery() / "hostile.json");
    for (const std::string shown : {"\"title\": \"<script>alert(\\\"x\\\")</script>\"", "\"group\": \"<grp>\"",
                                    "\"date\": \"19970304\"", "\"dataType\": 1", "\"commentCount\": 1",
                                    "\"comments\": [\"</pre><b>bold</b> & \\\"q\\\"\"]"}) {
        EXPECT_NE(json.find(shown), std::string::npos) << shown << "\n" << json;
    }
}

}  // namespace

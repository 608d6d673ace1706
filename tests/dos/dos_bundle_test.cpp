// A DOS copy as build sends it: the .EXE, TEXTFM.COM and the batch file,
// taken out of the zip build wrote, run in DOSBox by the batch file alone:
// the driver is loaded (a second load is refused, naming its interrupt),
// the presentation plays its song (DOSBox's raw OPL capture holds notes
// keyed on) and exits with errorlevel 0.

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dos/dosbox_session.h"
#include "dos/dro_file.h"
#include "support/file_contents.h"
#include "support/run_command.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing_support::readBytes;
using testing_support::runCommand;

TEST(DosBundle, TheBatchFileFromTheZipLoadsTheDriverAndPlaysWithSound) {
    const fs::path folder = fs::temp_directory_path() / ("textshow-dos-bundle-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const auto built = runCommand(std::string(TEXTSHOW_AUTHOR_EXECUTABLE) + " build --target dos --screen " +
                                  TEXTSHOW_ART_FIXTURES_DIR + "/endoom.bin --open none --reveal none --close none -o " +
                                  (folder / "ALOVE.EXE").string() + " --zip " + (folder / "alove.zip").string());
    ASSERT_EQ(built.exitCode, 0) << built.output;
    EXPECT_NE(built.output.find("TEXTFM.COM (" ), std::string::npos) << built.output;
    EXPECT_TRUE(readBytes(folder / "TEXTFM.COM") == readBytes(TEXTSHOW_DOS_DRIVER)) << "not the build's driver";

    testing_support::DosboxSession dosbox("bundle");
    const auto unzipped = runCommand("unzip -o " + (folder / "alove.zip").string() + " -d " + dosbox.drive().string());
    ASSERT_EQ(unzipped.exitCode, 0) << unzipped.output;
    for (const char* name : {"ALOVE.EXE", "TEXTFM.COM", "ALOVE.BAT"}) {
        EXPECT_TRUE(readBytes(dosbox.drive() / name) == readBytes(folder / name)) << name << " differs in the zip";
    }
    dosbox.writeBatch({"pause > NUL", "call ALOVE.BAT", "if errorlevel 1 goto failed", "echo exit 0 > EXIT.TXT",
                       "TEXTFM.COM > LOAD2.TXT", "goto end", ":failed", "echo failed > EXIT.TXT", ":end"});
    std::string error;
    ASSERT_TRUE(dosbox.start(error)) << error;
    std::this_thread::sleep_for(1s);
    dosbox.pressKeys({"alt", "F2"});  // raw OPL capture on (tests/dos/dosbox.map)
    dosbox.pressKeys({"Return"});     // past the pause
    std::this_thread::sleep_for(6s);
    dosbox.pressKeys({"Return"});
    ASSERT_TRUE(dosbox.waitForExit(60s)) << "the presentation did not end";

    EXPECT_NE(dosbox.readFromDrive("EXIT.TXT").find("exit 0"), std::string::npos) << dosbox.log();
    EXPECT_NE(dosbox.readFromDrive("LOAD2.TXT").find("already loaded, at interrupt 0x80"), std::string::npos)
        << dosbox.readFromDrive("LOAD2.TXT");
    const std::vector<fs::path> captures = dosbox.capturedFiles(".dro");
    ASSERT_EQ(captures.size(), 1u) << dosbox.log();
    std::vector<testing_support::DroWrite> writes;
    ASSERT_TRUE(testing_support::parseDro(readBytes(captures.front()), writes, error)) << error;
    std::size_t keyedOn = 0;
    for (const testing_support::DroWrite& write : writes) {
        keyedOn += write.reg >= 0xB0 && write.reg <= 0xB8 && (write.value & 0x20) != 0 ? 1 : 0;
    }
    EXPECT_GT(keyedOn, 10u) << "the song did not sound: " << writes.size() << " OPL writes";
}

}  // namespace

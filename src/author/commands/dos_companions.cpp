/*
 * Checks whether a program's name will work under DOS, reads the FM driver that its song needs,
 * and writes that driver and a batch file next to the program. The driver passes between the
 * functions as bytes in memory, so a caller can learn that it is missing before writing anything.
 * When a zip is wanted, the program must already be on disk, because it is read back from there.
 */
#include "author/commands/dos_companions.h"

#include <filesystem>

#include "author/commands/presentation_inputs.h"
#include "author/executables/dos_bundle.h"
#include "common/atomic_file.h"
#include "common/file_reading.h"
#include "common/zip_archive.h"

namespace author {
namespace {

namespace fs = std::filesystem;

// Larger than any .COM program can be (a segment), and than the player.
constexpr std::size_t kMostDriverBytes = 64 * 1024;
constexpr std::size_t kMostProgramBytes = 16 * 1024 * 1024;

std::string sized(const std::string& name, std::size_t bytes) {
    return name + " (" + common::withThousands(bytes) + " bytes)";
}

}  // namespace

// Only the last part of the path is judged, so the folders above it may have long names.
std::string dosProgramNameProblem(const std::string& programPath) {
    const std::string name = fs::path(programPath).filename().string();
    if (isDosShortName(name, "EXE")) {
        return "";
    }
    return "\"" + name + "\" is not a name DOS can run: a DOS copy is named NAME.EXE, NAME at most 8 " +
           "letters, digits or !#$%&'()-@^_`{}~ (as ALOVE.EXE), so that its batch file and TEXTFM.COM " +
           "go beside it under the same rules";
}

bool readDosDriver(const std::string& dosTemplatePath, std::vector<uint8_t>& driver, std::string& error) {
    const std::string path = dosDriverPathFor(dosTemplatePath);
    if (!common::readFileUpTo(path, kMostDriverBytes, "a DOS driver", driver, error)) {
        // The reader's own message is kept inside this one, so the person sees both the cause and
        // what the driver is for.
        error = "the DOS FM driver: " + error +
                " (a DOS copy plays its song only with TEXTFM.COM loaded; put the build's beside the template)";
        return false;
    }
    return true;
}

bool writeDosCompanions(const std::string& programPath, const std::vector<uint8_t>& driver,
                        const std::string& zipPath, std::string& written, std::string& error) {
    const fs::path program(programPath);
    const std::string programName = program.filename().string();
    const std::string stem = program.stem().string();
    // The batch file's extension in the case of the program's, as a person
    // who writes "alove.exe" would write "alove.bat".
    const bool lowerCase = program.extension().string() == ".exe";
    // "out/alove.exe" gives "out/alove.bat"; any other spelling of the extension, such as
    // ALOVE.EXE or Alove.Exe, gives ".BAT". The stem keeps its case.
    const fs::path batchPath = program.parent_path() / (stem + (lowerCase ? ".bat" : ".BAT"));
    const fs::path driverPath = program.parent_path() / kDosDriverName;
    const std::string batch = dosBatchText(programName);
    // The driver is written first and a failure stops there, so no batch file is written that
    // would load a driver that could not be placed. If the batch file fails, the driver stays.
    if (!common::writeFileAtomically(driverPath.string(), driver, error) ||
        !common::writeFileAtomically(batchPath.string(), batch, error)) {
        return false;
    }
    written = ", " + sized(std::string(kDosDriverName), driver.size()) + " and " + batchPath.filename().string() +
              " beside it (run " + batchPath.filename().string() + " by its whole name: the bare name runs the .EXE, "
              "silent without its driver)";
    if (zipPath.empty()) {
        return true;
    }
    std::vector<uint8_t> programBytes;
    if (!common::readFileUpTo(programPath, kMostProgramBytes, "a DOS program", programBytes, error)) {
        return false;
    }
    const std::vector<uint8_t> batchBytes(batch.begin(), batch.end());
    std::vector<uint8_t> archive;
    // The zip's entry names go through dosUpperCase, while the files on disk keep the case they
    // were given. A failure from here on leaves the driver and batch file in place, with `written`
    // already describing them.
    if (!common::zipArchiveOf({{dosUpperCase(programName), programBytes},
                               {kDosDriverName, driver},
                               {dosUpperCase(batchPath.filename().string()), batchBytes}},
                              archive, error) ||
        !common::writeFileAtomically(zipPath, archive, error)) {
        return false;
    }
    written += "; " + sized(zipPath, archive.size()) + " holds the three";
    return true;
}

}  // namespace author

/*
 * Plays a presentation in the textshow player, or renders it to video, GIF, frames, sound and
 * screenshots. Both commands first get a block from choosePresentationBlock. runPlay writes it to
 * a temporary folder and starts the player as a program of its own, while runRender runs the
 * player inside this process, with the encoders watching as observers. A render checks its
 * arguments before it runs, and frames and video reach their final places only after the run and
 * the encoding have succeeded.
 */
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/player_program.h"
#include "author/executables/block_source.h"
#include "author/commands/commands.h"
#include "author/executables/executable_block.h"
#include "core/block/block.h"
#include "author/commands/presentation_choice.h"
#include "common/staged_folder.h"
#include "common/termination.h"
#include "author/commands/presentation_inputs.h"
#include "author/commands/process.h"
#include "author/commands/video_encoding.h"
#include "author/commands/ffmpeg_run.h"
#include "common/file_reading.h"
#include "frontend/common/presentation_run.h"
#include "frontend/common/progress_line.h"
#include "frontend/common/written_line.h"
#include "frontend/outputs/gif_writer.h"

namespace author {

namespace {

// A folder that lasts as long as the object. The constructor cannot return a failure, so callers
// must ask ready() before they use path(). Copying is ruled out because two destructors would
// remove the same folder.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::error_code code;
        const std::filesystem::path base = std::filesystem::temp_directory_path(code);
        if (code) {
            error_ = "no folder for temporary files: " + code.message();
            return;
        }
        // Named by the process, so a later run clears what a killed one left.
        common::removeStaleTemporaries(base, "textshow-author-");
        // The process ID keeps tools running at once apart, and the counter keeps apart the
        // folders of one process.
        path_ = base / ("textshow-author-" + std::to_string(getpid()) + "." + std::to_string(counter_++));
        // Registered before it is made, so a signal that arrives between the two steps still finds
        // it on the list to remove.
        common::registerTemporary(path_.string());
        // create_directories returns false for a folder that already exists, even without an error
        // code. That counts as a failure too, so the destructor removes only a folder this object
        // made.
        if (!std::filesystem::create_directories(path_, code) || code) {
            error_ = "cannot create \"" + path_.string() + "\": " + code.message();
            common::unregisterTemporary(path_.string());
            // An empty path is what ready() reports as failure, and it keeps the destructor from
            // removing anything.
            path_.clear();
        }
    }
    ~TemporaryFolder() {
        if (!path_.empty()) {
            std::error_code code;
            // Removed first and unregistered after, so a signal during the removal still leaves
            // the folder listed for cleaning up.
            std::filesystem::remove_all(path_, code);
            common::unregisterTemporary(path_.string());
        }
    }
    bool ready() const { return !path_.empty(); }
    const std::string& error() const { return error_; }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
    std::string error_;
};

// Whether `folder` holds nothing but frames ("frame-NNNNNN.png"): an earlier
// render's, which a new one replaces whole.
bool holdsOnlyFrames(const std::filesystem::path& folder) {
    // An empty folder passes, and subfolders are judged by name alone, not entered.
    std::error_code code;
    for (std::filesystem::directory_iterator entry(folder, code), end; !code && entry != end; entry.increment(code)) {
        const std::string name = entry->path().filename().string();
        // "frame-000123.png" has 6 + 6 + 4 = 16 characters. Searching from index 6, the first
        // character that is no digit must be the dot at 12, so "frame-00a123.png" stops at 8 and
        // is refused.
        if (name.size() != 16 || name.rfind("frame-", 0) != 0 || name.compare(12, 4, ".png") != 0 ||
            name.find_first_not_of("0123456789", 6) != 12) {
            return false;
        }
    }
    // A listing that broke off counts as a no: entries not seen might be files other than frames,
    // and the folder is to be replaced whole.
    return !code;
}

}  // namespace

int runPlay(const PlayRequest& request) {
    common::ExtendedBlock presentation;
    std::string error;
    if (!choosePresentationBlock(request.presentation, presentation, error)) {
        reportError(error);
        return kExitInput;
    }
    // The player reads the block from this folder, so it must outlive runProgram. Its destructor
    // clears it on every return below.
    const TemporaryFolder folder;
    if (!folder.ready()) {
        reportError(folder.error());
        return kExitOutput;
    }
    // The player takes the block and its extension as one file.
    const std::filesystem::path blockPath = folder.path() / "presentation.blk";
    const std::vector<uint8_t> bytes = common::extendedBlockBytes(presentation);
    std::ofstream file(blockPath, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes may reach the disk only on closing, so the check comes after it. A failed
    // open, write or close all leave the stream in a failed state, and one test covers them.
    file.close();
    if (!file) {
        reportError("cannot write the presentation to \"" + blockPath.string() + "\"");
        return kExitOutput;
    }
    std::vector<std::string> command = {defaultTemplatePath(), "--block", blockPath.string()};
    command.insert(command.end(), request.playerArguments.begin(), request.playerArguments.end());
    const int code = runProgram(command, error);
    // A negative code means the program gave no exit code of its own, and `error` says why. Any
    // other code is the player's and is passed on unchanged.
    if (code < 0) {
        reportError(error);
        return kExitInput;
    }
    return code;
}

// Returns 0 or one of the tool's exit codes. Mistakes in the arguments end it before any output is
// opened, and a failed run returns before the staged frames or the video are put in place.
int runRender(const RenderRequest& request) {
    common::ExtendedBlock presentation;
    std::string error;
    if (!choosePresentationBlock(request.presentation, presentation, error)) {
        reportError(error);
        return kExitInput;
    }
    const std::string& video = request.videoPath;
    const std::string& gif = request.gifPath;
    const std::string& frames = request.framesFolder;
    const std::string& wav = request.wavPath;
    const std::string& keys = request.keys;
    if (video.empty() && gif.empty() && frames.empty() && wav.empty() && request.screenshots.empty()) {
        reportError("render needs --video OUT.mp4, --gif OUT.gif, --frames DIR, --wav OUT.wav or --screenshot "
                    "FILE[@TIME]");
        return kExitUsage;
    }

    frontend::PresentationOptions run;
    // Keys and screenshot times are parsed here so that a typing mistake is reported at once, not
    // after a long render.
    if (!frontend::parseKeyScript(keys, run.keys, error)) {
        reportError("--keys: " + error);
        return kExitUsage;
    }
    for (const std::string& text : request.screenshots) {
        frontend::ScreenshotRequest shot;
        if (!frontend::parseScreenshotRequest(text, shot, error)) {
            reportError("--screenshot: " + error);
            return kExitUsage;
        }
        run.screenshots.push_back(shot);
    }
    const bool encode = !video.empty();
    VideoEncoding videoEncoding;
    if (!parseVideoSize(request.videoSize, videoEncoding.size, error)) {
        reportError("--size: " + error);
        return kExitUsage;
    }
    // Any value but "444" gives subsampled chroma, an empty one included.
    videoEncoding.chroma = request.videoChroma == "444" ? VideoChroma::Full : VideoChroma::Subsampled;
    // Frames asked for go into a folder that replaces the one named whole,
    // so none is left from an earlier, longer render.
    common::StagedFolder stagedFrames;
    // The commit at the end replaces the named folder whole, so one that holds anything but frames
    // is refused now, before the work is done.
    if (!frames.empty()) {
        if (!common::isAbsentOrEmpty(frames) && !holdsOnlyFrames(frames)) {
            reportError("render: \"" + frames + "\" holds files that are not frames: give a new folder, or an empty one");
            return kExitUsage;
        }
        if (!stagedFrames.open(frames, error)) {
            reportError(error);
            return kExitOutput;
        }
    }
    // Frames are written only for a folder asked for: the video's and the
    // GIF's encoders take them as they come.
    run.framesFolder = !frames.empty() ? stagedFrames.path().string() : std::string();
    run.wavPath = wav;
    // The video's encoder takes the sound as it is made.
    run.machine.synthesizeAudio = !video.empty();
    frontend::ProgressLine progress("textshow-author", "rendering",
                                    request.quiet ? frontend::ProgressShown::Never
                                                  : frontend::ProgressShown::WhenATerminal);
    run.progress = &progress;
    VideoEncoder videoEncoder(videoEncoding, video, run.machine.audioRateHz, progress);
    if (!video.empty()) {
        // `run` holds plain pointers to the progress line, this encoder and the GIF writer, so all
        // three must stay alive until runPresentation returns.
        run.observers.push_back(&videoEncoder);
    }
    // The GIF is written as the frames come.
    frontend::GifWriter gifWriter;
    if (!gif.empty()) {
        if (!gifWriter.open(gif, error)) {
            reportError(error);
            return kExitOutput;
        }
        run.observers.push_back(&gifWriter);
    }
    // The block is handed over in a global and the extension in the program image. Both must be
    // set before runPresentation starts, and the global allows one presentation at a time.
    std::copy(presentation.block.begin(), presentation.block.end(), core::presentationBlock);
    pc::ProgramImage program = app::playerProgram();
    program.extension = presentation.extension;
    const frontend::PresentationResult result = frontend::runPresentation(program, run);
    // ffmpeg ends the video's encoding (the progress line goes on meanwhile).
    std::string videoError;
    // Finished even when the run failed, with its error kept for later. Without a video the
    // encoder is not asked, and the step counts as done.
    const bool videoEncoded = video.empty() || videoEncoder.finish(videoError);
    // Cleared before messages are printed, so they don't land on the progress line.
    progress.clear();
    for (const std::string& message : result.errors) {
        reportError(message);
    }
    // The run's own errors come first, then how the program ended, then the encoder's error, so a
    // failed run is not reported as a failed encoding.
    if (!result.ran || !result.errors.empty()) {
        return kExitOutput;
    }
    if (result.run.outcome != pc::RunOutcome::Exited) {
        reportError(result.run.message);
        return kExitInput;
    }
    if (!videoEncoded) {
        reportError(videoError);
        return kExitOutput;
    }
    // Puts the staged frames in place, and is true at once when no frames were asked for. Until it
    // is called, the folder named still holds what it held before.
    const auto keepFrames = [&]() {
        if (frames.empty() || stagedFrames.commit(error)) {
            return true;
        }
        reportError(error);
        return false;
    };
    // One line of what was written: each file with its size, and the run's
    // length.
    std::vector<std::string> written;
    // Sizes are read from the files themselves, so this must come after each file has been
    // finished and placed.
    const auto reportWritten = [&]() {
        for (const frontend::ScreenshotRequest& shot : run.screenshots) {
            written.push_back(frontend::fileWithSize(shot.path));
        }
        if (!frames.empty()) {
            written.push_back(frames + " (" + common::withThousands(progress.frames()) + " frames)");
        }
        if (!wav.empty()) {
            written.push_back(frontend::fileWithSize(wav));
        }
        frontend::reportWritten("textshow-author", written, progress.emulatedSeconds(), progress.frames());
    };
    if (!gif.empty()) {
        if (!gifWriter.finish(error)) {
            reportError(error);
            return kExitOutput;
        }
        written.push_back(frontend::fileWithSize(gif));
    }
    if (!encode) {
        if (!keepFrames()) {
            return kExitOutput;
        }
        reportWritten();
        return 0;
    }
    // The video is placed before the frames are committed, so if placing fails, the earlier frames
    // folder is still there.
    if (!video.empty() && !videoEncoder.place(error)) {
        reportError(error);
        return kExitOutput;
    }
    if (!keepFrames()) {
        return kExitOutput;
    }
    written.push_back(frontend::fileWithSize(video));
    reportWritten();
    return 0;
}

}  // namespace author

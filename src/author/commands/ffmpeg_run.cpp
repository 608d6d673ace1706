/*
 * Shows ffmpeg's progress while it encodes, and puts its output in place with a rename. For
 * progress, open() makes a pipe and extends the argument list, the caller starts ffmpeg and then
 * closes its own write end, and the read methods turn the reports into seconds. For the output,
 * ffmpeg writes to the temporary path, and place() is called once it has succeeded.
 */
#include "author/commands/ffmpeg_run.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "common/termination.h"

namespace author {

FfmpegProgress::~FfmpegProgress() {
    closeWriteEnd();
    if (readEnd_ >= 0) {
        close(readEnd_);
    }
}

bool FfmpegProgress::open(std::vector<std::string>& arguments, std::string& error) {
    int ends[2] = {-1, -1};
    // Only the write end is inherited: ffmpeg writes to it by number.
    if (pipe(ends) != 0 || fcntl(ends[0], F_SETFD, FD_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe for ffmpeg's progress: ") + std::strerror(errno);
        return false;
    }
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    // Reports ten times a second, as the tool redraws its line.
    const std::vector<std::string> added = {"-nostats", "-stats_period", "0.1", "-progress",
                                            "pipe:" + std::to_string(writeEnd_)};
    // An inherited descriptor keeps its number, so "pipe:6" means the same pipe in ffmpeg as it
    // does here.
    arguments.insert(arguments.end(), added.begin(), added.end());
    return true;
}

// A pipe reports its end only when every copy of the write end is closed, so readToEnd() would
// wait forever if this process kept its own. The -1 makes a second call do nothing.
void FfmpegProgress::closeWriteEnd() {
    if (writeEnd_ >= 0) {
        close(writeEnd_);
        writeEnd_ = -1;
    }
}

// A read can end in the middle of a line, so line_ keeps the unfinished part for the next call.
// "out_time_us=25" followed by "00000" and a newline gives 2500000, shown as 2.5 seconds.
void FfmpegProgress::take(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes[i] != '\n') {
            line_ += bytes[i];
            continue;
        }
        constexpr const char* kOutTime = "out_time_us=";
        if (line_.rfind(kOutTime, 0) == 0) {
            const long long microseconds = std::atoll(line_.c_str() + std::strlen(kOutTime));
            // atoll gives 0 for text that is not a number, so such a report leaves the shown time
            // alone.
            if (microseconds > 0) {
                progress_.showEncoded(static_cast<double>(microseconds) / 1e6);
            }
        }
        line_.clear();
    }
}

bool FfmpegProgress::readOnce() {
    char buffer[4096];
    ssize_t count = 0;
    do {
        count = read(readEnd_, buffer, sizeof buffer);
    } while (count < 0 && errno == EINTR);
    // Zero is the pipe's end, and a read error is treated the same way. With readEnd_ at -1 the
    // reading loops stop and the destructor does not close it again.
    if (count <= 0) {
        close(readEnd_);
        readEnd_ = -1;
        return false;
    }
    take(buffer, static_cast<std::size_t>(count));
    return true;
}

bool FfmpegProgress::readAvailable() {
    while (readEnd_ >= 0) {
        pollfd ready = {readEnd_, POLLIN, 0};
        // The zero timeout makes poll return at once. POLLHUP counts as ready so that readOnce()
        // gets to see the end when no bytes are left.
        if (poll(&ready, 1, 0) <= 0 || (ready.revents & (POLLIN | POLLHUP)) == 0) {
            return true;
        }
        if (!readOnce()) {
            return false;
        }
    }
    return false;
}

void FfmpegProgress::readToEnd() {
    while (readEnd_ >= 0 && readOnce()) {
    }
}

std::string ffmpegMissingMessage(const std::string& output) {
    return "cannot make " + output + ": it takes ffmpeg, which is not installed here (apt install ffmpeg)";
}

FfmpegOutputFile::FfmpegOutputFile(const std::string& output) : output_(output) {
    // A later run clears one that a killed run left.
    const std::filesystem::path target(output);
    common::removeStaleTemporaryFiles(target.parent_path());
    static int serial = 0;
    // In process 1234 the first output, movie.mp4, becomes "movie.mp4.tmp.1234.0.mp4"; the serial
    // keeps further outputs of the same process apart.
    temporary_ = (target.parent_path() / (target.filename().string() + ".tmp." + std::to_string(getpid()) + "." +
                                          std::to_string(serial++) + target.extension().string()))
                     .string();
    common::registerTemporary(temporary_);
}

FfmpegOutputFile::~FfmpegOutputFile() {
    if (!placed_) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
    }
    common::unregisterTemporary(temporary_);
}

bool FfmpegOutputFile::place(std::string& error) {
    std::error_code code;
    // Both paths are in one folder, so the rename replaces the output in one step. If it fails,
    // placed_ stays false and the destructor removes the temporary.
    std::filesystem::rename(temporary_, output_, code);
    if (code) {
        error = "cannot write \"" + output_ + "\": " + code.message();
        return false;
    }
    placed_ = true;
    return true;
}

}  // namespace author

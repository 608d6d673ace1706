#pragma once

// Running ffmpeg for render: its own progress (-progress to a pipe) read
// back into the tool's progress line, and outputs that appear complete or
// not at all.

#include <string>
#include <vector>

#include "frontend/common/progress_line.h"

namespace author {

// The read end of ffmpeg's -progress pipe: key=value lines, a block of them
// every report, of which out_time_us (the output's time encoded so far) is
// shown.
class FfmpegProgress {
public:
    explicit FfmpegProgress(frontend::ProgressLine& progress) : progress_(progress) {}
    ~FfmpegProgress();
    FfmpegProgress(const FfmpegProgress&) = delete;
    FfmpegProgress& operator=(const FfmpegProgress&) = delete;

    // Makes the pipe; the arguments that hand its write end to ffmpeg
    // (which inherits it), to go before the first input.
    bool open(std::vector<std::string>& arguments, std::string& error);
    // Closes the write end once ffmpeg holds its own copy.
    void closeWriteEnd();
    int readEnd() const { return readEnd_; }
    // Reads what is there without waiting; false once ffmpeg closed it.
    bool readAvailable();
    // Reads until ffmpeg closes it (ends).
    void readToEnd();

private:
    // One read, waiting for it; false (and the pipe closed) at its end.
    bool readOnce();
    void take(const char* bytes, std::size_t count);

    frontend::ProgressLine& progress_;
    int readEnd_ = -1;
    int writeEnd_ = -1;
    std::string line_;
};

// ffmpeg with `arguments` (after the program's name and before the
// output), writing `output` through a temporary file beside it that is
// renamed over it when ffmpeg succeeds. On failure, says why (and what to
// install when ffmpeg is missing) and leaves nothing.
bool writeWithFfmpeg(const std::string& output, const std::vector<std::string>& arguments,
                     frontend::ProgressLine& progress);

// What to say when ffmpeg could not be started for `output`.
std::string ffmpegMissingMessage(const std::string& output);

}  // namespace author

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

// The file ffmpeg writes for `output`: a temporary beside it (named as the
// atomic writer names its own, ending in the output's extension, from which
// ffmpeg takes the format), renamed over it by place() once ffmpeg has
// succeeded, and removed otherwise, so that the output appears complete or
// not at all.
class FfmpegOutputFile {
public:
    explicit FfmpegOutputFile(const std::string& output);
    ~FfmpegOutputFile();
    FfmpegOutputFile(const FfmpegOutputFile&) = delete;
    FfmpegOutputFile& operator=(const FfmpegOutputFile&) = delete;

    const std::string& temporaryPath() const { return temporary_; }
    // Renames the temporary over the output: false, with a message, when
    // it cannot.
    bool place(std::string& error);

private:
    std::string output_;
    std::string temporary_;
    bool placed_ = false;
};

// What to say when ffmpeg could not be started for `output`.
std::string ffmpegMissingMessage(const std::string& output);

}  // namespace author

/*
 * Closing steps for a recording with a placeholder header: the real header goes over offset 0,
 * then the temporary file is committed or discarded, with one failure string deciding both.
 */
#include "frontend/outputs/recording_file.h"
#include "common/errno_text.h"

#include <errno.h>
#include <stdio.h>

namespace frontend {

void rewriteHeader(common::AtomicFile& output, std::span<const uint8_t> header, std::string& failure) {
    if (!failure.empty()) {
        return;
    }
    // Leaves the position just past the header, so all data must already be written.
    if (fseek(output.file(), 0, SEEK_SET) != 0 ||
        fwrite(header.data(), 1, header.size(), output.file()) != header.size()) {
        failure = common::describeErrno(errno);
    }
}

bool commitRecording(common::AtomicFile& output, const std::string& failure, std::string& error) {
    if (!failure.empty()) {
        error = "cannot write \"" + output.path() + "\": " + failure;
        output.discard();
        return false;
    }
    return output.commit(error);
}

}  // namespace frontend

#pragma once

// The end of a recording whose header gives its length (a WAV recording, a
// VGM log): the header can only be filled in once the last byte is written,
// and the file then appears complete or, after any failure, not at all.

#include <stdint.h>

#include <span>
#include <string>

#include "common/atomic_file.h"

namespace frontend {

// Writes `header` again over the start of `output`, unless `failure`
// already holds the recording's first failure; a failure to write it is
// kept there.
void rewriteHeader(common::AtomicFile& output, std::span<const uint8_t> header, std::string& failure);

// Renames the recording into place when `failure` is empty. Otherwise, or
// when that fails, removes the temporary file and returns false with `error`
// naming the destination. Either way the file is closed.
bool commitRecording(common::AtomicFile& output, const std::string& failure, std::string& error);

}  // namespace frontend

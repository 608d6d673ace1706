#pragma once

// A written score's form flattened into the song's notes, and checked as
// the driver will play them: every transposed key a MIDI key, the song not
// far too long, no key struck again on its channel while it sounds, and no
// more melodic notes at once than the driver has voices.

#include <cstddef>
#include <string>

#include "build_tools/song_score/score.h"
#include "build_tools/song_score/written_score.h"

namespace build_tools {

// Fills `score`'s notes, channel programs and length from `written`
// (`score`'s header and instruments already read). On failure returns false
// with `error` naming the line at fault; `lastLine` is the score's last,
// where what is missing is reported.
bool flattenScore(const WrittenScore& written, size_t lastLine, Score& score, std::string& error);

}  // namespace build_tools

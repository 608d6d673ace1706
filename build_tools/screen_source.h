#pragma once

// The screen source: a UTF-8 text file that describes one 80x25 text screen
// in a form a person can edit, and its translation into the screen image the
// player shows (row-major cells, each a code page 437 character byte and
// then an attribute byte).
//
//   # Comment lines start with '#' and may come only before [legend], since
//   # after it '#' is an ordinary character.
//   [legend]
//   a 1F          a key (any ASCII character but a space) and the attribute
//   b 4E          it stands for, as two hex digits
//   [text]
//   25 rows of exactly 80 characters, each one code page 437 has
//   [colours]
//   25 rows of exactly 80 legend keys, one for each character above
//
// Blank lines may stand between legend entries and after the last row of
// colours; inside [text] and [colours] every line is a row.

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <string>
#include <string_view>

#include "formats/block_layout.h"

namespace build_tools {

constexpr size_t kScreenColumns = 80;
constexpr size_t kScreenRows = 25;
constexpr size_t kScreenImageBytes = kScreenColumns * kScreenRows * 2;
static_assert(kScreenImageBytes == formats::kScreenImageSize);

using ScreenImage = std::array<uint8_t, kScreenImageBytes>;

// Fills `image` from `source`. On failure returns false with `error` naming
// the line (and, where there is one, the column) at fault; `image` may then
// hold part of the screen.
bool parseScreenSource(std::string_view source, ScreenImage& image, std::string& error);

}  // namespace build_tools

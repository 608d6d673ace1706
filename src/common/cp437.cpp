/*
 * Maps Unicode characters to code page 437 bytes, and turns UTF-8 into code points and back. The
 * reverse table is derived from kCp437ToUnicode and sorted at compile time, so a lookup is a
 * binary search with nothing to set up first. decodeUtf8 takes a whole text and accepts it only if
 * every sequence is valid, while appendUtf8 encodes one character at a time.
 */
#include "common/cp437.h"

#include <algorithm>
#include <cstddef>

namespace common {

namespace {

struct ReverseEntry {
  char32_t character = 0;
  uint8_t code = 0;
};

// kCp437ToUnicode sorted by character, for a binary search. Every character
// in the table is distinct, so each has exactly one code.
constexpr std::array<ReverseEntry, 256> buildReverseTable() {
  std::array<ReverseEntry, 256> entries{};
  for (size_t code = 0; code < entries.size(); ++code) {
    entries[code] = ReverseEntry{kCp437ToUnicode[code], static_cast<uint8_t>(code)};
  }
  std::sort(entries.begin(), entries.end(),
            [](const ReverseEntry& a, const ReverseEntry& b) { return a.character < b.character; });
  return entries;
}

constexpr std::array<ReverseEntry, 256> kUnicodeToCp437 = buildReverseTable();

// Sorting puts equal characters side by side, so comparing neighbours is enough to find a
// duplicate.
constexpr bool hasDistinctCharacters() {
  for (size_t i = 1; i < kUnicodeToCp437.size(); ++i) {
    if (kUnicodeToCp437[i - 1].character == kUnicodeToCp437[i].character) {
      return false;
    }
  }
  return true;
}
static_assert(hasDistinctCharacters(), "two codes of code page 437 map to one character");

bool isContinuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

}  // namespace

std::optional<uint8_t> unicodeToCp437(char32_t character) {
  const auto found = std::lower_bound(
      kUnicodeToCp437.begin(), kUnicodeToCp437.end(), character,
      [](const ReverseEntry& entry, char32_t wanted) { return entry.character < wanted; });
  // The search stops at the first entry not below the wanted character. That may be a larger one,
  // or the end for a character above them all, so both cases mean it has no code.
  if (found == kUnicodeToCp437.end() || found->character != character) {
    return std::nullopt;
  }
  return found->code;
}

// Empty text succeeds with an empty result. On failure `out` keeps the characters decoded before
// the bad sequence.
bool decodeUtf8(std::string_view text, std::u32string& out) {
  out.clear();
  size_t position = 0;
  while (position < text.size()) {
    const auto lead = static_cast<unsigned char>(text[position]);
    size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;  // Below this the sequence is an overlong form.
    if (lead < 0x80U) {
      length = 1;
      value = lead;
    } else if ((lead & 0xE0U) == 0xC0U) {
      length = 2;
      value = lead & 0x1FU;
      smallest = 0x80;
    } else if ((lead & 0xF0U) == 0xE0U) {
      length = 3;
      value = lead & 0x0FU;
      smallest = 0x800;
    } else if ((lead & 0xF8U) == 0xF0U) {
      length = 4;
      value = lead & 0x07U;
      smallest = 0x10000;
    } else {
      return false;  // A continuation byte without a lead, or 0xF8-0xFF.
    }
    // position is below the size here, so the subtraction cannot wrap. A sequence cut off by the
    // end of the text is refused before its missing bytes are read.
    if (text.size() - position < length) {
      return false;
    }
    for (size_t i = 1; i < length; ++i) {
      const auto byte = static_cast<unsigned char>(text[position + i]);
      if (!isContinuation(byte)) {
        return false;
      }
      // Each continuation byte adds six low bits. For E2 96 88 the value goes 0x2, 0x96, 0x2588.
      value = (value << 6) | (byte & 0x3FU);
    }
    // C0 80 decodes to 0, below 0x80, and is refused as overlong; F4 90 80 80 gives 0x110000, past
    // the last code point. Surrogates are not characters.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      return false;
    }
    out.push_back(value);
    position += length;
  }
  return true;
}

void appendUtf8(std::string& text, char32_t character) {
    const auto value = static_cast<uint32_t>(character);
    if (value < 0x80) {
        text += static_cast<char>(value);
    } else if (value < 0x800) {
        // 0xE9 becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29.
        text += static_cast<char>(0xC0 | (value >> 6));
        text += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        text += static_cast<char>(0xE0 | (value >> 12));
        text += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (value >> 18));
        text += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (value & 0x3F));
    }
}

}  // namespace common

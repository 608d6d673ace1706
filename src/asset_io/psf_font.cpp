/*
 * Parses a PSF1 or PSF2 font held in memory and turns its glyphs into 256 glyphs in code page 437
 * order. parsePsf picks the format by its magic number; that format's parser checks the shape,
 * then that the file is long enough, and only then takes its view of the glyphs and decodes the
 * Unicode table. Both public converters look up each code's character in that table and copy the
 * first glyph that shows it. The parsed glyphs point into the caller's bytes, so those must stay
 * alive until the conversion ends. A failure at any depth leaves its reason in `error` and comes
 * back as false.
 */
#include "asset_io/psf_font.h"

#include <stdio.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "common/cp437.h"

namespace asset_io {

namespace {

// PSF1: a 4-byte header (magic 0x36 0x04, mode, bytes per glyph), 256 or
// 512 glyphs 8 pixels wide, then for a font with a table one entry per
// glyph of 16-bit little-endian code points ended by 0xFFFF, where 0xFFFE
// starts the sequences of several code points that the glyph also shows
// (0xFFFE is no character, so it is taken as that marker whatever the mode's
// sequence bit says).
constexpr std::array<uint8_t, 2> kPsf1Magic = {0x36, 0x04};
constexpr uint8_t kPsf1Mode512 = 0x01;
constexpr uint8_t kPsf1ModeHasTable = 0x02;
constexpr size_t kPsf1HeaderBytes = 4;
constexpr uint16_t kPsf1EntryEnd = 0xFFFF;
constexpr uint16_t kPsf1SequenceStart = 0xFFFE;

// PSF2: a header of little-endian 32-bit fields (magic 0x864AB572, version,
// header size, flags, glyph count, bytes per glyph, height, width), the
// glyphs at the header size, then for a font with a table one entry per
// glyph of UTF-8 ended by 0xFF, where 0xFE starts the sequences.
constexpr std::array<uint8_t, 4> kPsf2Magic = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint32_t kPsf2FlagHasTable = 0x01;
// Eight fields of 4 bytes. It is also the least the header size field may say, since glyphs
// starting sooner would overlap the header.
constexpr size_t kPsf2HeaderBytes = 32;
constexpr uint8_t kPsf2EntryEnd = 0xFF;
constexpr uint8_t kPsf2SequenceStart = 0xFE;

// What each glyph of the font shows, by the font's Unicode table.
using UnicodeTable = std::vector<std::u32string>;

// `glyphs` is a view into the font file's bytes, not a copy, and its length is the font's glyph
// count times its height: 512 glyphs of 14 lines make 7168 bytes. No `table` means the font
// carries none, which is not the same as a table whose entries are empty.
struct ParsedFont {
    std::span<const uint8_t> glyphs;  // kGlyphCount glyphs of kGlyphHeight bytes.
    std::optional<UnicodeTable> table;
};

// The glyphs a font must have: 8 dots wide, this many lines high, 256 of
// them (or, where the table picks glyphs, 512 as well).
struct WantedShape {
    size_t height = kGlyphHeight;
    // Only for a caller that picks glyphs through the table. convertPsfFont may copy all glyphs
    // straight into an image of 256, so it leaves this false.
    bool allow512 = false;
};

// Checks no bounds: the caller must know that 4 bytes exist at `offset`. Each byte is widened to
// unsigned before its shift, because a byte promoted to int and shifted by 24 could reach the sign
// bit. The bytes 10 00 00 00 read as 16.
uint32_t readLittleEndian32(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<uint32_t>(bytes[offset + 2]) << 16) | (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

// Pads with zeros to `digits` upper-case digits, so 0xC7 with 4 gives 00C7. A 32-bit value takes
// at most 8 digits, which the buffer holds with room to spare for the widths asked for here.
std::string hex(uint32_t value, int digits) {
    char text[16];
    snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
    return text;
}

// Must pass before the header's numbers are used for sizes: afterwards the count can only be 256
// or 512 and the height is the one the caller wanted, so their product stays within reason.
bool checkShape(size_t glyphCount, size_t height, size_t width, const WantedShape& wanted, std::string& error) {
    const bool countFits = glyphCount == kGlyphCount || (wanted.allow512 && glyphCount == 2 * kGlyphCount);
    if (!countFits || height != wanted.height || width != kGlyphWidth) {
        error = "the font has " + std::to_string(glyphCount) + " glyphs of " + std::to_string(width) + "x" +
                std::to_string(height) + " pixels; it needs " + std::to_string(kGlyphCount) + " of " +
                std::to_string(kGlyphWidth) + "x" + std::to_string(wanted.height);
        return false;
    }
    return true;
}

// `table` must come in already sized to the glyph count, which tells how many entries to read;
// bytes after the last entry are ignored. The bytes 41 00 91 03 FE FF 41 00 0A 03 FF FF give a
// glyph U+0041 and U+0391: the marker 0xFFFE makes the loop pass over the sequence U+0041 U+030A,
// and 0xFFFF ends the entry.
bool parsePsf1Table(std::span<const uint8_t> bytes, UnicodeTable& table, std::string& error) {
    size_t position = 0;
    for (size_t glyph = 0; glyph < table.size(); ++glyph) {
        // Starts afresh for each glyph, as a sequence marker holds only to the end of its own
        // entry.
        bool inSequences = false;
        while (true) {
            // `position` moves by 2 only after this check, so it never passes the end and the
            // unsigned subtraction cannot wrap. A single byte left over counts as a table cut
            // short.
            if (bytes.size() - position < 2) {
                error = "the Unicode table ends inside the entry for glyph " + std::to_string(glyph);
                return false;
            }
            const auto value = static_cast<uint16_t>(bytes[position] | (bytes[position + 1] << 8));
            position += 2;
            if (value == kPsf1EntryEnd) {
                break;
            }
            if (value == kPsf1SequenceStart) {
                inSequences = true;
            } else if (!inSequences) {
                table[glyph].push_back(value);
            }
        }
    }
    return true;
}

// Cuts the table at each 0xFF, then the entry at its first 0xFE. Neither byte occurs in valid
// UTF-8, so a plain byte search cannot split a character. The bytes 41 CE 91 FE 41 CC 8A FF give
// U+0041 and U+0391 and leave the sequence out.
bool parsePsf2Table(std::span<const uint8_t> bytes, UnicodeTable& table, std::string& error) {
    size_t position = 0;
    for (size_t glyph = 0; glyph < table.size(); ++glyph) {
        // `position` is 0 or one past a 0xFF already found, so at most it equals the table's size.
        // The search then starts at the end, finds nothing, and the missing entry is reported.
        const auto entryEnd = std::find(bytes.begin() + static_cast<ptrdiff_t>(position), bytes.end(), kPsf2EntryEnd);
        if (entryEnd == bytes.end()) {
            error = "the Unicode table ends inside the entry for glyph " + std::to_string(glyph);
            return false;
        }
        const auto entryBytes = static_cast<size_t>(entryEnd - bytes.begin()) - position;
        const std::span<const uint8_t> entry = bytes.subspan(position, entryBytes);
        position += entryBytes + 1;
        // Only the single characters before the first sequence matter here.
        const auto singlesEnd = std::find(entry.begin(), entry.end(), kPsf2SequenceStart);
        // Only this part is checked as UTF-8; the sequences after the first 0xFE are passed over
        // undecoded.
        const std::string_view singles(reinterpret_cast<const char*>(entry.data()),
                                       static_cast<size_t>(singlesEnd - entry.begin()));
        if (!common::decodeUtf8(singles, table[glyph])) {
            error = "the Unicode table's entry for glyph " + std::to_string(glyph) + " is not valid UTF-8";
            return false;
        }
    }
    return true;
}

bool parsePsf1(std::span<const uint8_t> psf, const WantedShape& wanted, ParsedFont& font, std::string& error) {
    if (psf.size() < kPsf1HeaderBytes) {
        error = "the file ends inside the PSF1 header";
        return false;
    }
    const uint8_t mode = psf[2];
    const size_t glyphCount = (mode & kPsf1Mode512) != 0 ? 512 : 256;
    // Each row of 8 pixels is one byte, so the header's bytes per glyph is the height as well.
    const size_t height = psf[3];
    if (!checkShape(glyphCount, height, kGlyphWidth, wanted, error)) {
        return false;
    }
    const size_t glyphBytes = glyphCount * height;
    // Compares with what is left after the header, a subtraction the size check above keeps from
    // wrapping. For 256 glyphs of 16 lines, 4096 bytes must follow the header.
    if (psf.size() - kPsf1HeaderBytes < glyphBytes) {
        error = "the file ends inside the glyphs: " + std::to_string(psf.size() - kPsf1HeaderBytes) + " bytes of " +
                std::to_string(glyphBytes);
        return false;
    }
    font.glyphs = psf.subspan(kPsf1HeaderBytes, glyphBytes);
    if ((mode & kPsf1ModeHasTable) != 0) {
        UnicodeTable table(glyphCount);
        // The table begins right after the glyphs. If the mode promises one but no bytes are left,
        // the entry for glyph 0 fails.
        if (!parsePsf1Table(psf.subspan(kPsf1HeaderBytes + glyphBytes), table, error)) {
            return false;
        }
        font.table = std::move(table);
    }
    return true;
}

// The checks build on each other: the length allows the fields to be read, the shape bounds the
// glyph count, and the header size must be known to lie within the file before it is subtracted
// from the file's length.
bool parsePsf2(std::span<const uint8_t> psf, const WantedShape& wanted, ParsedFont& font, std::string& error) {
    if (psf.size() < kPsf2HeaderBytes) {
        error = "the file ends inside the PSF2 header";
        return false;
    }
    const uint32_t headerBytes = readLittleEndian32(psf, 8);
    const uint32_t flags = readLittleEndian32(psf, 12);
    const uint32_t glyphCount = readLittleEndian32(psf, 16);
    const uint32_t bytesPerGlyph = readLittleEndian32(psf, 20);
    const uint32_t height = readLittleEndian32(psf, 24);
    const uint32_t width = readLittleEndian32(psf, 28);
    if (!checkShape(glyphCount, height, width, wanted, error)) {
        return false;
    }
    // One byte holds each 8-pixel row.
    if (bytesPerGlyph != wanted.height) {
        error = "the font's glyphs have " + std::to_string(bytesPerGlyph) + " bytes; 8x" +
                std::to_string(wanted.height) + " ones need " + std::to_string(wanted.height);
        return false;
    }
    // A header longer than 32 bytes is accepted, and the glyphs are taken from where it says they
    // start.
    if (headerBytes < kPsf2HeaderBytes || headerBytes > psf.size()) {
        error = "the PSF2 header gives an impossible header size, " + std::to_string(headerBytes);
        return false;
    }
    const size_t glyphBytes = size_t{glyphCount} * wanted.height;
    if (psf.size() - headerBytes < glyphBytes) {
        error = "the file ends inside the glyphs: " + std::to_string(psf.size() - headerBytes) + " bytes of " +
                std::to_string(glyphBytes);
        return false;
    }
    font.glyphs = psf.subspan(headerBytes, glyphBytes);
    if ((flags & kPsf2FlagHasTable) != 0) {
        UnicodeTable table(glyphCount);
        if (!parsePsf2Table(psf.subspan(headerBytes + glyphBytes), table, error)) {
            return false;
        }
        font.table = std::move(table);
    }
    return true;
}

bool shows(const std::u32string& characters, char32_t character) {
    return characters.find(character) != std::u32string::npos;
}

// The codes every font must show: all but the control codes.
bool isRequired(size_t code) { return code >= 0x20 && code != 0x7F; }

// The length tests must come before first(), which may not be asked for more bytes than the span
// has. A file too short for either magic number ends at the last error.
bool parsePsf(std::span<const uint8_t> psf, const WantedShape& wanted, ParsedFont& parsed, std::string& error) {
    if (psf.size() >= kPsf2Magic.size() && std::ranges::equal(psf.first(kPsf2Magic.size()), kPsf2Magic)) {
        return parsePsf2(psf, wanted, parsed, error);
    }
    if (psf.size() >= kPsf1Magic.size() && std::ranges::equal(psf.first(kPsf1Magic.size()), kPsf1Magic)) {
        return parsePsf1(psf, wanted, parsed, error);
    }
    error = "not a PSF1 or PSF2 font (no magic number at its start)";
    return false;
}

}  // namespace

// Stricter than convertPsfFont in needing a table, but looser about gaps: a character the font
// lacks is listed, not refused. Both outputs are assigned only at the end, so a failure leaves
// them as they were.
bool convertPsfFontOfHeight(std::span<const uint8_t> psf, size_t height, std::vector<uint8_t>& font,
                            std::vector<uint8_t>& missingCodes, std::string& error) {
    ParsedFont parsed;
    if (!parsePsf(psf, {height, true}, parsed, error)) {
        return false;
    }
    if (!parsed.table) {
        error = "the font has no Unicode table, so its glyphs' code page is not known";
        return false;
    }
    const UnicodeTable& table = *parsed.table;
    // Zeroed at the start, so a code skipped in the loop keeps a blank glyph.
    std::vector<uint8_t> converted(kGlyphCount * height, 0);
    std::vector<uint8_t> missing;
    for (size_t code = 0; code < kGlyphCount; ++code) {
        const char32_t character = common::cp437ToUnicode(static_cast<uint8_t>(code));
        const auto found = std::ranges::find_if(
            table, [character](const std::u32string& characters) { return shows(characters, character); });
        if (found == table.end()) {
            if (code != 0) {
                missing.push_back(static_cast<uint8_t>(code));
            }
            continue;
        }
        const auto source = static_cast<size_t>(found - table.begin());
        // At height 14, code 0x41 found at glyph 300 copies bytes 4200 to 4213 of the source to
        // 910 to 923 of the result.
        std::ranges::copy(parsed.glyphs.subspan(source * height, height),
                          converted.begin() + static_cast<ptrdiff_t>(code * height));
    }
    font = std::move(converted);
    missingCodes = std::move(missing);
    return true;
}

// Without a table the glyphs are copied as they stand; with one they are copied only if already in
// order, else moved one by one. When a required character turns out to be missing, `font` may
// already hold the glyphs of lower codes, so its content counts only after a true return.
bool convertPsfFont(std::span<const uint8_t> psf, FontImage& font, GlyphOrder& order, std::string& error) {
    ParsedFont parsed;
    // The empty braces keep the defaults, 16 lines and exactly 256 glyphs, so the whole-font
    // copies below fill the image exactly.
    if (!parsePsf(psf, {}, parsed, error)) {
        return false;
    }

    if (!parsed.table) {
        std::ranges::copy(parsed.glyphs, font.begin());
        order = GlyphOrder::Unchecked;
        return true;
    }
    const UnicodeTable& table = *parsed.table;

    bool inOrder = true;
    for (size_t code = 0; code < kGlyphCount; ++code) {
        // The table has 256 entries here, so `code` can index it. Control codes are not compared:
        // a font with other pictures there still counts as in order and keeps them.
        if (isRequired(code) && !shows(table[code], common::cp437ToUnicode(static_cast<uint8_t>(code)))) {
            inOrder = false;
            break;
        }
    }
    if (inOrder) {
        std::ranges::copy(parsed.glyphs, font.begin());
        order = GlyphOrder::Verified;
        return true;
    }

    for (size_t code = 0; code < kGlyphCount; ++code) {
        const char32_t character = common::cp437ToUnicode(static_cast<uint8_t>(code));
        const auto found = std::ranges::find_if(
            table, [character](const std::u32string& characters) { return shows(characters, character); });
        const std::span<uint8_t> glyph = std::span<uint8_t>(font).subspan(code * kGlyphHeight, kGlyphHeight);
        if (found == table.end()) {
            // A missing required character ends the conversion. For code 0x80 the message names
            // U+00C7 and 0x80.
            if (isRequired(code)) {
                error = "the font has no glyph for U+" + hex(static_cast<uint32_t>(character), 4) +
                        " (code page 437 code 0x" + hex(static_cast<uint32_t>(code), 2) + ")";
                return false;
            }
            // The caller's array may hold anything beforehand, so a blank glyph has to be written
            // out.
            std::ranges::fill(glyph, 0);
            continue;
        }
        const auto source = static_cast<size_t>(found - table.begin());
        std::ranges::copy(parsed.glyphs.subspan(source * kGlyphHeight, kGlyphHeight), glyph.begin());
    }
    order = GlyphOrder::Reordered;
    return true;
}

}  // namespace asset_io

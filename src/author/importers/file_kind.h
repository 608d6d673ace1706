#pragma once

// What a file is by its first bytes, whatever its name says: a person's art
// renamed, a song without its extension, or a picture given as a screen are
// told apart by content.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace author {

enum class FileKind {
    Unknown,  // no signature this tool knows: art of a kind without one, or text
    XBin,
    Cmf,
    Midi,
    Psf2Font,
    // Files that are none of the tool's inputs.
    Png,
    Gif,
    Jpeg,
    Zip,
    Pdf,
    Wav,
    Elf,
    WebAssembly,
    Html,
};

// The kind the signature at the start of `bytes` names.
FileKind fileKindOf(std::span<const uint8_t> bytes);

// "a PNG image", "a MIDI song", ...; nothing for FileKind::Unknown.
std::optional<std::string> describeFileKind(FileKind kind);

}  // namespace author

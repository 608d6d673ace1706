/*
 * Tells what a file holds by comparing its bytes with a table of fixed signatures, and gives the
 * kinds a phrase for messages. fileKindOf walks the table in order and returns the kind of the
 * first entry that matches. Only after that does it try HTML, which needs a test of its own
 * because leading white space and letter case vary. What nothing matches is FileKind::Unknown, for
 * which describeFileKind gives no phrase.
 */
#include "author/importers/file_kind.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace author {

namespace {

struct Signature {
    FileKind kind;
    std::size_t offset;
    // The sv literals carry their length, so NUL bytes inside or at the end of a signature count:
    // the WebAssembly one is 8 bytes long, though it starts with a NUL.
    std::string_view bytes;
};

using namespace std::string_view_literals;

// Each format's own magic numbers, as its files begin. Only signatures
// of four bytes or more: a raw screen's first cells can be any bytes, and a
// shorter match (MZ, BM, a PSF1 font's 36 04, gzip's 1F 8B) would mistake
// art for something else.
constexpr std::array kSignatures = {
    Signature{FileKind::XBin, 0, "XBIN\x1A"sv},
    Signature{FileKind::Cmf, 0, "CTMF"sv},
    Signature{FileKind::Midi, 0, "MThd\0\0\0\x06"sv},
    Signature{FileKind::Psf2Font, 0, "\x72\xB5\x4A\x86"sv},
    Signature{FileKind::Png, 0, "\x89PNG\r\n\x1A\n"sv},
    Signature{FileKind::Gif, 0, "GIF87a"sv},
    Signature{FileKind::Gif, 0, "GIF89a"sv},
    Signature{FileKind::Jpeg, 0, "\xFF\xD8\xFF\xE0"sv},
    Signature{FileKind::Jpeg, 0, "\xFF\xD8\xFF\xE1"sv},
    Signature{FileKind::Jpeg, 0, "\xFF\xD8\xFF\xDB"sv},
    Signature{FileKind::Zip, 0, "PK\x03\x04"sv},
    Signature{FileKind::Pdf, 0, "%PDF-"sv},
    Signature{FileKind::Wav, 8, "WAVEfmt "sv},
    Signature{FileKind::Elf, 0, "\x7F" "ELF"sv},
    Signature{FileKind::WebAssembly, 0, "\0asm\x01\0\0\0"sv},
};

bool startsWith(std::span<const uint8_t> bytes, const Signature& signature) {
    // The whole signature must fit before the iterator below is formed: the WAV entry, 8 bytes at
    // offset 8, needs a file of at least 16.
    if (bytes.size() < signature.offset + signature.bytes.size()) {
        return false;
    }
    const auto start = bytes.begin() + static_cast<std::ptrdiff_t>(signature.offset);
    // Where char is signed, '\x89' is negative and would not equal the file's 0x89 without the
    // cast.
    return std::equal(signature.bytes.begin(), signature.bytes.end(), start,
                      [](char expected, uint8_t actual) { return static_cast<uint8_t>(expected) == actual; });
}

// An HTML page: after any white space, "<!DOCTYPE html" or "<html", in
// either case.
bool isHtml(std::span<const uint8_t> bytes) {
    std::size_t start = 0;
    while (start < bytes.size() && (bytes[start] == ' ' || bytes[start] == '\t' || bytes[start] == '\r' ||
                                    bytes[start] == '\n')) {
        ++start;
    }
    // In a file of nothing but white space `start` equals the size, so the length test fails
    // before a byte is read. Only the file's bytes are lowered, so `tag` must be given in lower
    // case.
    const auto opens = [&](std::string_view tag) {
        return bytes.size() - start >= tag.size() &&
               std::equal(tag.begin(), tag.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start),
                          [](char expected, uint8_t actual) {
                              return expected == static_cast<char>(std::tolower(static_cast<unsigned char>(actual)));
                          });
    };
    return opens("<!doctype html") || opens("<html");
}

}  // namespace

FileKind fileKindOf(std::span<const uint8_t> bytes) {
    for (const Signature& signature : kSignatures) {
        if (startsWith(bytes, signature)) {
            return signature.kind;
        }
    }
    if (isHtml(bytes)) {
        return FileKind::Html;
    }
    return FileKind::Unknown;
}

std::optional<std::string> describeFileKind(FileKind kind) {
    switch (kind) {
    case FileKind::Unknown: return std::nullopt;
    case FileKind::XBin: return "an XBin screen";
    case FileKind::Cmf: return "a CMF song";
    case FileKind::Midi: return "a MIDI song";
    case FileKind::Psf2Font: return "a PSF2 font";
    case FileKind::Png: return "a PNG image";
    case FileKind::Gif: return "a GIF image";
    case FileKind::Jpeg: return "a JPEG image";
    case FileKind::Zip: return "a ZIP archive";
    case FileKind::Pdf: return "a PDF document";
    case FileKind::Wav: return "a WAV sound";
    case FileKind::Elf: return "a program (ELF)";
    case FileKind::WebAssembly: return "a WebAssembly module";
    case FileKind::Html: return "an HTML page";
    }
    // Reached only by a value that is none of the enumerators.
    return std::nullopt;
}

}  // namespace author

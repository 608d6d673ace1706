#include "frontend/outputs/png_writer.h"

#include <errno.h>
#include <png.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "common/atomic_file.h"
#include "common/errno_text.h"

namespace frontend {
namespace {

using common::describeErrno;

// zlib level 1: frames are written by the thousand, and a text-mode frame
// is mostly long runs of identical pixels that even the fastest level
// deflates well.
constexpr int kCompressionLevel = 1;

// Per-row filtering is off for the same reason: on a 720x400 text-mode
// frame, trying every filter on every row takes about two and a half times
// as long and saves only about 5% of the file.
constexpr int kRowFilters = PNG_FILTER_NONE;

// A bound on each side, far above any emulated screen, so that the byte
// counts below cannot overflow and a corrupt file cannot demand gigabytes.
constexpr int kMaxSidePixels = 16384;

constexpr size_t kMessageSize = 256;

// Everything one libpng session needs. It is plain data on purpose: libpng
// reports errors by longjmp back into the function that called setjmp, and
// longjmp skips destructors, so the functions that call setjmp (encodeRgb,
// readHeader, readRows) hold nothing that has one.
struct PngSession {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;
    char message[kMessageSize] = {};
};

// libpng's error handler must not return; keep the message and jump back to
// the setjmp of the function that made the failing call.
[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
    snprintf(session->message, sizeof session->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings (such as an unknown ancillary chunk) do not stop decoding, and a
// headless run should not print them.
void onPngWarning(png_structp, png_const_charp) {}

// Encodes the frame into session.file as 8-bit RGB, one row at a time
// through `rowBuffer` (3 * width bytes).
bool encodeRgb(PngSession& session, const uint32_t* rgbaPixels, int width, int height, int rowStridePixels,
               png_bytep rowBuffer) {
    if (setjmp(png_jmpbuf(session.png)) != 0) {
        return false;
    }
    png_init_io(session.png, session.file);
    png_set_compression_level(session.png, kCompressionLevel);
    png_set_filter(session.png, PNG_FILTER_TYPE_BASE, kRowFilters);
    png_set_IHDR(session.png, session.info, static_cast<png_uint_32>(width),
                 static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // Nothing but IHDR, IDAT and IEND is written: no tIME, tEXt, gAMA or
    // similar chunk is ever set on the info struct.
    png_write_info(session.png, session.info);

    // The pixels are read as bytes, R, G, B, A in memory order, so the
    // result does not depend on the host's byte order.
    const auto* source = reinterpret_cast<const uint8_t*>(rgbaPixels);
    const size_t rowPixels = static_cast<size_t>(width);
    for (int y = 0; y < height; ++y) {
        for (size_t x = 0; x < rowPixels; ++x) {
            rowBuffer[3 * x + 0] = source[4 * x + 0];
            rowBuffer[3 * x + 1] = source[4 * x + 1];
            rowBuffer[3 * x + 2] = source[4 * x + 2];
        }
        png_write_row(session.png, rowBuffer);
        source += 4 * static_cast<size_t>(rowStridePixels);
    }
    png_write_end(session.png, nullptr);
    return true;
}

// Reads the signature and the chunks before the image data, and reports the
// image header.
bool readHeader(PngSession& session, png_uint_32& width, png_uint_32& height, int& bitDepth,
                int& colourType) {
    if (setjmp(png_jmpbuf(session.png)) != 0) {
        return false;
    }
    png_init_io(session.png, session.file);
    png_set_user_limits(session.png, static_cast<png_uint_32>(kMaxSidePixels),
                        static_cast<png_uint_32>(kMaxSidePixels));
    png_read_info(session.png, session.info);
    int interlaceType = 0;
    png_get_IHDR(session.png, session.info, &width, &height, &bitDepth, &colourType,
                 &interlaceType, nullptr, nullptr);
    // Whatever the file's own form (a palette, grey, fewer or more bits, as
    // other programs write them), its pixels come as 8-bit RGB or RGBA.
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(session.png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(session.png);
    }
    if (png_get_valid(session.png, session.info, PNG_INFO_tRNS) != 0) {
        png_set_tRNS_to_alpha(session.png);
    }
    png_set_expand(session.png);
    png_set_strip_16(session.png);
    png_set_interlace_handling(session.png);
    png_read_update_info(session.png, session.info);
    bitDepth = png_get_bit_depth(session.png, session.info);
    colourType = png_get_color_type(session.png, session.info);
    return true;
}

// Decodes the whole image into `rows` (one pointer per row, each
// `expectedRowBytes` long), combining interlace passes if there are any.
bool readRows(PngSession& session, png_bytepp rows, size_t expectedRowBytes) {
    if (setjmp(png_jmpbuf(session.png)) != 0) {
        return false;
    }
    if (png_get_rowbytes(session.png, session.info) != expectedRowBytes) {
        png_error(session.png, "unexpected row length");
    }
    png_read_image(session.png, rows);
    png_read_end(session.png, nullptr);
    return true;
}

}  // namespace

bool writePng(const std::string& path, const uint32_t* rgbaPixels, int width, int height,
              std::string& error) {
    return writePng(path, rgbaPixels, width, height, width, error);
}

bool writePng(const std::string& path, const uint32_t* rgbaPixels, int width, int height, int rowStridePixels,
              std::string& error) {
    if (rgbaPixels == nullptr) {
        error = "cannot write \"" + path + "\": no pixels given";
        return false;
    }
    if (width <= 0 || height <= 0 || width > kMaxSidePixels || height > kMaxSidePixels) {
        error = "cannot write \"" + path + "\": size " + std::to_string(width) + "x" +
                std::to_string(height) + " is outside 1.." + std::to_string(kMaxSidePixels);
        return false;
    }
    if (rowStridePixels < width) {
        error = "cannot write \"" + path + "\": rows " + std::to_string(rowStridePixels) +
                " pixels apart overlap rows " + std::to_string(width) + " wide";
        return false;
    }

    common::AtomicFile output;
    if (!output.open(path, error)) {
        return false;
    }

    std::vector<png_byte> rowBuffer(3 * static_cast<size_t>(width));
    PngSession session;
    session.file = output.file();
    bool encoded = false;
    session.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &session, onPngError,
                                          onPngWarning);
    if (session.png != nullptr) {
        session.info = png_create_info_struct(session.png);
    }
    if (session.info != nullptr) {
        encoded = encodeRgb(session, rgbaPixels, width, height, rowStridePixels, rowBuffer.data());
    } else {
        snprintf(session.message, sizeof session.message, "out of memory");
    }
    png_destroy_write_struct(&session.png, &session.info);

    if (!encoded) {
        output.discard();
        error = "cannot write \"" + path + "\": " + session.message;
        return false;
    }
    return output.commit(error);
}

bool readPng(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height,
             std::string& error) {
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot read \"" + path + "\": " + describeErrno(errno);
        return false;
    }

    PngSession session;
    session.file = file;
    session.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, onPngError,
                                         onPngWarning);
    if (session.png != nullptr) {
        session.info = png_create_info_struct(session.png);
    }
    if (session.info == nullptr) {
        png_destroy_read_struct(&session.png, &session.info, nullptr);
        fclose(file);
        error = "cannot read \"" + path + "\": out of memory";
        return false;
    }

    png_uint_32 fileWidth = 0;
    png_uint_32 fileHeight = 0;
    int bitDepth = 0;
    int colourType = 0;
    bool decoded = readHeader(session, fileWidth, fileHeight, bitDepth, colourType);
    size_t channels = 0;
    if (decoded) {
        if (bitDepth == 8 && colourType == PNG_COLOR_TYPE_RGB) {
            channels = 3;
        } else if (bitDepth == 8 && colourType == PNG_COLOR_TYPE_RGB_ALPHA) {
            channels = 4;
        } else {
            decoded = false;
            snprintf(session.message, sizeof session.message,
                     "bit depth %d, colour type %d is not 8-bit RGB or RGBA", bitDepth,
                     colourType);
        }
    }

    std::vector<png_byte> bytes;
    if (decoded) {
        const size_t rowBytes = channels * fileWidth;
        bytes.resize(rowBytes * fileHeight);
        std::vector<png_bytep> rows(fileHeight);
        for (size_t y = 0; y < rows.size(); ++y) {
            rows[y] = bytes.data() + y * rowBytes;
        }
        decoded = readRows(session, rows.data(), rowBytes);
    }
    png_destroy_read_struct(&session.png, &session.info, nullptr);
    fclose(file);
    if (!decoded) {
        error = "cannot read \"" + path + "\": " + session.message;
        return false;
    }

    std::vector<uint32_t> decodedPixels(static_cast<size_t>(fileWidth) * fileHeight);
    for (size_t i = 0; i < decodedPixels.size(); ++i) {
        const png_byte* source = bytes.data() + i * channels;
        const uint8_t rgba[4] = {source[0], source[1], source[2],
                                 channels == 4 ? source[3] : uint8_t{0xFF}};
        memcpy(&decodedPixels[i], rgba, sizeof rgba);
    }
    pixels = std::move(decodedPixels);
    width = static_cast<int>(fileWidth);
    height = static_cast<int>(fileHeight);
    return true;
}

}  // namespace frontend

/*
 * Builds a zip archive in memory through libzip. zipArchiveOf opens an archive over a growable
 * buffer, adds a source over each member's bytes, then closes the archive, which is when libzip
 * compresses and writes. readWhole then copies the finished buffer out to the caller. A failure
 * returns false with a text made by libzipError.
 */
#include "common/zip_archive.h"

#include <zip.h>

#include <cstdio>
#include <memory>

namespace common {

namespace {

// 1 January 1980, 00:00, the first time a zip entry can carry (MS-DOS
// date: years from 1980 in bits 9-15, month 5-8, day 0-4).
constexpr zip_uint16_t kFixedDosDate = (0u << 9) | (1u << 5) | 1u;
constexpr zip_uint16_t kFixedDosTime = 0;

// Drops one reference, not necessarily the source itself: libzip counts them, so the archive and
// the handle can each hold their own.
struct SourceRelease {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using SourceHandle = std::unique_ptr<zip_source_t, SourceRelease>;

std::string libzipError(const char* what, zip_error_t* error) {
    return std::string("zip archive: ") + what + ": " + zip_error_strerror(error);
}

// What the buffer source holds once the archive was closed into it.
bool readWhole(zip_source_t* source, std::vector<uint8_t>& bytes, std::string& error) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(source, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0 || zip_source_open(source) != 0) {
        error = libzipError("reading it back", zip_source_error(source));
        return false;
    }
    bytes.resize(stat.size);
    const zip_int64_t read = zip_source_read(source, bytes.data(), stat.size);
    zip_source_close(source);
    // A short read counts as a failure too, so success means the full size was copied.
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
        error = libzipError("reading it back", zip_source_error(source));
        return false;
    }
    return true;
}

}  // namespace

bool zipArchiveOf(const std::vector<ZipMember>& members, std::vector<uint8_t>& archive, std::string& error) {
    zip_error_t failure;
    zip_error_init(&failure);
    SourceHandle target(zip_source_buffer_create(nullptr, 0, 0, &failure));
    if (!target) {
        error = libzipError("a buffer", &failure);
        zip_error_fini(&failure);
        return false;
    }
    zip_t* zip = zip_open_from_source(target.get(), ZIP_TRUNCATE, &failure);
    if (zip == nullptr) {
        error = libzipError("opening", &failure);
        zip_error_fini(&failure);
        return false;
    }
    // The archive closes into the buffer, which must outlive it.
    zip_source_keep(target.get());
    for (const ZipMember& member : members) {
        // The source points at the member's bytes without copying or owning them, so they must
        // stay valid until zip_close has read them.
        zip_source_t* bytes = zip_source_buffer(zip, member.bytes.data(), member.bytes.size(), 0);
        const zip_int64_t index = bytes == nullptr ? -1 : zip_file_add(zip, member.name.c_str(), bytes, 0);
        // Once added, a source belongs to the archive; only a refused one is freed here. With
        // flags 0, a second member of the same name is refused rather than replacing the first.
        if (index < 0) {
            zip_source_free(bytes);
            error = libzipError(("adding " + member.name).c_str(), zip_get_error(zip));
            zip_discard(zip);
            return false;
        }
        const auto entry = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(zip, entry, ZIP_CM_DEFLATE, 9) != 0 ||
            zip_file_set_dostime(zip, entry, kFixedDosTime, kFixedDosDate, 0) != 0) {
            error = libzipError(("adding " + member.name).c_str(), zip_get_error(zip));
            zip_discard(zip);
            return false;
        }
    }
    // A failed zip_close leaves the archive open, so it still has to be discarded.
    if (zip_close(zip) != 0) {
        error = libzipError("writing", zip_get_error(zip));
        zip_discard(zip);
        return false;
    }
    return readWhole(target.get(), archive, error);
}

}  // namespace common

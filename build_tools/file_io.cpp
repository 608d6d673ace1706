/*
 * Wraps the shared file helpers for the asset tools and adds gzip reading on top of zlib. Plain
 * reads and decompressed data are held to the same size limit, and failures come back as false
 * with a message in the caller's string.
 */
#include "file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "common/atomic_file.h"
#include "common/file_reading.h"

namespace assets {

namespace {

std::string describeErrno(int errorNumber) { return strerror(errorNumber); }

}  // namespace

bool readFile(const std::string& path, std::vector<uint8_t>& contents, std::string& error) {
    return common::readFileUpTo(path, kMaxInputBytes, "an asset", contents, error);
}

bool readGzipFile(const std::string& path, std::vector<uint8_t>& contents, std::string& error) {
    contents.clear();
    // Opening a folder for reading can succeed and fail only at the first read, so it is caught
    // here with a clearer message. If stat itself fails, gzopen below reports the reason.
    if (struct stat status {}; stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        error = "cannot read \"" + path + "\": it is a folder, not a file";
        return false;
    }
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot read \"" + path + "\": " + describeErrno(errno);
        return false;
    }
    uint8_t buffer[8192];
    bool ok = true;
    while (true) {
        const int count = gzread(file, buffer, sizeof buffer);
        if (count < 0) {
            int zlibError = Z_OK;
            const char* message = gzerror(file, &zlibError);
            // gzerror's message starts with the file's name.
            error = std::string("cannot decompress ") + message;
            ok = false;
            break;
        }
        if (count == 0) {
            // gzread reports a stream cut short as a plain end of file, with the
            // error left for gzerror to tell.
            int zlibError = Z_OK;
            const char* message = gzerror(file, &zlibError);
            if (zlibError != Z_OK) {
                error = std::string("cannot decompress ") + message;
                ok = false;
            }
            break;
        }
        contents.insert(contents.end(), buffer, buffer + count);
        // Checked after every chunk, so memory use passes the limit by at most one 8192-byte
        // buffer; exactly 16,777,216 bytes is still accepted.
        if (contents.size() > kMaxInputBytes) {
            error = path + " decompresses to more than " + std::to_string(kMaxInputBytes) + " bytes";
            ok = false;
            break;
        }
    }
    // Every path out of the loop arrives here. zlib owns the gzerror text, so it was copied into
    // the error string before this call frees it.
    gzclose(file);
    return ok;
}

bool writeFileAtomically(const std::string& path, std::span<const uint8_t> contents, std::string& error) {
    return common::writeFileAtomically(path, contents, error);
}

bool writeFileAtomically(const std::string& path, std::string_view contents, std::string& error) {
    // Views the same bytes without copying, and the span type selects the overload above instead
    // of calling this one again.
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(contents.data()), contents.size());
    return writeFileAtomically(path, bytes, error);
}

}  // namespace assets

/*
 * Reads a whole file into memory through zlib, which unpacks gzip data and passes other files
 * through as they are. The size limit applies to the unpacked bytes. On failure contents is left
 * empty and error tells why.
 */
#include "asset_io/gzip_file.h"

#include <errno.h>
#include <sys/stat.h>
#include <zlib.h>

#include "common/errno_text.h"
#include "common/file_reading.h"

namespace asset_io {

namespace {

constexpr unsigned kReadChunkBytes = 8192;

// gzerror's message starts with the file's name.
std::string decompressionFailure(gzFile file) {
    int zlibError = Z_OK;
    return std::string("cannot decompress ") + gzerror(file, &zlibError);
}

}  // namespace

bool readGzipFileUpTo(const std::string& path, std::size_t mostBytes, const std::string& what,
                      std::vector<uint8_t>& contents, std::string& error) {
    contents.clear();
    // Tested first so that a folder gets a message of its own. A failed stat is not reported here:
    // gzopen then tries the path and its failure is told instead.
    if (struct stat status {}; stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        error = common::cannotReadMessage(path, "it is a folder, not a file");
        return false;
    }
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = common::cannotReadMessage(path, common::describeErrno(errno));
        return false;
    }
    uint8_t buffer[kReadChunkBytes];
    bool ok = true;
    while (true) {
        const int count = gzread(file, buffer, sizeof buffer);
        if (count < 0) {
            error = decompressionFailure(file);
            ok = false;
            break;
        }
        if (count == 0) {
            // gzread reports a stream cut short as a plain end of file, with the
            // error left for gzerror to tell.
            int zlibError = Z_OK;
            gzerror(file, &zlibError);
            if (zlibError != Z_OK) {
                error = decompressionFailure(file);
                ok = false;
            }
            break;
        }
        contents.insert(contents.end(), buffer, buffer + count);
        // Tested after each chunk, so a small file that unpacks to a huge one is stopped at most
        // 8192 bytes over the limit; exactly mostBytes is accepted.
        if (contents.size() > mostBytes) {
            error = common::tooLargeMessage(path, mostBytes, what);
            ok = false;
            break;
        }
    }
    // Closed only now, because gzerror needs the open handle.
    gzclose(file);
    if (!ok) {
        contents.clear();
    }
    return ok;
}

}  // namespace asset_io

/*
 * Reads an input whole into memory under the caller's size limit, and words the refusals.
 * readFileUpTo turns away folders and oversized regular files from their status alone, then reads
 * in chunks until the end or one byte past the limit. Whenever it fails, `contents` is left empty
 * and the descriptor closed.
 */
#include "common/file_reading.h"
#include "common/errno_text.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace common {

namespace {

constexpr std::size_t kReadChunkBytes = 64 * 1024;

}  // namespace

std::string withThousands(uint64_t value) {
    std::string digits = std::to_string(value);
    // Works from the right, so a comma never shifts a position still to come: 1234567 becomes
    // 1234,567 and then 1,234,567. Three digits or fewer get none.
    for (std::size_t position = digits.size(); position > 3; position -= 3) {
        digits.insert(position - 3, ",");
    }
    return digits;
}

std::string cannotReadMessage(const std::string& path, const std::string& reason) {
    return "cannot read \"" + path + "\": " + reason;
}

std::string tooLargeMessage(const std::string& path, std::size_t mostBytes, const std::string& what) {
    return "\"" + path + "\" is larger than the " + withThousands(mostBytes) + " bytes " + what + " may be";
}

bool readFileUpTo(const std::string& path, std::size_t mostBytes, const std::string& what,
                  std::vector<uint8_t>& contents, std::string& error) {
    contents.clear();
    const std::string tooLarge = tooLargeMessage(path, mostBytes, what);
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        error = cannotReadMessage(path, describeErrno(errno));
        return false;
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        error = cannotReadMessage(path, describeErrno(errno));
        close(descriptor);
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        error = cannotReadMessage(path, "it is a folder, not a file");
        close(descriptor);
        return false;
    }
    // A regular file says its size: one too large is refused unread.
    if (S_ISREG(status.st_mode) && static_cast<uint64_t>(status.st_size) > mostBytes) {
        error = tooLarge;
        close(descriptor);
        return false;
    }
    // Anything else (a device, a FIFO) is read up to one byte past the
    // largest it may be.
    const std::size_t limit = mostBytes + 1;
    while (contents.size() < limit) {
        const std::size_t start = contents.size();
        // Grows by a chunk, the last one cut to the limit: with mostBytes 100000 the full reads
        // are 65536 and then 34465 bytes.
        contents.resize(start + std::min(kReadChunkBytes, limit - start));
        const ssize_t count = read(descriptor, contents.data() + start, contents.size() - start);
        if (count < 0 && errno == EINTR) {
            // Drops the room just added, or its zeros would count as data read.
            contents.resize(start);
            continue;
        }
        if (count < 0) {
            // Saved first, since close() may change errno.
            const int failure = errno;
            close(descriptor);
            contents.clear();
            error = cannotReadMessage(path, describeErrno(failure));
            return false;
        }
        contents.resize(start + static_cast<std::size_t>(count));
        if (count == 0) {
            break;
        }
    }
    close(descriptor);
    // Also catches a regular file that grew after its size was taken.
    if (contents.size() > mostBytes) {
        contents.clear();
        error = tooLarge;
        return false;
    }
    return true;
}

}  // namespace common

#include "author/executables/dos_bundle.h"

#include <zip.h>

#include <cctype>
#include <ctime>
#include <string_view>

namespace author {
namespace {

// The punctuation FAT allows in a short name besides letters and digits.
constexpr std::string_view kShortNamePunctuation = "!#$%&'()-@^_`{}~";

bool isShortNameCharacter(char character) {
    const auto byte = static_cast<unsigned char>(character);
    return std::isalnum(byte) != 0 || kShortNamePunctuation.find(character) != std::string_view::npos;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string zipError(zip_error_t* error) { return zip_error_strerror(error); }

// The archive's bytes, read back from its source once closed.
bool readSource(zip_source_t* source, std::vector<uint8_t>& bytes, std::string& error) {
    zip_stat_t stat;
    if (zip_source_stat(source, &stat) != 0 || zip_source_open(source) != 0) {
        error = "cannot read the zip archive back: " + zipError(zip_source_error(source));
        return false;
    }
    bytes.resize(static_cast<std::size_t>(stat.size));
    const zip_int64_t read = zip_source_read(source, bytes.data(), bytes.size());
    zip_source_close(source);
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
        error = "cannot read the zip archive back: " + zipError(zip_source_error(source));
        return false;
    }
    return true;
}

}  // namespace

bool isDosShortName(const std::string& fileName, const std::string& extension) {
    const std::size_t dot = fileName.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 8 ||
        !equalIgnoringCase(std::string_view(fileName).substr(dot + 1), extension)) {
        return false;
    }
    for (std::size_t i = 0; i < dot; ++i) {
        if (!isShortNameCharacter(fileName[i])) {
            return false;
        }
    }
    return true;
}

std::string dosBatchText(const std::string& programName) {
    std::string upper;
    for (const char character : programName) {
        upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(character))));
    }
    const std::string stem = upper.substr(0, upper.find('.'));
    return "@echo off\r\n"
           "rem " + stem + ": a textshow presentation. TEXTFM.COM, its FM music driver,\r\n"
           "rem stays resident (loaded already, it says so and is kept).\r\n" +
           std::string(kDosDriverName) + "\r\n" + upper + "\r\n";
}

bool zipArchive(const std::vector<ZipEntry>& entries, std::vector<uint8_t>& archive, std::string& error) {
    zip_error_t openError;
    zip_error_init(&openError);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &openError);
    if (source == nullptr) {
        error = "cannot make a zip archive: " + zipError(&openError);
        zip_error_fini(&openError);
        return false;
    }
    // Kept past zip_close, which writes the archive into it.
    zip_source_keep(source);
    zip_t* zip = zip_open_from_source(source, ZIP_TRUNCATE, &openError);
    if (zip == nullptr) {
        error = "cannot make a zip archive: " + zipError(&openError);
        zip_error_fini(&openError);
        zip_source_free(source);
        return false;
    }
    zip_error_fini(&openError);
    const std::time_t now = std::time(nullptr);
    for (const ZipEntry& entry : entries) {
        zip_source_t* file = zip_source_buffer(zip, entry.bytes.data(), entry.bytes.size(), 0);
        const zip_int64_t index = file == nullptr ? -1 : zip_file_add(zip, entry.name.c_str(), file, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            error = "cannot add " + entry.name + " to the zip archive: " + zipError(zip_get_error(zip));
            if (file != nullptr) {
                zip_source_free(file);
            }
            zip_discard(zip);
            zip_source_free(source);
            return false;
        }
        zip_file_set_mtime(zip, static_cast<zip_uint64_t>(index), now, 0);
    }
    if (zip_close(zip) != 0) {
        error = "cannot make a zip archive: " + zipError(zip_get_error(zip));
        zip_discard(zip);
        zip_source_free(source);
        return false;
    }
    const bool read = readSource(source, archive, error);
    zip_source_free(source);
    return read;
}

}  // namespace author

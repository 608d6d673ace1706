#pragma once

// The members of a zip archive, by name in their order, read with libzip:
// for the tests of what the tool puts in one.

#include <zip.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

using ZipMembers = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// Empty when `archive` does not open as one.
inline ZipMembers zipMembers(const std::vector<uint8_t>& archive) {
    ZipMembers members;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    zip_t* zip = source == nullptr ? nullptr : zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (zip == nullptr) {
        zip_source_free(source);
        return members;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_file_t* file = zip_stat_index(zip, index, 0, &stat) == 0 ? zip_fopen_index(zip, index, 0) : nullptr;
        if (file == nullptr) {
            break;
        }
        std::vector<uint8_t> bytes(stat.size);
        const zip_int64_t read = zip_fread(file, bytes.data(), bytes.size());
        zip_fclose(file);
        bytes.resize(read < 0 ? 0 : static_cast<std::size_t>(read));
        members.emplace_back(stat.name, std::move(bytes));
    }
    zip_close(zip);
    return members;
}

}  // namespace testing_support

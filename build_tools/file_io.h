#pragma once

// Reading inputs and writing outputs for the asset tools. An output is
// written to a temporary file beside it and renamed into place, so a failed
// or interrupted run never leaves a half-written file for the build to
// mistake for a finished one.

#include <stddef.h>
#include <stdint.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace assets {

// Larger inputs are refused: every asset is a few kilobytes, so anything
// bigger is the wrong file (or, compressed, a file that inflates without end).
constexpr size_t kMaxInputBytes = 16U * 1024U * 1024U;

bool readFile(const std::string& path, std::vector<uint8_t>& contents, std::string& error);

// Reads a gzip-compressed file through zlib. zlib passes a file that is not
// compressed through unchanged, so a plain file is read as it is.
bool readGzipFile(const std::string& path, std::vector<uint8_t>& contents, std::string& error);

bool writeFileAtomically(const std::string& path, std::span<const uint8_t> contents, std::string& error);
bool writeFileAtomically(const std::string& path, std::string_view contents, std::string& error);

}  // namespace assets

#pragma once

// The art's record a presentation carries in its extension (the SAUCE
// record the art came with, its comment block too), as info, extract and
// the web page give it back: every field read, and said in words.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "author/importers/sauce.h"

namespace author {

struct RecordReport {
    std::vector<uint8_t> bytes;        // as the extension carries them
    std::optional<SauceRecord> sauce;  // none: the bytes do not end in a SAUCE record
    std::size_t commentCount = 0;      // the record's own count, which may lie
};

// The record an extension that reads carries; nothing for an extension
// that is empty, carries none, or does not read.
std::optional<RecordReport> describeRecord(std::span<const uint8_t> extension);

// "art's record: ..." and a line a field, as info prints them.
std::string recordAsText(const std::optional<RecordReport>& record);
// The record as a JSON value (null for none), its members indented by
// `indent` spaces.
std::string recordAsJson(const std::optional<RecordReport>& record, std::size_t indent);

}  // namespace author

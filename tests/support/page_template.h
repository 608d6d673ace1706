#pragma once

// A stand-in for the web page's files the build makes, in FOLDER/template:
// textshow-author web copies them, so any page, script and module serve.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "support/file_contents.h"

namespace testing_support {

inline void writeStandInPageTemplate(const std::filesystem::path& folder, const std::vector<uint8_t>& module) {
    std::filesystem::create_directories(folder / "template");
    writeBytes(folder / "template" / "index.html", {'<', 'p', '>'});
    writeBytes(folder / "template" / "textshow.js", {'/', '/'});
    writeBytes(folder / "template" / "textshow.wasm", module);
}

}  // namespace testing_support

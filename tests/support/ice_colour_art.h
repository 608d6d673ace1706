#pragma once

// A small piece of art for the display's own colours: ANSI whose SAUCE
// record asks for iCE colours, every background under every foreground.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testing_support {

// ANSI art whose SAUCE record asks for iCE colours: 16 rows, each of every
// background (blink with a bright background 8-15) under letters of every
// foreground.
inline std::vector<uint8_t> iceColourArt() {
    std::string text;
    for (int background = 0; background < 16; ++background) {
        for (int foreground = 0; foreground < 16; ++foreground) {
            text += "\x1b[0;" + std::string(foreground >= 8 ? "1;" : "") + (background >= 8 ? "5;" : "") +
                    std::to_string(30 + foreground % 8) + ";" + std::to_string(40 + background % 8) + "m" +
                    static_cast<char>('A' + foreground) + "\xDB\xB1 ";
        }
        text += "\x1b[0m\r\n";
    }
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0x1A);
    std::vector<uint8_t> record(128, 0);
    std::memcpy(record.data(), "SAUCE00", 7);
    record[94] = 1;   // character data
    record[95] = 1;   // ANSI
    record[96] = 80;  // columns
    record[98] = 16;  // rows
    record[105] = 0x01;  // iCE colours
    bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
}

}  // namespace testing_support

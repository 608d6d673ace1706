// What a terminal sends, as the terminal front end reads it: key strokes in
// the PC keyboard's set-one codes, a stop with its exit code, or a suspend.

#include "frontend/terminal/terminal_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace {

// Writes down what the input parser hands on.
class RecordingSink : public frontend::LiveInputSink {
public:
    void keyBytes(std::span<const uint8_t> bytes) override { events.push_back("bytes " + hex(bytes)); }
    void keyStroke(std::span<const uint8_t> makeCodes, std::span<const uint8_t> breakCodes) override {
        events.push_back("stroke " + hex(makeCodes) + "/" + hex(breakCodes));
    }
    void stop(int exitCode, std::string reason) override {
        events.push_back("stop " + std::to_string(exitCode) + " " + reason);
    }
    void continued() override { events.push_back("continued"); }
    std::vector<std::string> events;

private:
    static std::string hex(std::span<const uint8_t> bytes) {
        std::string text;
        char buffer[4];
        for (const uint8_t byte : bytes) {
            std::snprintf(buffer, sizeof buffer, "%02X", byte);
            text += (text.empty() ? "" : " ") + std::string(buffer);
        }
        return text;
    }
};

TEST(TerminalInput, BytesBecomeKeyStrokesOrAStop) {
    struct Case {
        std::string bytes;
        std::vector<std::string> expected;
        frontend::TerminalRequest request = frontend::TerminalRequest::None;
    };
    const Case cases[] = {
        {"\r", {"stroke 1C/9C"}},
        {"\n", {"stroke 1C/9C"}},
        {"aZ5 ", {"stroke 1E/9E", "stroke 2C/AC", "stroke 06/86", "stroke 39/B9"}},
        {"\x7f\t", {"stroke 0E/8E", "stroke 0F/8F"}},
        {"\x1b[A\x1b[D", {"stroke E0 48/E0 C8", "stroke E0 4B/E0 CB"}},
        {"\x1bOM", {"stroke E0 1C/E0 9C"}},  // keypad Enter, application mode
        {"\x1b[1;5C", {"stroke E0 4D/E0 CD"}},  // Ctrl+Right: a cursor key still
        {"\x1b[15~\r", {"stroke 1C/9C"}},       // F5: passed over
        // The editing keys, as xterm and the Linux console send them.
        {"\x1b[5~\x1b[6~\x1b[H\x1b[F",
         {"stroke E0 49/E0 C9", "stroke E0 51/E0 D1", "stroke E0 47/E0 C7", "stroke E0 4F/E0 CF"}},
        {"\x1b[1~\x1b[4~\x1bOH\x1bOF\x1b[7~\x1b[8~",
         {"stroke E0 47/E0 C7", "stroke E0 4F/E0 CF", "stroke E0 47/E0 C7", "stroke E0 4F/E0 CF",
          "stroke E0 47/E0 C7", "stroke E0 4F/E0 CF"}},
        {"\x1bO5~\x1b[2~", {}},  // not an editing key here, Insert: passed over
        {"\x1b", {"stop 6 stopped with Escape"}},
        {"a\x03" "b", {"stroke 1E/9E", "stop 130 stopped with Ctrl+C"}},
        {"\x1bx", {}},  // Alt+x
        {"\x1b[", {}},  // a sequence cut off
        {"!~\x01", {}},
        // Ctrl+Z: the keys before it go in, those typed after it are dropped.
        {"a\x1a" "b\r", {"stroke 1E/9E"}, frontend::TerminalRequest::Suspend},
        {"\x1a", {}, frontend::TerminalRequest::Suspend},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        const frontend::TerminalRequest request = frontend::parseTerminalInput(c.bytes, sink);
        EXPECT_EQ(sink.events, c.expected) << "input of " << c.bytes.size() << " bytes";
        EXPECT_EQ(request, c.request) << "input of " << c.bytes.size() << " bytes";
    }
}

}  // namespace

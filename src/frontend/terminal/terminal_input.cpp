#include "frontend/terminal/terminal_input.h"

#include <csignal>
#include <string>
#include <vector>

#include "frontend/common/key_script.h"

namespace frontend {

namespace {

constexpr char kEscape = '\x1b';
constexpr char kCtrlC = '\x03';
constexpr char kCtrlZ = '\x1a';

// A name without scan codes sends nothing.
void stroke(LiveInputSink& sink, std::string_view name) {
    std::vector<uint8_t> makeCodes;
    std::vector<uint8_t> breakCodes;
    if (scanCodesForKey(name, makeCodes, breakCodes)) {
        sink.keyStroke(makeCodes, breakCodes);
    }
}

// The key of a "CSI n ~" sequence (the editing keys, as xterm and the Linux
// console send them).
std::string_view keyOfTildeSequence(std::string_view parameters) {
    if (parameters == "1" || parameters == "7") {
        return "home";
    }
    if (parameters == "4" || parameters == "8") {
        return "end";
    }
    if (parameters == "5") {
        return "pgup";
    }
    if (parameters == "6") {
        return "pgdn";
    }
    return "";
}

// The key an escape sequence's final byte names: CSI A-D and SS3 A-D are
// the cursor keys, H and F Home and End, "~" the editing keys by number,
// SS3 M the keypad's Enter in application mode.
std::string_view keyOfSequence(char introducer, std::string_view parameters, char finalByte) {
    switch (finalByte) {
    case 'A': return "up";
    case 'B': return "down";
    case 'C': return "right";
    case 'D': return "left";
    case 'H': return "home";
    case 'F': return "end";
    case '~': return introducer == '[' ? keyOfTildeSequence(parameters) : "";
    case 'M': return introducer == 'O' ? "kpenter" : "";
    default: return "";
    }
}

}  // namespace

TerminalRequest parseTerminalInput(std::string_view bytes, LiveInputSink& sink) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const char byte = bytes[i++];
        if (byte == kCtrlC) {
            sink.stop(exitCodeForSignal(SIGINT), "stopped with Ctrl+C");
            return TerminalRequest::None;
        }
        if (byte == kCtrlZ) {
            // What was typed after it is dropped, as a terminal drops what
            // was typed ahead of the suspend character.
            return TerminalRequest::Suspend;
        }
        if (byte == kEscape) {
            if (i == bytes.size()) {
                sink.stop(kExitStopped, "stopped with Escape");
                return TerminalRequest::None;
            }
            const char introducer = bytes[i];
            if (introducer != '[' && introducer != 'O') {
                ++i;  // Alt with a key
                continue;
            }
            // Parameters and intermediates up to the final byte (0x40-0x7E).
            std::size_t end = i + 1;
            while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) {
                ++end;
            }
            if (end == bytes.size()) {
                return TerminalRequest::None;  // cut off: nothing to act on
            }
            const std::string_view key = keyOfSequence(introducer, bytes.substr(i + 1, end - i - 1), bytes[end]);
            if (!key.empty()) {
                stroke(sink, key);
            }
            i = end + 1;
            continue;
        }
        if (byte == '\r' || byte == '\n') {
            stroke(sink, "enter");
        } else if (byte == ' ') {
            stroke(sink, "space");
        } else if (byte == '\t') {
            stroke(sink, "tab");
        } else if (byte == '\x7f' || byte == '\b') {
            stroke(sink, "backspace");
        } else if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) {
            stroke(sink, std::string(1, byte));
        } else if (byte >= 'A' && byte <= 'Z') {
            stroke(sink, std::string(1, static_cast<char>(byte - 'A' + 'a')));
        }
    }
    return TerminalRequest::None;
}

}  // namespace frontend

#include "author/importers/ansi_art.h"

#include <algorithm>
#include <array>

namespace author {

namespace {

constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kEndOfFile = 0x1A;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kTab = 0x09;
constexpr std::size_t kTabColumns = 8;

// The canvas has no bottom edge, but the cursor's row is kept finite: rows
// this far down are long past the most a canvas holds and equally cropped.
constexpr std::size_t kLastRow = 1'000'000;
// Parameters larger than this mean the same as it (every move and position
// is already past the screen by then), so no number overflows.
constexpr unsigned kLargestParameter = 9999;
// Parameters past this many in one sequence are read but not kept.
constexpr std::size_t kMaxParameters = 16;
// An ignored sequence is listed by at most this many of its characters.
constexpr std::size_t kMaxListedLength = 24;

// The colour numbers of SGR 30-37 and 40-47 run black, red, green, yellow,
// blue, magenta, cyan, white; the PC's attribute has blue in bit 0 and red
// in bit 2, so red (ANSI 1) is PC colour 4, yellow (3) is brown (6), and so
// on.
constexpr std::array<uint8_t, 8> kAnsiToPcColour = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint8_t kDefaultForeground = 7;
constexpr uint8_t kDefaultBackground = 0;

struct Rendition {
    uint8_t foreground = kDefaultForeground;  // PC colour 0-7
    uint8_t background = kDefaultBackground;  // PC colour 0-7
    bool bold = false;     // the bright foreground, attribute bit 3
    bool blink = false;    // attribute bit 7
    bool inverse = false;  // foreground and background colours swapped

    // Inverse swaps the two colours, and bold then brightens whichever is in
    // front, as ANSI.SYS builds the attribute byte.
    uint8_t attribute() const {
        const uint8_t front = inverse ? background : foreground;
        const uint8_t back = inverse ? foreground : background;
        return static_cast<uint8_t>((blink ? 0x80 : 0) | (back << 4) | (bold ? 0x08 : 0) | front);
    }
};

struct ControlSequence {
    std::array<unsigned, kMaxParameters> parameters{};
    std::array<bool, kMaxParameters> given{};  // false: the parameter was empty
    std::size_t count = 0;                     // parameters kept
    bool privateForm = false;  // '<' '=' '>' '?' or ':' in the parameters, or an intermediate byte
    uint8_t final = 0;
    std::span<const uint8_t> bytes;  // the whole sequence, ESC included

    unsigned parameter(std::size_t index, unsigned fallback) const {
        return index < count && given[index] ? parameters[index] : fallback;
    }
};

class Canvas {
public:
    Canvas(AnsiDrawing& drawing, std::size_t firstColumn) : drawing_(drawing) {
        drawing_.canvas = ArtCanvas(firstColumn);
    }

    void draw(uint8_t character) {
        drawing_.canvas.put(column_, row_, character, rendition_.attribute());
        drawing_.rowsUsed = std::max(drawing_.rowsUsed, row_ + 1);
        if (++column_ == kScreenColumns) {
            nextRow();
        }
    }

    void carriageReturn() { column_ = 0; }

    void nextRow() {
        column_ = 0;
        row_ = std::min(row_ + 1, kLastRow);
    }

    void tab() {
        const std::size_t stop = (column_ / kTabColumns + 1) * kTabColumns;
        if (stop >= kScreenColumns) {
            nextRow();
        } else {
            column_ = stop;
        }
    }

    void perform(const ControlSequence& sequence) {
        if (sequence.privateForm) {
            ignore(sequence.bytes);
            return;
        }
        const unsigned count = std::max(sequence.parameter(0, 1), 1U);
        switch (sequence.final) {
            case 'A':
                row_ -= std::min<std::size_t>(row_, count);
                break;
            case 'B':
                row_ = std::min(row_ + count, kLastRow);
                break;
            case 'C':
                column_ = std::min<std::size_t>(column_ + count, kScreenColumns - 1);
                break;
            case 'D':
                column_ -= std::min<std::size_t>(column_, count);
                break;
            case 'H':
            case 'f':
                row_ = std::min<std::size_t>(std::max(sequence.parameter(0, 1), 1U) - 1, kLastRow);
                column_ = std::min<std::size_t>(std::max(sequence.parameter(1, 1), 1U) - 1,
                                                kScreenColumns - 1);
                break;
            case 'J':
                eraseInDisplay(sequence);
                break;
            case 'K':
                eraseInLine(sequence);
                break;
            case 's':
                savedColumn_ = column_;
                savedRow_ = row_;
                break;
            case 'u':
                column_ = savedColumn_;
                row_ = savedRow_;
                break;
            case 'm':
                selectRendition(sequence);
                break;
            default:
                ignore(sequence.bytes);
                break;
        }
    }

    // Notes an ignored sequence, listed by its first bytes ("ESC[?7h").
    void ignore(std::span<const uint8_t> bytes) {
        ++drawing_.ignoredSequenceCount;
        std::string text = "ESC";
        for (const uint8_t byte : bytes.subspan(1, std::min(bytes.size() - 1, kMaxListedLength))) {
            text += static_cast<char>(byte);
        }
        if (bytes.size() - 1 > kMaxListedLength) {
            text += "...";
        }
        auto& listed = drawing_.ignoredSequences;
        if (listed.size() < kMaxIgnoredListed &&
            std::find(listed.begin(), listed.end(), text) == listed.end()) {
            listed.push_back(text);
        }
    }

private:
    // Erases the canvas's cells from `first` up to but not including `end`,
    // both counted in cells from the top-left corner; the canvas does not
    // grow by it.
    void erase(std::size_t first, std::size_t end) {
        const uint8_t attribute = rendition_.attribute();
        end = std::min(end, kScreenColumns * drawing_.canvas.rows());
        for (std::size_t cell = first; cell < end; ++cell) {
            drawing_.canvas.put(cell % kScreenColumns, cell / kScreenColumns, kBlankCharacter, attribute);
        }
    }

    std::size_t cursorCell() const {
        return std::min(row_, drawing_.canvas.rows()) * kScreenColumns + column_;
    }

    void eraseInDisplay(const ControlSequence& sequence) {
        switch (sequence.parameter(0, 0)) {
            case 0:
                erase(cursorCell(), kScreenColumns * drawing_.canvas.rows());
                break;
            case 1:
                erase(0, cursorCell() + 1);
                break;
            case 2:
                drawing_.canvas.reset(rendition_.attribute());
                column_ = 0;
                row_ = 0;
                drawing_.rowsUsed = 0;
                break;
            default:
                ignore(sequence.bytes);
                break;
        }
    }

    // Erasing in a line below the canvas makes the canvas reach it, so a
    // line coloured to its end keeps its colour; the line counts as drawn
    // only once a character is.
    void eraseInLine(const ControlSequence& sequence) {
        if (row_ >= kMostArtRows) {
            return;
        }
        drawing_.canvas.reach(row_ + 1);
        const std::size_t rowStart = row_ * kScreenColumns;
        switch (sequence.parameter(0, 0)) {
            case 0:
                erase(rowStart + column_, rowStart + kScreenColumns);
                break;
            case 1:
                erase(rowStart, rowStart + column_ + 1);
                break;
            case 2:
                erase(rowStart, rowStart + kScreenColumns);
                break;
            default:
                ignore(sequence.bytes);
                break;
        }
    }

    void selectRendition(const ControlSequence& sequence) {
        bool allKnown = true;
        const std::size_t count = std::max<std::size_t>(sequence.count, 1);
        for (std::size_t index = 0; index < count; ++index) {
            const unsigned value = sequence.parameter(index, 0);
            if (value >= 30 && value <= 37) {
                rendition_.foreground = kAnsiToPcColour[value - 30];
            } else if (value >= 40 && value <= 47) {
                rendition_.background = kAnsiToPcColour[value - 40];
            } else if (value == 38 || value == 48) {
                // Extended colours: 5;n picks from 256 and 2;r;g;b is a
                // colour of its own. Their numbers are skipped, not read as
                // renditions of their own (5 would otherwise mean blink).
                const unsigned form = sequence.parameter(index + 1, 0);
                index += form == 5 ? 2 : form == 2 ? 4 : 0;
                allKnown = false;
            } else {
                switch (value) {
                    case 0:
                        rendition_ = Rendition{};
                        break;
                    case 1:
                        rendition_.bold = true;
                        break;
                    case 22:
                        rendition_.bold = false;
                        break;
                    case 5:
                    case 6:
                        rendition_.blink = true;
                        break;
                    case 25:
                        rendition_.blink = false;
                        break;
                    case 7:
                        rendition_.inverse = true;
                        break;
                    case 27:
                        rendition_.inverse = false;
                        break;
                    case 39:
                        rendition_.foreground = kDefaultForeground;
                        break;
                    case 49:
                        rendition_.background = kDefaultBackground;
                        break;
                    default:
                        allKnown = false;
                        break;
                }
            }
        }
        if (!allKnown) {
            ignore(sequence.bytes);
        }
    }

    AnsiDrawing& drawing_;
    Rendition rendition_;
    std::size_t column_ = 0;
    std::size_t row_ = 0;
    std::size_t savedColumn_ = 0;
    std::size_t savedRow_ = 0;
};

// Reads the control sequence whose "ESC [" ends just before `position`.
// Returns where reading goes on: after the final byte, or at the byte that
// broke the sequence off (which is then read as text). `complete` says
// whether a final byte was found.
std::size_t readControlSequence(std::span<const uint8_t> text, std::size_t position,
                                ControlSequence& sequence, bool& complete) {
    complete = false;
    unsigned number = 0;
    bool digits = false;
    bool any = false;
    while (position < text.size()) {
        const uint8_t byte = text[position];
        if (byte >= '0' && byte <= '9') {
            number = std::min(number * 10 + static_cast<unsigned>(byte - '0'), kLargestParameter);
            digits = true;
            any = true;
        } else if (byte == ';' || (byte >= 0x40 && byte <= 0x7E)) {
            if (sequence.count < kMaxParameters && (any || byte == ';')) {
                sequence.parameters[sequence.count] = number;
                sequence.given[sequence.count] = digits;
                ++sequence.count;
            }
            number = 0;
            digits = false;
            any = byte == ';';  // a trailing ';' leaves one more, empty, parameter
            if (byte != ';') {
                sequence.final = byte;
                complete = true;
                return position + 1;
            }
        } else if (byte >= 0x20 && byte <= 0x3F) {
            // ':' '<' '=' '>' '?' and the intermediate bytes 0x20-0x2F: forms
            // ANSI.SYS does not have.
            sequence.privateForm = true;
        } else {
            return position;
        }
        ++position;
    }
    return position;
}

}  // namespace

AnsiDrawing drawAnsi(std::span<const uint8_t> text, std::size_t firstColumn) {
    AnsiDrawing drawing;
    Canvas canvas(drawing, firstColumn);
    std::size_t position = 0;
    while (position < text.size()) {
        const uint8_t byte = text[position++];
        if (byte == kEndOfFile) {
            break;
        }
        if (byte == kEscape) {
            if (position < text.size() && text[position] == '[') {
                ControlSequence sequence;
                bool complete = false;
                const std::size_t start = position - 1;
                position = readControlSequence(text, position + 1, sequence, complete);
                sequence.bytes = text.subspan(start, position - start);
                if (complete) {
                    canvas.perform(sequence);
                } else {
                    canvas.ignore(sequence.bytes);
                }
            } else if (position < text.size() && text[position] >= 0x40 && text[position] <= 0x7E) {
                // A two-byte escape sequence (ESC and one byte), none of
                // which ANSI.SYS has.
                canvas.ignore(text.subspan(position - 1, 2));
                ++position;
            } else {
                canvas.ignore(text.subspan(position - 1, 1));
            }
            continue;
        }
        switch (byte) {
            case kCarriageReturn:
                canvas.carriageReturn();
                break;
            case kLineFeed:
                canvas.nextRow();
                break;
            case kTab:
                canvas.tab();
                break;
            default:
                canvas.draw(byte);
                break;
        }
    }
    return drawing;
}

}  // namespace author

/*
 * Runs the closing message on the emulated machine and checks the text it stores and the picture
 * it leaves. The unmasking tests work on copies of the stored string, while the fixture tests run
 * the routine and read text memory back. An observer copies row 1 at each retrace the slide waits
 * for, so a run becomes a list of rows that can be compared step by step. The last test ignores
 * that list and looks at the final screen, the cursor and the recorded video interrupts.
 */
#include "core/player/closing_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/player/prompt.h"
#include "support/player_fixture.h"

namespace {

using testing_support::PlayerTest;

std::string plain(const core::ShortString& text) {
    return std::string(reinterpret_cast<const char*>(text.chars), text.length);
}

TEST(UnmaskText, IsItsOwnInverseAndKeepsTheLength) {
    core::ShortString text = core::storedClosingMessage;
    core::unmaskText(text);
    EXPECT_EQ(text.length, core::storedClosingMessage.length);
    // Without this check an unmaskText that did nothing would also pass the round trip below.
    EXPECT_NE(plain(text), plain(core::storedClosingMessage));
    core::unmaskText(text);
    EXPECT_EQ(plain(text), plain(core::storedClosingMessage));

    // With length 0 no character belongs to the text, so the byte in chars[0] has to survive.
    core::ShortString empty{};
    empty.chars[0] = 'x';
    core::unmaskText(empty);
    EXPECT_EQ(empty.length, 0);
    EXPECT_EQ(empty.chars[0], 'x');
}

TEST(UnmaskText, TheStoredMessageIsMaskedAnd76CharactersLong) {
    core::ShortString text = core::storedClosingMessage;
    ASSERT_EQ(text.length, 76);
    EXPECT_EQ(plain(core::storedClosingMessage).find("textshow"), std::string::npos);
    core::unmaskText(text);
    EXPECT_NE(plain(text).find("textshow"), std::string::npos) << plain(text);
    // Each character is stored as character ^ mask ^ length.
    EXPECT_EQ(core::storedClosingMessage.chars[0], text.chars[0] ^ core::messageMask ^ 76);
}

class ClosingMessageTest : public PlayerTest {
protected:
    // Row 1 as each step left it: one snapshot at every retrace the slide waits for.
    std::vector<std::string> runAndSnapshotRowOne() {
        std::vector<std::string> rows;
        // A row is added for each status read with the retrace bit (0x08) set. The count of 160
        // therefore holds only while a wait stops at the first such read.
        struct Snapshot : pc::MachineObserver {
            ClosingMessageTest* test = nullptr;
            std::vector<std::string>* rows = nullptr;
            void onPortRead(uint64_t, uint16_t port, uint8_t value) override {
                if (port == 0x3DA && (value & 0x08) != 0) {
                    rows->push_back(test->textAt(1, 1, 80));
                }
            }
        } snapshot;
        snapshot.test = this;
        snapshot.rows = &rows;
        machine.addObserver(&snapshot);
        runRoutine([] { core::runClosingMessage(); });
        return rows;
    }
};

TEST_F(ClosingMessageTest, SlidesInFromTheLeftAndOutToTheRightIn160Steps) {
    const std::vector<std::string> rows = runAndSnapshotRowOne();
    ASSERT_EQ(rows.size(), 160u);
    std::string message = plain(core::closingMessage);
    ASSERT_EQ(message.size(), 76u);
    const std::string blank(80, ' ');
    // The unsigned 80 - size would wrap for text longer than 80; the longest passed below is 79.
    const auto padded = [](const std::string& text) { return text + std::string(80 - text.size(), ' '); };

    // Slide in, slide column 80 down to 1: the first four steps write nothing.
    for (int step = 0; step < 4; ++step) {
        EXPECT_EQ(rows[static_cast<std::size_t>(step)], blank) << "step " << step + 1;
    }
    EXPECT_EQ(rows[4], padded(message.substr(75))) << "the fifth shows the last character at column 1";
    // Column c is index 80 - c: column 76 at index 4 shows one character, column 1 at index 79 the
    // whole message.
    for (int column = 76; column >= 1; --column) {
        EXPECT_EQ(rows[static_cast<std::size_t>(80 - column)], padded(message.substr(static_cast<std::size_t>(column - 1))));
    }
    // Slide out, column 1 to 80: the whole message up to column 4, then cut at 79.
    EXPECT_EQ(rows[80], padded(message));
    // Moving right erases nothing, so column c leaves c - 1 copies of the first character behind
    // it. Here 3 copies and 76 characters just fill column 79.
    EXPECT_EQ(rows[83], padded(std::string(3, message[0]) + message)) << "column 4";
    EXPECT_EQ(rows[84], padded(std::string(4, message[0]) + message.substr(0, 75))) << "column 5";
    // 78 copies left behind plus the first character itself at column 79 make 79.
    EXPECT_EQ(rows[158], std::string(79, message[0]) + " ") << "column 79";
    EXPECT_EQ(rows[159], std::string(79, message[0]) + " ") << "column 80 writes nothing";
}

TEST_F(ClosingMessageTest, EndsWithTheFreshTextModeAndTheCursorOnRowTwo) {
    runAndSnapshotRowOne();
    const char first = static_cast<char>(core::closingMessage.chars[0]);
    for (int column = 1; column <= 79; ++column) {
        ASSERT_EQ(characterAt(column, 1), first);
        ASSERT_EQ(attributeAt(column, 1), 15);
    }
    EXPECT_EQ(characterAt(80, 1), ' ');
    EXPECT_EQ(attributeAt(80, 1), 0x07) << "column 80 is as the mode reset left it";
    EXPECT_EQ(textAt(1, 2, 80), std::string(80, ' '));
    EXPECT_EQ(cursor(), std::make_pair(1, 2));
    EXPECT_EQ(core::promptColumn, 80);
    // The mode reset went through mode 0x13, and the cursor is shown.
    const auto calls = recorder.interrupts(0x10);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0].registers.ax, 0x0013);
    EXPECT_EQ(calls[1].registers.ax, 0x0003);
    EXPECT_EQ(calls[2].registers.ax, 0x0100);
    EXPECT_EQ(calls[2].registers.cx, 0x0607);
    // Nothing scrolled.
    for (const auto& call : calls) {
        // AH, the high byte of AX, selects the BIOS video function; 6 is scroll up.
        EXPECT_NE(call.registers.ax >> 8, 0x06);
    }
}

}  // namespace

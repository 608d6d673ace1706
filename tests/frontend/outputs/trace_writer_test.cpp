#include "frontend/outputs/trace_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace frontend {
namespace {

class TraceWriterTest : public testing_support::TempFolderTest {
protected:
    TraceWriterTest() : TempFolderTest("trace_writer.") {}
    std::string tracePath() const { return (folder / "trace.jsonl").string(); }
};

std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A polling loop's reads of one value make one line that counts them; any
// other event, or another port or value, ends the run, so the lines stay in
// time order and no read is lost.
TEST_F(TraceWriterTest, ReadsOfOneValueInARowMakeOneLine) {
    const std::string path = tracePath();
    TraceWriter trace;
    std::string error;
    ASSERT_TRUE(trace.open(path, error)) << error;

    trace.onPortRead(1000, 0x3DA, 0x00);
    trace.onPortRead(2000, 0x3DA, 0x00);
    trace.onPortRead(3000, 0x3DA, 0x00);
    trace.onPortRead(9000, 0x3DA, 0x01);
    trace.onPortRead(10000, 0x60, 0x01);
    trace.onPortRead(11000, 0x60, 0x01);
    trace.onPortWrite(12000, 0x3C8, 0x07);
    trace.onPortRead(13000, 0x60, 0x01);
    trace.onExit(14000, pc::RunResult{});
    ASSERT_TRUE(trace.close(error)) << error;

    const std::vector<std::string> expected = {
        R"({"t_ns":1000,"ev":"in","port":986,"value":0,"repeat":2,"last_ns":3000})",
        R"({"t_ns":9000,"ev":"in","port":986,"value":1})",
        R"({"t_ns":10000,"ev":"in","port":96,"value":1,"repeat":1,"last_ns":11000})",
        R"({"t_ns":12000,"ev":"out","port":968,"value":7})",
        R"({"t_ns":13000,"ev":"in","port":96,"value":1})",
        R"({"t_ns":14000,"ev":"exit","code":0})",
    };
    EXPECT_EQ(linesOf(path), expected);
}

// A run still open when the trace is closed is written, not dropped.
TEST_F(TraceWriterTest, ARunOfReadsAtTheEndIsWrittenOnClose) {
    const std::string path = tracePath();
    TraceWriter trace;
    std::string error;
    ASSERT_TRUE(trace.open(path, error)) << error;
    trace.onPortRead(500, 0x64, 0x1C);
    trace.onPortRead(1500, 0x64, 0x1C);
    ASSERT_TRUE(trace.close(error)) << error;

    EXPECT_EQ(linesOf(path),
              std::vector<std::string>{R"({"t_ns":500,"ev":"in","port":100,"value":28,"repeat":1,"last_ns":1500})"});
}

}  // namespace
}  // namespace frontend

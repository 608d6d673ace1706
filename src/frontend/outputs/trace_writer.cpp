/*
 * Turns machine events into lines of JSON as they arrive. Port reads are held back in readRun_ so
 * that equal ones in a row can be merged; the other events first call flushReadRun, which keeps
 * the lines in the order the events arrived. Closing or destroying the writer flushes the last run
 * too. The handlers write nothing while no file is open.
 */
#include "frontend/outputs/trace_writer.h"

#include <cerrno>
#include <cstring>

namespace frontend {

namespace {

// Casts to the type that %llu expects, since uint64_t may be another type of the same width.
unsigned long long asJson(uint64_t value) { return static_cast<unsigned long long>(value); }

}  // namespace

TraceWriter::~TraceWriter() {
    if (file_ != nullptr) {
        flushReadRun();
        std::fclose(file_);
    }
}

bool TraceWriter::open(const std::string& path, std::string& error) {
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) {
        error = "cannot write trace \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    // Traces run to millions of lines; a large buffer keeps writes cheap.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    // Kept for the message close() gives if writing failed.
    path_ = path;
    return true;
}

bool TraceWriter::close(std::string& error) {
    if (file_ == nullptr) {
        return true;
    }
    flushReadRun();
    // The stream's error flag remembers a write that failed earlier, while the result of fclose
    // covers only its own last flush. The flag must be read first, because the stream is gone
    // after fclose.
    const bool failed = std::ferror(file_) != 0;
    const bool closeFailed = std::fclose(file_) != 0;
    file_ = nullptr;
    if (failed || closeFailed) {
        error = "could not write all of trace \"" + path_ + "\"";
        return false;
    }
    return true;
}

void TraceWriter::writePortEvent(uint64_t timeNs, const char* event, uint16_t port, uint8_t value) {
    if (file_ != nullptr) {
        std::fprintf(file_, "{\"t_ns\":%llu,\"ev\":\"%s\",\"port\":%u,\"value\":%u}\n", asJson(timeNs), event,
                     static_cast<unsigned>(port), static_cast<unsigned>(value));
    }
}

// Writes the held run, if there is one, and leaves none pending, so a second call in a row does
// nothing.
void TraceWriter::flushReadRun() {
    if (!readRun_.pending || file_ == nullptr) {
        readRun_.pending = false;
        return;
    }
    readRun_.pending = false;
    if (readRun_.repeats == 0) {
        writePortEvent(readRun_.firstNs, "in", readRun_.port, readRun_.value);
        return;
    }
    std::fprintf(file_, "{\"t_ns\":%llu,\"ev\":\"in\",\"port\":%u,\"value\":%u,\"repeat\":%llu,\"last_ns\":%llu}\n",
                 asJson(readRun_.firstNs), static_cast<unsigned>(readRun_.port),
                 static_cast<unsigned>(readRun_.value), asJson(readRun_.repeats), asJson(readRun_.lastNs));
}

// A polling loop reads one value many times in a row (every scan line's
// blanking edge ends one such run); those reads make one line.
void TraceWriter::onPortRead(uint64_t timeNs, uint16_t port, uint8_t value) {
    // A gap in time does not matter; a different port or value, or another kind of event, ends the
    // run.
    if (readRun_.pending && readRun_.port == port && readRun_.value == value) {
        ++readRun_.repeats;
        readRun_.lastNs = timeNs;
        return;
    }
    flushReadRun();
    // Starts a run with both times equal and no repeats. Reads of one port and value at 100, 200
    // and 300 ns end up as t_ns 100, repeat 2, last_ns 300: the first read is not counted as a
    // repeat.
    readRun_ = ReadRun{timeNs, timeNs, port, value, 0, true};
}

void TraceWriter::onPortWrite(uint64_t timeNs, uint16_t port, uint8_t value) {
    flushReadRun();
    writePortEvent(timeNs, "out", port, value);
}

void TraceWriter::onInterrupt(uint64_t timeNs, uint8_t number, const hw::RegisterSet& before) {
    flushReadRun();
    if (file_ == nullptr) {
        return;
    }
    std::fprintf(file_,
                 "{\"t_ns\":%llu,\"ev\":\"int\",\"n\":%u,\"ax\":%u,\"bx\":%u,\"cx\":%u,\"dx\":%u,\"bp\":%u,"
                 "\"si\":%u,\"di\":%u,\"ds\":%u,\"es\":%u,\"flags\":%u}\n",
                 asJson(timeNs), static_cast<unsigned>(number), static_cast<unsigned>(before.ax),
                 static_cast<unsigned>(before.bx), static_cast<unsigned>(before.cx), static_cast<unsigned>(before.dx),
                 static_cast<unsigned>(before.bp), static_cast<unsigned>(before.si), static_cast<unsigned>(before.di),
                 static_cast<unsigned>(before.ds), static_cast<unsigned>(before.es),
                 static_cast<unsigned>(before.flags));
}

void TraceWriter::onFrame(const pc::vga::Frame& frame) {
    flushReadRun();
    if (file_ == nullptr) {
        return;
    }
    std::fprintf(file_, "{\"t_ns\":%llu,\"ev\":\"frame\",\"n\":%llu,\"hash\":\"%s\"}\n", asJson(frame.readyNs),
                 asJson(frame.number), hashToHex(hasher_.hash(frame)).c_str());
}

void TraceWriter::onExit(uint64_t timeNs, const pc::RunResult& result) {
    flushReadRun();
    if (file_ != nullptr) {
        std::fprintf(file_, "{\"t_ns\":%llu,\"ev\":\"exit\",\"code\":%d}\n", asJson(timeNs), result.exitCode);
    }
}

}  // namespace frontend

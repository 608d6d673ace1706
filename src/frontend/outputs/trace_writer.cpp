#include "frontend/outputs/trace_writer.h"

#include <cerrno>
#include <cstring>

namespace frontend {

namespace {

unsigned long long asJson(uint64_t value) { return static_cast<unsigned long long>(value); }

}  // namespace

TraceWriter::~TraceWriter() {
    if (file_ != nullptr) {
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
    path_ = path;
    return true;
}

bool TraceWriter::close(std::string& error) {
    if (file_ == nullptr) {
        return true;
    }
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

void TraceWriter::onPortRead(uint64_t timeNs, uint16_t port, uint8_t value) {
    writePortEvent(timeNs, "in", port, value);
}

void TraceWriter::onPortWrite(uint64_t timeNs, uint16_t port, uint8_t value) {
    writePortEvent(timeNs, "out", port, value);
}

void TraceWriter::onInterrupt(uint64_t timeNs, uint8_t number, const hw::RegisterSet& before) {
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
    if (file_ == nullptr) {
        return;
    }
    std::fprintf(file_, "{\"t_ns\":%llu,\"ev\":\"frame\",\"n\":%llu,\"hash\":\"%s\"}\n", asJson(frame.readyNs),
                 asJson(frame.number), hashToHex(hasher_.hash(frame)).c_str());
}

void TraceWriter::onExit(uint64_t timeNs, const pc::RunResult& result) {
    if (file_ != nullptr) {
        std::fprintf(file_, "{\"t_ns\":%llu,\"ev\":\"exit\",\"code\":%d}\n", asJson(timeNs), result.exitCode);
    }
}

}  // namespace frontend

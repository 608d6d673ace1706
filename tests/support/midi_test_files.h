/*
 * Track gathers one track's events as raw bytes, and midiFile puts each track's body in a chunk of
 * its own after the header chunk. Numbers of fixed width go in big-endian, deltas in groups of
 * seven bits. Nothing adds the end of track, so a case calls end() last when it wants one.
 */
#pragma once

// Small Standard MIDI Files written by the MIDI conversion tests.

#include <cstdint>
#include <string>
#include <vector>

namespace midi_test {

inline void appendVariableLength(std::vector<uint8_t>& bytes, uint32_t value) {
    uint8_t groups[5] = {};
    int count = 0;
    // The body runs once even for 0, which must still give one byte. Groups come out lowest first
    // and are written backwards: 200 gives 0x48, 0x01, so the bytes are 81 48.
    do {
        groups[count++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    for (int i = count - 1; i >= 0; --i) {
        bytes.push_back(static_cast<uint8_t>(groups[i] | (i > 0 ? 0x80 : 0)));
    }
}

inline void appendBigEndian(std::vector<uint8_t>& bytes, uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        bytes.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
    }
}

// A track's events: each a delta in MIDI ticks and the bytes that follow
// it, written as given (so a case can leave out a status byte).
class Track {
public:
    Track& at(uint32_t delta, std::vector<uint8_t> event) {
        appendVariableLength(body_, delta);
        body_.insert(body_.end(), event.begin(), event.end());
        return *this;
    }
    // Only the low 24 bits are kept: 500000 (0x07A120) is written 07 A1 20.
    Track& tempo(uint32_t delta, uint32_t usPerQuarter) {
        return at(delta, {0xFF, 0x51, 0x03, static_cast<uint8_t>(usPerQuarter >> 16),
                          static_cast<uint8_t>(usPerQuarter >> 8), static_cast<uint8_t>(usPerQuarter)});
    }
    Track& end(uint32_t delta = 0) { return at(delta, {0xFF, 0x2F, 0x00}); }
    const std::vector<uint8_t>& body() const { return body_; }

private:
    std::vector<uint8_t> body_;
};

// `type` needs at least four characters; the length counts the body alone, without these eight
// bytes.
inline std::vector<uint8_t> chunk(const char* type, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> bytes(type, type + 4);
    appendBigEndian(bytes, static_cast<uint32_t>(body.size()), 4);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// `format` is not checked against the number of tracks.
inline std::vector<uint8_t> midiFile(uint16_t format, uint16_t ticksPerQuarter, const std::vector<Track>& tracks) {
    std::vector<uint8_t> header;
    appendBigEndian(header, format, 2);
    appendBigEndian(header, static_cast<uint32_t>(tracks.size()), 2);
    appendBigEndian(header, ticksPerQuarter, 2);
    std::vector<uint8_t> bytes = chunk("MThd", header);
    for (const Track& track : tracks) {
        const std::vector<uint8_t> trackChunk = chunk("MTrk", track.body());
        bytes.insert(bytes.end(), trackChunk.begin(), trackChunk.end());
    }
    return bytes;
}

}  // namespace midi_test

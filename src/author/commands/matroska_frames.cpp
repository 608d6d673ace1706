/*
 * Builds the bytes that surround the pictures and sound of a stream, and leaves the pictures and
 * samples to the caller. matroskaStreamStart gives the opening once, up to the two tracks, and
 * matroskaBlockHeader then gives what precedes each picture or run of samples. An element's size
 * is written before its content, so content is gathered in a vector of its own and then appended
 * to its parent, innermost first. Nothing is kept between calls: the caller must send the start
 * first, and after each block header exactly as many bytes as it announced.
 */
#include "author/commands/matroska_frames.h"

#include <cstring>

namespace author {
namespace {

// Element IDs, from the Matroska element table (RFC 9559), written with
// their length-marker bits as they appear in the file.
constexpr uint32_t kEbmlHeader = 0x1A45DFA3;
constexpr uint32_t kEbmlVersion = 0x4286;
constexpr uint32_t kEbmlReadVersion = 0x42F7;
constexpr uint32_t kEbmlMaxIdLength = 0x42F2;
constexpr uint32_t kEbmlMaxSizeLength = 0x42F3;
constexpr uint32_t kDocType = 0x4282;
constexpr uint32_t kDocTypeVersion = 0x4287;
constexpr uint32_t kDocTypeReadVersion = 0x4285;
constexpr uint32_t kSegment = 0x18538067;
constexpr uint32_t kInfo = 0x1549A966;
constexpr uint32_t kTimestampScale = 0x2AD7B1;
constexpr uint32_t kMuxingApp = 0x4D80;
constexpr uint32_t kWritingApp = 0x5741;
constexpr uint32_t kTracks = 0x1654AE6B;
constexpr uint32_t kTrackEntry = 0xAE;
constexpr uint32_t kTrackNumber = 0xD7;
constexpr uint32_t kTrackUid = 0x73C5;
constexpr uint32_t kTrackType = 0x83;
constexpr uint32_t kCodecId = 0x86;
constexpr uint32_t kVideo = 0xE0;
constexpr uint32_t kPixelWidth = 0xB0;
constexpr uint32_t kPixelHeight = 0xBA;
constexpr uint32_t kColourSpace = 0x2EB524;  // the raw picture's FourCC
constexpr uint32_t kAudio = 0xE1;
constexpr uint32_t kSamplingFrequency = 0xB5;
constexpr uint32_t kChannels = 0x9F;
constexpr uint32_t kBitDepth = 0x6264;
constexpr uint32_t kCluster = 0x1F43B675;
constexpr uint32_t kClusterTimestamp = 0xE7;
constexpr uint32_t kSimpleBlock = 0xA3;

constexpr uint8_t kVideoTrackType = 1;
constexpr uint8_t kAudioTrackType = 2;
constexpr uint8_t kSoundChannels = 2;
constexpr uint8_t kSoundBitDepth = 16;
constexpr uint8_t kKeyFrameFlag = 0x80;
// A size of all ones in 8 bytes: "unknown", read to the end of the stream.
constexpr uint64_t kUnknownSize = 0x00FFFFFFFFFFFFFF;

using Bytes = std::vector<uint8_t>;

// The ID already holds its length marker, so only the leading zero bytes are dropped: 0xD7 goes
// out as D7, 0x4286 as 42 86 and 0x1A45DFA3 as all four bytes.
void appendId(Bytes& out, uint32_t id) {
    int shift = id > 0xFFFFFF ? 24 : id > 0xFFFF ? 16 : id > 0xFF ? 8 : 0;
    for (; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(id >> shift));
    }
}

// Every size in 8 bytes (marker 0x01): one length for all, never too short.
void appendSize(Bytes& out, uint64_t size) {
    // The marker leaves 56 bits for the value, so a size of 4 becomes 01 00 00 00 00 00 00 04. A
    // real size must stay below kUnknownSize, whose 56 ones say that no size is known.
    out.push_back(0x01);
    for (int shift = 48; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(size >> shift));
    }
}

void appendElement(Bytes& out, uint32_t id, const Bytes& payload) {
    appendId(out, id);
    appendSize(out, payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
}

// Eight bytes whatever the value, leading zeros included, so an element with a 1-byte ID always
// takes 1 + 8 + 8 = 17 bytes.
void appendUnsigned(Bytes& out, uint32_t id, uint64_t value) {
    Bytes payload;
    for (int shift = 56; shift >= 0; shift -= 8) {
        payload.push_back(static_cast<uint8_t>(value >> shift));
    }
    appendElement(out, id, payload);
}

// A float element: an IEEE double, most significant byte first.
void appendFloat(Bytes& out, uint32_t id, double value) {
    uint64_t bits = 0;
    // Copying the bits avoids reading a double through a pointer of another type, and the shifts
    // below give the same byte order on any host.
    std::memcpy(&bits, &value, sizeof bits);
    Bytes payload;
    for (int shift = 56; shift >= 0; shift -= 8) {
        payload.push_back(static_cast<uint8_t>(bits >> shift));
    }
    appendElement(out, id, payload);
}

void appendText(Bytes& out, uint32_t id, const char* text) {
    Bytes payload;
    for (const char* c = text; *c != '\0'; ++c) {
        payload.push_back(static_cast<uint8_t>(*c));
    }
    appendElement(out, id, payload);
}

// The track's number serves as its UID too: both must be nonzero and differ between tracks, which
// the enum's 1 and 2 satisfy. Blocks name their track by this same number.
void appendTrackStart(Bytes& track, MatroskaTrack number, uint8_t type, const char* codec) {
    appendUnsigned(track, kTrackNumber, static_cast<uint64_t>(number));
    appendUnsigned(track, kTrackUid, static_cast<uint64_t>(number));
    appendUnsigned(track, kTrackType, type);
    appendText(track, kCodecId, codec);
}

}  // namespace

std::vector<uint8_t> matroskaStreamStart(const MatroskaTracks& tracks) {
    Bytes out;
    Bytes header;
    appendUnsigned(header, kEbmlVersion, 1);
    appendUnsigned(header, kEbmlReadVersion, 1);
    appendUnsigned(header, kEbmlMaxIdLength, 4);
    appendUnsigned(header, kEbmlMaxSizeLength, 8);
    appendText(header, kDocType, "matroska");
    appendUnsigned(header, kDocTypeVersion, 4);
    appendUnsigned(header, kDocTypeReadVersion, 2);
    appendElement(out, kEbmlHeader, header);

    // Only the segment's ID and size are written. With the size unknown, the info, the tracks and
    // every cluster sent later count as its content, so nothing has to be patched at the end.
    appendId(out, kSegment);
    appendSize(out, kUnknownSize);

    Bytes info;
    appendUnsigned(info, kTimestampScale, kMatroskaTimeScaleNs);
    appendText(info, kMuxingApp, "textshow-author");
    appendText(info, kWritingApp, "textshow-author");
    appendElement(out, kInfo, info);

    Bytes video;
    appendUnsigned(video, kPixelWidth, static_cast<uint64_t>(tracks.pictureWidth));
    appendUnsigned(video, kPixelHeight, static_cast<uint64_t>(tracks.pictureHeight));
    // The codec ID says only that the pictures are uncompressed; this code tells the reader the
    // order of the four bytes in a pixel.
    appendElement(video, kColourSpace, Bytes{'R', 'G', 'B', 'A'});
    Bytes pictureTrack;
    appendTrackStart(pictureTrack, MatroskaTrack::Picture, kVideoTrackType, "V_UNCOMPRESSED");
    appendElement(pictureTrack, kVideo, video);

    Bytes audio;
    appendFloat(audio, kSamplingFrequency, tracks.soundRateHz);
    appendUnsigned(audio, kChannels, kSoundChannels);
    appendUnsigned(audio, kBitDepth, kSoundBitDepth);
    Bytes soundTrack;
    // Little-endian integer PCM: with the 2 channels and 16 bits above, the reader takes 4 bytes
    // for each moment of sound.
    appendTrackStart(soundTrack, MatroskaTrack::Sound, kAudioTrackType, "A_PCM/INT/LIT");
    appendElement(soundTrack, kAudio, audio);

    Bytes entries;
    appendElement(entries, kTrackEntry, pictureTrack);
    appendElement(entries, kTrackEntry, soundTrack);
    appendElement(out, kTracks, entries);
    return out;
}

std::vector<uint8_t> matroskaBlockHeader(MatroskaTrack track, uint64_t timeUs, uint64_t bytes) {
    // The block: the track as a 1-byte number (marker bit 0x80), a time
    // offset of 0 from the cluster's, the flags, then the bytes.
    const Bytes blockStart = {static_cast<uint8_t>(0x80 | static_cast<uint8_t>(track)), 0x00, 0x00, kKeyFrameFlag};
    // For a 640 x 400 picture of 1,024,000 bytes the time stamp takes 17 bytes, so the cluster's
    // size is 17 + 1 + 8 + 4 + 1,024,000 = 1,024,030 and the block's is 1,024,004.
    Bytes timestamp;
    appendUnsigned(timestamp, kClusterTimestamp, timeUs);
    Bytes out;
    appendId(out, kCluster);
    // The cluster holds its time stamp and the block (ID, size, start, bytes).
    appendSize(out, timestamp.size() + 1 + 8 + blockStart.size() + bytes);
    out.insert(out.end(), timestamp.begin(), timestamp.end());
    appendId(out, kSimpleBlock);
    // Both sizes count bytes that are not in `out`. If the caller sent more or fewer, the reader
    // would look for the next cluster in the wrong place.
    appendSize(out, blockStart.size() + bytes);
    out.insert(out.end(), blockStart.begin(), blockStart.end());
    return out;
}

}  // namespace author

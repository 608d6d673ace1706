/*
 * Decodes a CMF song's MIDI-style byte stream into single events and the delays between them.
 * Bytes come through the caller's source, and the running status is kept by the caller from one
 * event to the next. A false result means that a read or a skip failed.
 */
#include "fmdriver/cmf_events.h"

namespace cmf {

bool readDelta(ByteSource& source, uint32_t& delta) {
    delta = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t byte = 0;
        if (!source.readByte(source.context, byte)) {
            return false;
        }
        // Seven bits come from each byte, highest first: 0x81 0x48 gives 1 * 128 + 72 = 200. Four
        // bytes at most keep the value within 28 bits.
        delta = (delta << 7) | (byte & 0x7Fu);
        if ((byte & 0x80) == 0) {
            break;
        }
    }
    return true;
}

bool readEvent(ByteSource& source, uint8_t& runningStatus, Event& event) {
    const auto next = [&source](uint8_t& value) { return source.readByte(source.context, value); };
    event = Event{};
    uint8_t first = 0;
    if (!next(first)) {
        return false;
    }
    uint8_t status = runningStatus;
    if ((first & 0x80) != 0) {
        status = first;
        // System bytes from 0xF0 up leave the running status alone, and their data is still unread
        // at this point.
        if (status < 0xF0) {
            runningStatus = status;
            if (!next(first)) {
                return false;
            }
        }
    } else if (status == 0) {
        return true;  // a data byte with no status before it: skipped
    }
    event.channel = static_cast<uint8_t>(status & 0x0F);
    // The first data byte is the note, the controller or the program number, depending on the
    // event.
    event.key = static_cast<uint8_t>(first & 0x7F);
    uint8_t second = 0;
    switch (status & 0xF0) {
    case 0x80:
        event.kind = EventKind::NoteOff;
        return next(second);
    case 0x90:
        if (!next(second)) {
            return false;
        }
        event.value = static_cast<uint8_t>(second & 0x7F);
        // A note-on with velocity 0 counts as a note-off.
        event.kind = event.value == 0 ? EventKind::NoteOff : EventKind::NoteOn;
        return true;
    case 0xA0:  // key pressure
    case 0xE0:  // pitch bend
        // The second data byte is read only to keep the stream in step.
        return next(second);
    case 0xB0:
        if (!next(second)) {
            return false;
        }
        event.kind = EventKind::ControlChange;
        event.value = static_cast<uint8_t>(second & 0x7F);
        return true;
    case 0xC0: event.kind = EventKind::ProgramChange; return true;
    case 0xD0: return true;  // channel pressure: its one data byte is `first`
    default: break;
    }
    // For system bytes these two came from the status itself and mean nothing, so they are
    // cleared.
    event.channel = 0;
    event.key = 0;
    uint32_t length = 0;
    switch (status) {
    case 0xF0:
    case 0xF7: return readDelta(source, length) && source.skip(source.context, length);
    case 0xFF: {
        uint8_t type = 0;
        if (!next(type) || !readDelta(source, length) || !source.skip(source.context, length)) {
            return false;
        }
        event.kind = type == 0x2F ? EventKind::SongEnds : EventKind::Ignored;
        return true;
    }
    case 0xFC: event.kind = EventKind::SongEnds; return true;
    case 0xF1:
    case 0xF3: return source.skip(source.context, 1);
    case 0xF2: return source.skip(source.context, 2);
    default: return true;  // other system bytes carry no data
    }
}

}  // namespace cmf

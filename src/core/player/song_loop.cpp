#include "core/player/song_loop.h"

#include "core/hw/hw.h"
#include "core/music/music_driver.h"
#include "core/state.h"
#include "core/video/video_access.h"

namespace core {

namespace {

// Out of the data segment the driver and the BIOS see.
TEXTSHOW_PRIVATE_STATE uint8_t loopingSong;

// The status byte the driver writes when the song has ended.
constexpr uint8_t kSongEnded = 0;

// The driver writes the status byte from its timer interrupt: read it anew
// each time.
uint8_t songStatus() { return *static_cast<volatile uint8_t*>(&musicDriver.musicStatus); }

// Starts the song again when the loop is on and the song has ended.
void keepSongGoing() {
    if (loopingSong != 0 && songStarted != 0 && songStatus() == kSongEnded) {
        startSong();
    }
}

}  // namespace

void loopSongAtPrompt() { loopingSong = 1; }

bool songLoopsAtPrompt() { return loopingSong != 0; }

void waitRetraceKeepingSongGoing() {
    while ((hw::readPort(kInputStatus1Port) & kVerticalRetraceBit) == 0) {
        keepSongGoing();
    }
}

void waitRetraceEndKeepingSongGoing() {
    while ((hw::readPort(kInputStatus1Port) & kVerticalRetraceBit) != 0) {
        keepSongGoing();
    }
}

}  // namespace core

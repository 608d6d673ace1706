#include "app/command_line.h"

#include <cstdlib>
#include <string_view>

namespace app {

const char* usageText() {
    return R"(usage: textshow [options]

Plays the presentation built into this program on an emulated PC with VGA:
in a window with sound when there is a display, else in the terminal.
Press Enter at the prompt; Escape (or closing the window) stops at once.

Options:
  --display window|terminal|none
                        window: an SDL window with sound (F11 or Alt+Enter
                        for fullscreen); terminal: the screen in this
                        terminal, with sound; none: headless, no window and
                        no sound, the emulated clock as fast as the host
                        allows, every run with the same inputs the same
  --scale N             the window is N x 320 by N x 240 (default 3)
  --integer-scale       sharp pixels: the 720x400 frame scaled by whole
                        numbers, square pixels, no smoothing
  --fullscreen          start the window fullscreen
  --mute                no sound in a window or terminal run
  --stats               after a window or terminal run, report how well
                        frames kept time and how the sound queue fared
  --block FILE          play a 38,101-byte presentation block from FILE in
                        place of the built-in one
  --keys SCRIPT         key presses, comma-separated KEY@TIME: TIME in
                        emulated seconds from the start, or wait+SECONDS
                        counted from the presentation's first read of the
                        keyboard; each press is released 100 ms later.
                        Keys: enter, kpenter, esc, space, tab, backspace,
                        up, down, left, right, a-z, 0-9, f1-f10.
                        Example: --keys enter@wait+5
  --screenshot FILE[@TIME]
                        write the frame shown at emulated TIME (seconds) as
                        a PNG; without a time, the last frame before the
                        program ends (repeatable)
  --frames DIR          write every frame as DIR/frame-NNNNNN.png
  --trace FILE          write every port access, software interrupt, frame
                        and the exit as JSON Lines (see the README)
  --wav FILE            write the music as 16-bit stereo PCM at 49,716 Hz,
                        in step with the frames (in any display)
  --vgm FILE            write every OPL register write of the run as a
                        VGM 1.51 log (YM3812), which VGM players play
  --opl nuked|woody|mame
                        the OPL2 emulator the music driver plays through:
                        Nuked (the default, most accurate), DOSBox's
                        "Woody", or MAME's (fastest)
  --driver-interrupt N  install the FM music driver on interrupt N,
                        0x80-0x8F (default 0x80)
  --no-music-driver     start the presentation with no music driver
  --help                show this text

Exit status: the presentation's own (0), 2 for a bad command line or block
file or no display to play on, 3 when (headless) the key script ran out and
the presentation waited 10 emulated minutes, 4 when an output (or the
terminal) could not be written, 5 for a machine fault, 6 when stopped with
Escape or by closing the window, 128 + N when stopped by signal N (130 for
Ctrl+C in the terminal).
)";
}

namespace {

// A whole number from `lowest` to `highest`, in `base` (0: as C writes it,
// so 0x hexadecimal too).
bool parseNumberIn(const std::string& text, int base, long lowest, long highest, long& number) {
    char* end = nullptr;
    number = std::strtol(text.c_str(), &end, base);
    return end != text.c_str() && *end == '\0' && number >= lowest && number <= highest;
}

}  // namespace

bool parseCommandLine(int argc, char** argv, Options& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = "option " + std::string(argument) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--display") {
            if (!value(text)) return false;
            if (text == "none") {
                options.display = Display::None;
            } else if (text == "window") {
                options.display = Display::Window;
            } else if (text == "terminal") {
                options.display = Display::Terminal;
            } else {
                error = "unknown display \"" + text + "\" (none, window or terminal)";
                return false;
            }
        } else if (argument == "--block") {
            if (!value(options.blockPath)) return false;
        } else if (argument == "--keys") {
            if (!value(text)) return false;
            frontend::KeyScript script;
            if (!frontend::parseKeyScript(text, script, error)) {
                error = "--keys: " + error;
                return false;
            }
            options.keys = std::move(script);
        } else if (argument == "--screenshot") {
            if (!value(text)) return false;
            frontend::ScreenshotRequest request;
            if (!frontend::parseScreenshotRequest(text, request, error)) {
                error = "--screenshot: " + error;
                return false;
            }
            options.screenshots.push_back(std::move(request));
        } else if (argument == "--frames") {
            if (!value(options.framesFolder)) return false;
        } else if (argument == "--trace") {
            if (!value(options.tracePath)) return false;
        } else if (argument == "--wav") {
            if (!value(options.wavPath)) return false;
        } else if (argument == "--vgm") {
            if (!value(options.vgmPath)) return false;
        } else if (argument == "--opl") {
            if (!value(text)) return false;
            if (!pc::fmdriver::parseOplCore(text, options.oplCore)) {
                error = "unknown OPL emulator \"" + text + "\" (nuked, woody or mame)";
                return false;
            }
        } else if (argument == "--driver-interrupt") {
            if (!value(text)) return false;
            long number = 0;
            if (!parseNumberIn(text, 0, 0x80, 0x8F, number)) {
                error = "--driver-interrupt takes a number from 0x80 to 0x8F, not \"" + text + "\"";
                return false;
            }
            options.musicDriverInterrupt = static_cast<int>(number);
        } else if (argument == "--scale") {
            if (!value(text)) return false;
            long scale = 0;
            if (!parseNumberIn(text, 10, 1, 16, scale)) {
                error = "--scale takes a whole number from 1 to 16, not \"" + text + "\"";
                return false;
            }
            options.windowScale = static_cast<int>(scale);
        } else if (argument == "--integer-scale") {
            options.integerScale = true;
        } else if (argument == "--fullscreen") {
            options.fullscreen = true;
        } else if (argument == "--mute") {
            options.mute = true;
        } else if (argument == "--stats") {
            options.stats = true;
        } else if (argument == "--no-music-driver") {
            options.musicDriverInterrupt = -1;
        } else {
            error = "unknown option \"" + std::string(argument) + "\"";
            return false;
        }
    }
    return true;
}

frontend::PresentationOptions presentationOptionsOf(const Options& options) {
    frontend::PresentationOptions run;
    run.keys = options.keys.value_or(frontend::KeyScript{});
    run.screenshots = options.screenshots;
    run.framesFolder = options.framesFolder;
    run.tracePath = options.tracePath;
    run.wavPath = options.wavPath;
    run.vgmPath = options.vgmPath;
    run.machine.musicDriverInterrupt = options.musicDriverInterrupt;
    run.machine.oplCore = options.oplCore;
    return run;
}

}  // namespace app

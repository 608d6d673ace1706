/*
 * Turns the player's command line into an Options value, and that value into the options of a
 * presentation run. A CLI11 parser is built afresh for each call, and its flags and callbacks
 * write straight into the caller's Options. A value that a callback refuses is thrown as a
 * ValidationError and ends, like other parse errors, as a Refused verdict with its message in the
 * text. Options may then be partly filled, so they are meaningful only after a Run verdict.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <sys/stat.h>

#include <cstdlib>

#include "common/unexpected_argument.h"
#include "core/block/block.h"

namespace app {

namespace {

constexpr const char* kDescription =
    "Plays the presentation built into this program on an emulated PC with VGA:\n"
    "in a window with sound when there is a display, else in the terminal.\n"
    "Press Enter at the prompt; Escape (or closing the window) stops at once.";

constexpr const char* kExitStatus = R"(Exit status: the presentation's own (0), 2 for a bad command line or block
file or no display to play on, 3 when (headless) the key script ran out and
the presentation waited 10 emulated minutes, 4 when an output (or the
terminal) could not be written, 5 for a machine fault, 6 when stopped with
Escape or by closing the window, 128 + N when stopped by signal N (130 for
Ctrl+C in the terminal).)";

// A whole number from `lowest` to `highest`, in `base` (0: as C writes it,
// so 0x hexadecimal too).
bool parseNumberIn(const std::string& text, int base, long lowest, long highest, long& number) {
    // strtol leaves end at the start of the text when it finds no digits, so an empty value is
    // refused; a value such as "3x" stops at the x and is refused too. A number too large for a
    // long is clamped to the largest long, which the range test then turns away. The number is
    // written even on failure, so callers use it only after true.
    char* end = nullptr;
    number = std::strtol(text.c_str(), &end, base);
    return end != text.c_str() && *end == '\0' && number >= lowest && number <= highest;
}

// An option's value read by `read`, which says why when it refuses it.
template <typename Read>
void addValueOption(CLI::App& cli, const std::string& name, const std::string& typeName, const std::string& help,
                    Read read) {
    // The option is taken as plain text, so that read alone decides what is valid and words the
    // refusal.
    cli.add_option_function<std::string>(
           name,
           [name, read](const std::string& text) {
               // The name and read are captured by copy because this runs during parsing, after
               // addValueOption has returned.
               std::string error;
               if (!read(text, error)) {
                   throw CLI::ValidationError(name, error);
               }
           },
           help)
        ->type_name(typeName);
}

// The flags and callbacks keep references to options, so it must outlive the parser. Nothing is
// written to it until the parser runs.
void describeOptions(CLI::App& cli, Options& options) {
    addValueOption(cli, "--display", "window|terminal|none",
                   "window: an SDL window with sound (F11 or Alt+Enter\n"
                   "for fullscreen); terminal: the screen in this\n"
                   "terminal, with sound; none: headless, no window and\n"
                   "no sound, the emulated clock as fast as the host\n"
                   "allows, every run with the same inputs the same",
                   [&options](const std::string& text, std::string& error) {
                       // The match is exact, case included: "None" is refused.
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
                       return true;
                   });
    addValueOption(cli, "--scale", "N", "the window is N x 320 by N x 240 (default 3)",
                   [&options](const std::string& text, std::string& error) {
                       long scale = 0;
                       // Base 10 reads "010" as ten and refuses "0x3", as its x is left over.
                       if (!parseNumberIn(text, 10, 1, 16, scale)) {
                           error = "takes a whole number from 1 to 16, not \"" + text + "\"";
                           return false;
                       }
                       options.windowScale = static_cast<int>(scale);
                       return true;
                   });
    cli.add_flag("--integer-scale", options.integerScale,
                 "sharp pixels: the frame (720x400, 640x400 of 8-dot\ncells) scaled by whole numbers, square pixels, no\nsmoothing");
    cli.add_flag("--fullscreen", options.fullscreen, "start the window fullscreen");
    cli.add_flag("--mute", options.mute, "no sound in a window or terminal run");
    cli.add_flag("--stats", options.stats,
                 "after a window or terminal run, report how well\nframes kept time and how the sound queue fared");
    cli.add_flag("--quiet", options.quiet,
                 "headless on a terminal: no progress line, and each\nfile written told on a line of its own, as on a pipe,\nnot the one closing line with sizes and length");
    // Only the path is stored here; the file is not opened or checked during parsing.
    cli.add_option("--block", options.blockPath,
                   "play a presentation block from FILE in place of the\nbuilt-in one: 38,101 bytes, or more with an extension\n(a tall screen)")
        ->type_name("FILE");
    addValueOption(cli, "--keys", "SCRIPT",
                   "key presses, comma-separated KEY@TIME: TIME in\n"
                   "emulated seconds from the start, or wait+SECONDS\n"
                   "counted from the presentation's first read of the\n"
                   "keyboard; each press is released 100 ms later.\n"
                   "Keys: enter, kpenter, esc, space, tab, backspace,\n"
                   "up, down, left, right, home, end, pgup, pgdn, a-z,\n"
                   "0-9, f1-f10; KEY*N presses it N times, 250 ms apart.\n"
                   "Example: --keys enter@wait+5",
                   [&options](const std::string& text, std::string& error) {
                       // Parsed into a local script first, so a refused one leaves options.keys as
                       // it was.
                       frontend::KeyScript script;
                       if (!frontend::parseKeyScript(text, script, error)) {
                           return false;
                       }
                       options.keys = std::move(script);
                       return true;
                   });
    // Repeatable: every --screenshot given is taken, in order.
    cli.add_option_function<std::vector<std::string>>(
           "--screenshot",
           [&options](const std::vector<std::string>& texts) {
               // All the values given arrive in one call, in order, so one bad request refuses the
               // whole command line even when earlier ones were already appended.
               for (const std::string& text : texts) {
                   frontend::ScreenshotRequest request;
                   std::string error;
                   if (!frontend::parseScreenshotRequest(text, request, error)) {
                       throw CLI::ValidationError("--screenshot", error);
                   }
                   options.screenshots.push_back(std::move(request));
               }
           },
           "write the frame shown at emulated TIME (seconds) as\n"
           "a PNG; TIME wait: when the program first waits for\n"
           "Enter (its revealed screen), wait+SECONDS counted\n"
           "from there; without a time, the last frame before\n"
           "the program ends (repeatable)")
        ->type_name("FILE[@TIME]")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    cli.add_option("--frames", options.framesFolder, "write every frame as DIR/frame-NNNNNN.png")->type_name("DIR");
    cli.add_option("--trace", options.tracePath,
                   "write every port access, software interrupt, frame\n"
                   "and the exit as JSON Lines; the fields are in\n"
                   "/usr/share/doc/textshow/docs/trace.md")
        ->type_name("FILE");
    cli.add_option("--wav", options.wavPath,
                   "write the music as 16-bit stereo PCM at 49,716 Hz,\nin step with the frames (in any display)")
        ->type_name("FILE");
    cli.add_option("--vgm", options.vgmPath,
                   "write every OPL register write of the run as a\nVGM 1.51 log (YM3812), which VGM players play")
        ->type_name("FILE");
    addValueOption(cli, "--opl", "nuked|woody|mame",
                   "the OPL2 emulator the music driver plays through:\n"
                   "Nuked (the default, most accurate), DOSBox's\n"
                   "\"Woody\", or MAME's (fastest)",
                   [&options](const std::string& text, std::string& error) {
                       if (!pc::fmdriver::parseOplCore(text, options.oplCore)) {
                           error = "unknown OPL emulator \"" + text + "\" (nuked, woody or mame)";
                           return false;
                       }
                       return true;
                   });
    addValueOption(cli, "--driver-interrupt", "N",
                   "install the FM music driver on interrupt N,\n0x80-0x8F (default 0x80)",
                   [&options](const std::string& text, std::string& error) {
                       long number = 0;
                       // Base 0 follows the C prefixes: 0x85, 133 and 0205 all name the same
                       // interrupt, while a bare 80 is decimal, which is 0x50, and is refused as
                       // below 0x80.
                       if (!parseNumberIn(text, 0, 0x80, 0x8F, number)) {
                           error = "takes a number from 0x80 to 0x8F, not \"" + text + "\"";
                           return false;
                       }
                       options.musicDriverInterrupt = static_cast<int>(number);
                       return true;
                   });
    // Minus one in the interrupt's field stands for no driver. It shares that field with
    // --driver-interrupt, so the two options overwrite each other rather than combine.
    cli.add_flag_callback("--no-music-driver", [&options] { options.musicDriverInterrupt = -1; },
                          "start the presentation with no music driver");
}

// What to say of an argument the player does not take: a mistyped option
// gets the one meant; a file is most likely art or a block to look at.
std::string describeUnexpected(const common::UnexpectedArgument& argument) {
    // Options are settled first, so the file system is asked only about arguments that are not
    // options.
    if (argument.isOption) {
        return common::describeUnknownOption(argument);
    }
    struct stat status {};
    // stat follows symbolic links, so a link to a regular file counts as one. A missing path, a
    // folder or a device gets the plain message.
    if (stat(argument.text.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return "unexpected argument \"" + argument.text + "\": textshow takes only options";
    }
    // Only the size is compared and the content is not read, hence the wording "is the size of".
    if (static_cast<std::size_t>(status.st_size) == core::kBlockSize) {
        return "\"" + argument.text + "\" is the size of a presentation block: play it with --block " + argument.text;
    }
    return "textshow plays the presentation built into it (or a block, with --block FILE); to play the art in \"" +
           argument.text + "\", run: textshow-author play " + argument.text;
}

}  // namespace

// The two literals are joined at compile time, so TEXTSHOW_VERSION must be defined as a quoted
// string.
const char* versionText() { return "textshow " TEXTSHOW_VERSION; }

// Text is set for Shown and Refused, for the caller to print, and left untouched for Run.
CommandLineVerdict parseCommandLine(int argc, char** argv, Options& options, std::string& text) {
    CLI::App cli(kDescription, "textshow");
    cli.set_help_flag("-h,--help", "show this text and exit");
    cli.set_version_flag("--version", versionText(), "show the version and exit");
    cli.footer(kExitStatus);
    // Given twice, an option takes its last value.
    cli.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Widens nothing in the help strings themselves: they carry their own line breaks, so a change
    // of this width shifts where their lines start and end.
    cli.get_formatter()->column_width(26);
    // Must follow the defaults set above, since CLI11 copies them into an option when it is added;
    // --screenshot then replaces the policy for itself with TakeAll.
    describeOptions(cli, options);
    try {
        // Help and version requests also arrive as exceptions. They and ExtrasError derive from
        // ParseError, so its handler has to stay last or it would swallow them.
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        text = cli.help();
        return CommandLineVerdict::Shown;
    } catch (const CLI::CallForVersion&) {
        text = std::string(versionText()) + "\n";
        return CommandLineVerdict::Shown;
    } catch (const CLI::ExtrasError& error) {
        // Skips the program's name in argv[0].
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        const std::optional<common::UnexpectedArgument> unexpected =
            common::firstUnexpectedArgument(cli, arguments, false);
        // CLI11's own message serves when the search names no argument.
        text = unexpected ? describeUnexpected(*unexpected) : error.what();
        return CommandLineVerdict::Refused;
    } catch (const CLI::ParseError& error) {
        text = error.what();
        return CommandLineVerdict::Refused;
    }
    return CommandLineVerdict::Run;
}

// Carries over only what a run itself takes. The display, window scale, fullscreen, mute, stats,
// quiet and block path settings are not passed on, so the caller has to act on them from Options.
frontend::PresentationOptions presentationOptionsOf(const Options& options) {
    frontend::PresentationOptions run;
    // Without --keys the run gets an empty script, so no key is pressed by it.
    run.keys = options.keys.value_or(frontend::KeyScript{});
    run.screenshots = options.screenshots;
    run.framesFolder = options.framesFolder;
    run.tracePath = options.tracePath;
    run.wavPath = options.wavPath;
    run.vgmPath = options.vgmPath;
    // Passed on unchanged, including the minus one that --no-music-driver sets.
    run.machine.musicDriverInterrupt = options.musicDriverInterrupt;
    run.machine.oplCore = options.oplCore;
    return run;
}

}  // namespace app

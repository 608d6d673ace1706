/*
 * Turns the command line into a request for one command and runs it. runCommandLine normalises the
 * arguments, lets the describe functions register the commands and their options on one CLI11 app,
 * parses, and passes the filled request to the command's run function. The options write through
 * references into request objects that live in runCommandLine, so those objects must exist before
 * the commands are described and outlive the parse. Many values are checked in callbacks that
 * throw CLI::ValidationError; those and CLI11's own parse errors meet in one catch block, which
 * explains them and returns kExitUsage.
 */
#include "author/commands/command_line.h"

#include <cmath>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "author/commands/commands.h"
#include "author/commands/effect_names.h"
#include "author/commands/self_scroll_speed.h"
#include "common/unexpected_argument.h"

namespace author {

namespace {

constexpr const char* kDescription =
    "Makes a presentation from a person's own art, font and song, by writing\n"
    "them into a copy of the textshow player, and reads presentations back.";

constexpr const char* kExitStatus =
    "A file name that begins with a dash goes after --, as in\n"
    "textshow-author info -- -art.ans.\n\n"
    "Exit status: 0, 2 for a bad command line, 3 for an input refused, 4 for an\n"
    "output that could not be written. COMMAND --help tells more of each.";

// Ends the help of build. Its figures, such as the DOS player's 3,000 rows, are plain text that no
// constant feeds, so a changed limit has to be changed here by hand as well.
constexpr const char* kInputsFooter =
    "Screens: .bin (raw cells), .ans (ANSI with SAUCE), .xb (XBin; its font\n"
    "becomes the presentation's) or plain text: UTF-8, or code page 437 (.asc,\n"
    ".nfo, .diz, a .txt that is not UTF-8), wrapping at column 80. Fonts: raw\n"
    "8x16, PSF1/PSF2 or an XBin's. Songs: CMF up to 30,000 bytes, or a\n"
    ".mid/.midi file converted with the default bank (or --bank FILE). What\n"
    "is not given stays as the template has it (its song and font); options\n"
    "not given are slidedown, rollin, fadeout and no prompt row (--prompt-row\n"
    "23 puts one on row 23).\n\n"
    "Art taller than 25 rows is kept whole: the player shows its first 25\n"
    "rows and scrolls it at the prompt (Up, Down, PgUp, PgDn, Home, End), and\n"
    "scrolls it by itself once from top to bottom at 3 rows a second unless\n"
    "--self-scroll says otherwise (0: it waits for the keys). --rows 1-25\n"
    "keeps a standard screen of the first 25 rows. Art wider than 80 columns\n"
    "is cropped to its first 80 unless --columns chooses others. The DOS\n"
    "player holds at most 3,000 rows.";

// The callback runs during cli.parse, long after this function has returned. It therefore holds
// copies of name and slot and a pointer to a string literal, but a reference to effect, which must
// belong to a request that is still alive then. An option that is not given leaves effect
// untouched, so an empty value means "not chosen".
void addEffectOption(CLI::App& command, const std::string& name, EffectSlot slot, std::optional<uint8_t>& effect,
                     const std::string& help) {
    // The names quoted in the error follow the slot, because the opening and closing effects share
    // one set and the reveal has another. parseEffect does the real matching, so a new effect name
    // has to be added to this text too.
    const char* names = slot == EffectSlot::Clear ? "dissolve, fadeout, scrolloff, slidedown, fold, whiteflash, none or 0-255"
                                                  : "fadein, rollin, unfold, none or 0-255";
    command
        .add_option_function<std::string>(
            name,
            [name, slot, names, &effect](const std::string& text) {
                effect = parseEffect(text, slot);
                if (!effect) {
                    throw CLI::ValidationError(name, "unknown effect \"" + text + "\" (" + names + ")");
                }
            },
            help)
        ->type_name("EFFECT");
}

// The options that make a long MIDI song fit.
void addMidiFitOptions(CLI::App& command, MidiConversionOptions& options) {
    command
        .add_option_function<double>(
            "--max-timing-error",
            [&options](double milliseconds) {
                // Written as "not within the range" so that a NaN is refused too: it fails both
                // comparisons, while a test for below or above would let it through.
                if (!(milliseconds >= 0.1 && milliseconds <= 1000.0)) {
                    throw CLI::ValidationError("--max-timing-error", "takes milliseconds, 0.1-1000");
                }
                // Kept in whole microseconds: 0.1 ms becomes 100 and the largest value, 1000 ms,
                // becomes 1,000,000, which fits 32 bits easily.
                options.maxTimingErrorUs = static_cast<uint32_t>(std::lround(milliseconds * 1000.0));
            },
            "for a MIDI song: how far an event may move from its\nMIDI time (default 1 ms); more lets a coarser, smaller\nclock be chosen")
        ->type_name("MS");
    command
        .add_option_function<double>(
            "--cut-at",
            [&options](double seconds) {
                // Zero and NaN are refused, and one day is the most that is taken. That is
                // 86,400,000,000 microseconds, more than 32 bits hold, hence the uint64_t and
                // llround below.
                if (!(seconds > 0.0 && seconds <= 86'400.0)) {
                    throw CLI::ValidationError("--cut-at", "takes seconds, more than 0");
                }
                options.cutAtUs = static_cast<uint64_t>(std::llround(seconds * 1e6));
            },
            "for a MIDI song: end it at the last bar that starts by\nthen, every note keyed off")
        ->type_name("SECONDS");
}

// A range "FIRST-LAST" of rows or columns, from 1, both kept.
bool parseRange(const std::string& text, std::size_t& first, std::size_t& last) {
    // The first dash splits the text, so "1-25" gives "1" and "25". "-5" leaves the first part
    // empty and "1-2-3" leaves "2-3" as the second; isNumber refuses both.
    const std::size_t dash = text.find('-');
    const auto isNumber = [](const std::string& part) {
        // Nine digits make at most 999,999,999, which fits an unsigned long even where that has 32
        // bits, so std::stoul below cannot throw for a number out of range.
        return !part.empty() && part.size() <= 9 && part.find_first_not_of("0123456789") == std::string::npos;
    };
    if (dash == std::string::npos || !isNumber(text.substr(0, dash)) || !isNumber(text.substr(dash + 1))) {
        return false;
    }
    // Both results are stored before their order is checked: "9-3" returns false with first and
    // last already changed. The callers throw in that case, before they mark the range as chosen.
    first = std::stoul(text.substr(0, dash));
    last = std::stoul(text.substr(dash + 1));
    return first >= 1 && first <= last;
}

// The options that choose what of a person's art is kept, and how a tall
// screen scrolls.
void addArtWindowOptions(CLI::App& command, PresentationInputs& inputs) {
    command
        .add_option_function<std::string>(
            "--rows",
            [&inputs](const std::string& text) {
                ArtWindow& window = inputs.window;
                if (!parseRange(text, window.firstRow, window.lastRow)) {
                    throw CLI::ValidationError("--rows", "takes FIRST-LAST, rows from 1 (1-25 for a standard "
                                                         "screen), not \"" + text + "\"");
                }
                // Set after the range has been accepted, so the flag vouches for firstRow and
                // lastRow holding a range from the command line.
                window.rowsChosen = true;
            },
            "the art's rows to keep, from 1 (default: all; more\nthan 25 scroll at the prompt)")
        ->type_name("FIRST-LAST");
    command
        .add_option_function<std::string>(
            "--columns",
            [&inputs](const std::string& text) {
                ArtWindow& window = inputs.window;
                // The width is last - first + 1, so the difference has to stay below 80: 1-80
                // differs by 79 and passes, 1-81 differs by 80 and is refused. The subtraction
                // comes after parseRange has confirmed first <= last, so it cannot wrap below
                // zero.
                if (!parseRange(text, window.firstColumn, window.lastColumn) ||
                    window.lastColumn - window.firstColumn >= kScreenColumns) {
                    throw CLI::ValidationError("--columns", "takes FIRST-LAST, at most 80 columns from 1, not \"" +
                                                                text + "\"");
                }
                window.columnsChosen = true;
            },
            "the art's columns to keep, at most 80 (default: 1-80)")
        ->type_name("FIRST-LAST");
    command
        .add_option_function<double>(
            "--self-scroll",
            [&inputs](double rowsPerSecond) {
                std::string error;
                // selfScrollByte both converts the rate and words the refusal, so the limits of
                // the speed are kept in one place and this callback just passes its message on.
                inputs.selfScroll = selfScrollByte(rowsPerSecond, error);
                if (!inputs.selfScroll) {
                    throw CLI::ValidationError("--self-scroll", error);
                }
            },
            "tall art scrolls by itself once at the prompt, this\nmany rows a second (default 3; 0: off)")
        ->type_name("ROWS_PER_SECOND");
    // One flag under two names: the exclamation mark makes --no-loop store false. If both are
    // given, the tool-wide TakeLast policy lets the later one win; if neither is, loopSong keeps
    // its initial value.
    command.add_flag("--loop,!--no-loop", inputs.loopSong,
                     "the song starts again whenever it ends while the\npresentation waits for Enter (default: it plays once)");
}

// How the art is shown, each overriding what the art's own record (SAUCE,
// an XBin's header) says; named as ansilove names its own where it has one
// (-i for iCE colours, -b for the bits a cell is wide).
void addArtDisplayOptions(CLI::App& command, ArtDisplayOptions& display) {
    // Two flags write the same field, one true and one false. Without either, iceColours stays as
    // it was, which leaves the choice to the art's record.
    command.add_flag_callback("--ice", [&display] { display.iceColours = true; },
                              "iCE colours: attribute bit 7 a bright background\n(default: as the art's record says)");
    command.add_flag_callback("--no-ice", [&display] { display.iceColours = false; }, "attribute bit 7 blinks");
    command
        .add_option_function<unsigned>(
            "--letter-spacing,--bits",
            [&display](unsigned dots) {
                // Checked as an unsigned before it is narrowed. Cast first, 264 would wrap to 8 in
                // a uint8_t and pass as a good value.
                if (dots != 8 && dots != 9) {
                    throw CLI::ValidationError("--letter-spacing", "takes 8 or 9 dots a cell, not " + std::to_string(dots));
                }
                display.letterSpacingDots = static_cast<uint8_t>(dots);
            },
            "cells 8 or 9 dots wide (default: as SAUCE says, else 9)")
        ->type_name("8|9");
    command
        .add_option_function<unsigned>(
            "--font-height",
            [&display](unsigned lines) {
                // The test uses kLargestFontHeight while the message spells out 32, so the two
                // have to be changed together. The check also comes before the cast to uint8_t,
                // for the same reason as the letter spacing's.
                if (lines < 1 || lines > formats::extension::kLargestFontHeight) {
                    throw CLI::ValidationError("--font-height", "takes 1 to 32 lines, not " + std::to_string(lines));
                }
                display.fontHeight = static_cast<uint8_t>(lines);
            },
            "cells this many lines high, in the built-in font of 8,\n14 or 16 lines or the XBin's own: 400 / N rows\n"
            "(8: 80x50, 14: 80x28, 16: 80x25; default: the art's font)")
        ->type_name("N");
    command.add_option("--palette", display.palettePath,
                       "the 16 colours: 16 lines of #RRGGBB, or 48 bytes of\n0-63 (default: an XBin's own)")
        ->type_name("FILE");
}

// The options that make a presentation of a person's files.
// `withPlayerTemplate`: --template names the player whose block is the
// starting point (web's --template names its page's files instead).
void addInputOptions(CLI::App& command, PresentationInputs& inputs, bool withPlayerTemplate = true) {
    // Paths are stored as typed, without a look at the files. One that is not given stays empty,
    // and other code relies on that: runBuild picks its default DOS player by an empty
    // templatePath, and splitPlayArguments looks for a presentation when screenPath is empty.
    command.add_option("--screen", inputs.screenPath, "the screen: .bin, .ans, .xb, .asc/.nfo/.diz or plain text")
        ->type_name("FILE");
    command
        .add_option("--font", inputs.fontPath,
                    "the font: raw 8x16, PSF or an XBin's; with --font-height N,\none of N-line glyphs (raw 256 x N "
                    "bytes or PSF) shown whole")
        ->type_name("FILE");
    command.add_option("--song", inputs.songPath, "the song: CMF, or MIDI converted")->type_name("FILE");
    command.add_option("--bank", inputs.bankPath, "for a MIDI song: the OPL2 bank (GENMIDI, .ibk or .sbi folder)")
        ->type_name("FILE");
    addMidiFitOptions(command, inputs.midiOptions);
    // --open and --close both use EffectSlot::Clear and so accept the same names; --reveal reads
    // its own set. Each writes a separate field, so any of the three may be left out.
    addEffectOption(command, "--open", EffectSlot::Clear, inputs.openEffect,
                    "opening effect: dissolve fadeout scrolloff slidedown\nfold whiteflash none, or a number");
    addEffectOption(command, "--reveal", EffectSlot::Reveal, inputs.revealEffect,
                    "reveal: fadein rollin unfold none, or a number");
    addEffectOption(command, "--close", EffectSlot::Clear, inputs.closeEffect,
                    "closing effect: as --open");
    command
        .add_option_function<std::string>(
            "--prompt-row",
            [&inputs](const std::string& text) {
                // The player draws the prompt on rows 1-23 only: any other row
                // would be a presentation that silently shows none.
                const std::optional<uint8_t> row = parseEffect(text, EffectSlot::Reveal);
                // parseEffect serves here as a reader of numbers from 0 to 255, but it also
                // accepts effect names. "rollin" would give a row, so the digits-only test turns
                // it away; "23" passes both tests and "24" is past the last row. The empty result
                // is tested first, because *row needs a value.
                if (!row || *row > kLastPromptRow || text.find_first_not_of("0123456789") != std::string::npos) {
                    throw CLI::ValidationError("--prompt-row", "takes a row 1-" + std::to_string(kLastPromptRow) +
                                                                   " (0: no prompt), not \"" + text + "\"");
                }
                inputs.promptRow = row;
            },
            "the prompt line's row, 1-23 (0: no prompt)")
        ->type_name("N");
    command.add_flag("--custom-font", inputs.customFont, "show the block's font (on by itself for an XBin's)");
    addArtWindowOptions(command, inputs);
    addArtDisplayOptions(command, inputs.display);
    // CLI11 throws when a name is registered twice on one command. web adds a --template of its
    // own, so it has to pass false here.
    if (withPlayerTemplate) {
        command
            .add_option("--template", inputs.templatePath, "the player to copy (default: the textshow beside this tool)")
            ->type_name("EXE");
    }
}

void describeBuild(CLI::App& cli, BuildRequest& request) {
    // The command's name is a plain string that runCommandLine compares again after the parse to
    // choose the run function; renaming a command means changing both places.
    CLI::App* build = cli.add_subcommand("build", "a copy of the player with a presentation of your own");
    addInputOptions(*build, request.inputs);
    // No check is attached, so any text gets through the parse; runBuild refuses whatever is
    // neither host nor dos.
    build->add_option("--target", request.target, "host (this machine's player, the default) or dos")
        ->type_name("host|dos");
    // Neither this nor --block-out is marked as required, since one of them is enough. The parser
    // has no rule for that here, so runBuild checks it.
    build->add_option("-o", request.outputPath, "the executable to write")->type_name("OUT");
    build->add_option("--block-out", request.blockOutPath, "the block to write")->type_name("FILE");
    build->add_option("--zip", request.zipPath,
                      "with --target dos: also the copy, TEXTFM.COM and the\nbatch file in one zip to send")
        ->type_name("FILE.zip");
    build->footer(std::string("Writes OUT, a copy of the player (by default the textshow beside this\n"
                              "tool; with --target dos, the DOS player TEXTSHOW.EXE, which needs a 386\n"
                              "and plays its song with TEXTFM.COM loaded) whose presentation holds the\n"
                              "given screen, font, song and options; --block-out writes just the\n"
                              "38,101-byte block, followed by its extension (the tall screen) for\n"
                              "art taller than 25 rows, which OUT carries at its end.\n\n"
                              "A DOS copy is named NAME.EXE, NAME of at most 8 characters, as DOS\n"
                              "runs it; beside it go TEXTFM.COM, the FM driver, and NAME.BAT, which\n"
                              "loads the driver and runs the presentation: in DOS, type NAME. --zip\n"
                              "FILE.zip writes the three in one file to send.\n\n") +
                  kInputsFooter);
}

void describeReaders(CLI::App& cli, ExtractRequest& extract, InfoRequest& info) {
    constexpr const char* kSources =
        "EXE_OR_BLOCK: either player (host or DOS), a block, or a web page's\nfolder or textshow.wasm";
    CLI::App* extracting = cli.add_subcommand(
        "extract", "screen.bin (every row of a tall screen, then the art's SAUCE record\nwhen it came with one), font.f16, song.cmf and options.json");
    // required() lets the parse itself refuse a missing source, so the run function starts with
    // one. The empty type name keeps a value type from being printed after the positional in the
    // help.
    extracting->add_option("EXE_OR_BLOCK", extract.source, "the presentation")->type_name("")->required();
    extracting->add_option("-d", extract.folder, "the folder to write them in")->type_name("DIR")->required();
    extracting->footer(kSources);
    CLI::App* informing = cli.add_subcommand(
        "info", "the options by name, the font flag, the song's header, strings, length\nand rhythm use");
    informing->add_option("EXE_OR_BLOCK", info.source, "the presentation, or a screen")->type_name("")->required();
    informing->add_flag("--json", info.json, "as JSON");
    informing->footer(std::string(kSources) + ", or a screen (.bin, .ans, .xb or text): the presentation\nthis tool would make of it");
}

void addPresentationChoice(CLI::App& command, PresentationChoice& choice) {
    // The positional is optional because a screen may come through --screen instead. The parser
    // accepts the two together, so a command that cannot use both must refuse them itself, as
    // runCommandLine does for render.
    command.add_option("EXE_OR_BLOCK", choice.source, "a presentation: either player, a block or a page;\nor a screen, as --screen")
        ->type_name("");
    addInputOptions(command, choice.inputs);
}

void describePlayers(CLI::App& cli, PlayRequest& play, RenderRequest& render) {
    // play registers no positional, unlike render. A presentation named on the line ends up among
    // the extras and is picked out by splitPlayArguments, which keeps the player's own arguments
    // in their order.
    CLI::App* playing = cli.add_subcommand("play", "plays a presentation without writing a file");
    addInputOptions(*playing, play.presentation.inputs);
    // The player's own options (and the presentation, when named) are
    // taken from what is left, in order.
    playing->allow_extras();
    playing->footer(
        "Usage: textshow-author play [EXE_OR_BLOCK | SCREEN | --screen FILE ...] [textshow options]\n\n"
        "Plays a presentation (either player, a block or a page, or made of a\n"
        "screen and the rest) in the player without writing a file. Every\n"
        "other option is the player's, passed to it as it stands\n"
        "(textshow --help lists them): for example --display terminal, --mute,\n"
        "--keys enter@wait+5 --screenshot shot.png@wait (the frame shown when\n"
        "it first waits for Enter; @wait+2 two seconds later, @3 three seconds\n"
        "from the start). Headless (--display none), the player's progress line\n"
        "and its closing line of what it wrote reach this terminal; --quiet\n"
        "goes to the player too.");

    CLI::App* rendering = cli.add_subcommand("render", "a presentation as a video, a GIF or frames");
    rendering->footer(
        "Plays the presentation headless and deterministically (videos through\n"
        "Debian's ffmpeg; a GIF is written as it plays, in the frames' exact\n"
        "colours). On a terminal a progress line tells the emulated seconds and\n"
        "frames done, then ffmpeg's the frames encoded; at the end one line\n"
        "tells what was written, with sizes and the run's length.");
    addPresentationChoice(*rendering, render.presentation);
    rendering->add_option("--video", render.videoPath, "H.264 and AAC, shown at 4:3")->type_name("OUT.mp4");
    rendering->add_option("--size", render.videoSize,
                          "the video's frame (default: 720x400, shown at 4:3 through\n"
                          "its pixels' shape); 1080p (1440x1080), 1440p (1920x1440),\n"
                          "2160p (2880x2160) or WxH: square pixels, the 4:3 picture\n"
                          "centred on black, each dot scaled by nearest neighbour")
        ->type_name("SIZE");
    // IsMember makes the parse fail on any other text, so a value given here is one of these two.
    rendering->add_option("--chroma", render.videoChroma,
                          "the video's colour: 420 (default; plays everywhere) or\n444 (sharper coloured edges, plays in fewer places)")
        ->type_name("420|444")
        ->check(CLI::IsMember({"420", "444"}));
    rendering->add_option("--gif", render.gifPath, "an animated GIF")->type_name("OUT.gif");
    rendering->add_option("--frames", render.framesFolder, "every frame as DIR/frame-NNNNNN.png")->type_name("DIR");
    rendering->add_option("--wav", render.wavPath, "the music as WAV")->type_name("OUT.wav");
    // The app's default policy keeps the last value of a repeated option; TakeAll overrides it,
    // because each --screenshot asks for one more picture.
    rendering->add_option("--screenshot", render.screenshots,
                          "as textshow's: the frame shown at TIME as a PNG\n(wait: when it first waits for Enter; repeatable)")
        ->type_name("FILE[@TIME]")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    rendering->add_flag("--quiet", render.quiet, "no progress line (shown only when stderr is a terminal)");
    rendering->add_option("--keys", render.keys, "as textshow's --keys (default enter@wait+5)")->type_name("SCRIPT");
}

void describeMidi(CLI::App& cli, MidiRequest& request, std::string& ticksPerSecond) {
    CLI::App* midi = cli.add_subcommand("midi2cmf", "a Standard MIDI File as a CMF song");
    midi->footer(
        "Converts a Standard MIDI File (format 0 or 1) to a CMF song for the FM\n"
        "driver, with instruments from an OPL2 bank. Channel 10 plays the\n"
        "rhythm-mode drums.");
    midi->add_option("IN.mid", request.inputPath, "the MIDI file")->type_name("")->required();
    midi->add_option("-o", request.outputPath, "the CMF song to write")->type_name("OUT.cmf")->required();
    midi->add_option("--bank", request.bankPath,
                     "a GENMIDI lump, an .ibk file or a folder of .sbi files\n(default: freedoom's GENMIDI)")
        ->type_name("FILE");
    // Taken as text, outside the request, so that an option not given shows as an empty string.
    // ticksPerSecondOf checks and converts it once the parse is over.
    midi->add_option("--ticks-per-second", ticksPerSecond,
                     "the song's clock rate (default: the lowest that keeps\nevery event within --max-timing-error of its MIDI time)")
        ->type_name("N");
    addMidiFitOptions(*midi, request.options);
}

void describeWeb(CLI::App& cli, WebRequest& request) {
    CLI::App* web = cli.add_subcommand("web", "a presentation in a web page");
    web->footer(
        "Writes DIR/index.html, textshow.js and textshow.wasm: the presentation\n"
        "in a web page, playable from any static file server (the page's files\n"
        "built beside this tool, or installed with it, with the block put in the\n"
        "module). Also poster.png, the revealed screen the page shows before it\n"
        "plays, and presentation.json; the page's title, favicon and link\n"
        "preview come from the art's SAUCE record or the song.");
    web->add_option("EXE_OR_BLOCK", request.sources,
                    "the presentation: either player, a block or a page, or\na screen (with --gallery, any number of them)")
        ->type_name("");
    addInputOptions(*web, request.presentation.inputs, false);
    web->add_flag("--gallery", request.gallery,
                  "a page of thumbnails of all the presentations given,\neach opening its own player page; a screen given\nbecomes a presentation with the other inputs");
    web->add_flag("--strict", request.strict,
                  "with --gallery: refuse them all, writing nothing, when one\nis neither a presentation nor a screen (by default it is\nleft out with a warning)");
    web->add_option("--title", request.title, "with --gallery: the grid's title (default: the folder's name)")
        ->type_name("TEXT");
    // Only the negated name exists: --no-downloads stores false, and without it request.downloads
    // keeps its initial value.
    web->add_flag("!--no-downloads", request.downloads,
                  "with --gallery: pages without their downloads (the art,\nthe presentation for Linux and for DOS, the song)");
    // The range is checked during the parse, so 0 is refused there rather than reaching the code
    // that shares out the work.
    web->add_option("--jobs", request.jobs,
                    "with --gallery: how many presentations to make at once,\neach in a process of its own (default: one for each\ncore; 1 makes them one after another)")
        ->type_name("N")
        ->check(CLI::Range(1u, 256u));
    web->add_flag("--quiet", request.quiet,
                  "with --gallery: no progress line (shown only when stderr\nis a terminal)");
    web->add_option("--url", request.baseUrl,
                    "the address the page will be served from (http or https),\nfor a link preview's absolute addresses")
        ->type_name("BASE");
    web->add_option("-o", request.outputFolder, "the folder to write")->type_name("DIR")->required();
    // Goes to templateFolder, not to the inputs' templatePath, which no option of web fills.
    web->add_option("--template", request.templateFolder, "the page's files to use")->type_name("DIR");
}

// The presentation named first among what play leaves, unless --screen
// gave one; the rest goes to the player.
void splitPlayArguments(PlayRequest& request, std::vector<std::string> rest) {
    // rfind at position 0 asks whether the argument begins with a dash. From "show.exe --mute" the
    // source becomes show.exe and the player gets --mute; from "--mute show.exe" nothing is taken
    // and both go to the player. The test for an empty list must come before rest.front().
    if (request.presentation.inputs.screenPath.empty() && !rest.empty() && rest.front().rfind("-", 0) != 0) {
        request.presentation.source = rest.front();
        rest.erase(rest.begin());
    }
    request.playerArguments = std::move(rest);
}

// Empty text means the option was not given: options stays unchanged and the answer is still true.
// A refusal is reported here, since the parse and its error handling are over, and the caller just
// returns kExitUsage.
bool ticksPerSecondOf(const std::string& text, MidiConversionOptions& options) {
    if (text.empty()) {
        return true;
    }
    // The order matters: length and digits are tested first, so std::stoul sees one to five digits
    // and cannot throw.
    if (text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(text) < kMinClockRate || std::stoul(text) > kMaxClockRate) {
        reportError("--ticks-per-second takes a number " + std::to_string(kMinClockRate) + "-" +
                    std::to_string(kMaxClockRate) + ", not \"" + text + "\"");
        return false;
    }
    // Five digits reach 99,999, more than a uint16_t holds, so this narrowing depends on
    // kMaxClockRate being no greater than 65,535.
    options.ticksPerSecond = static_cast<uint16_t>(std::stoul(text));
    return true;
}

// A command's help as a section of --help-all, which the manual page is
// made from: "*heading*" on a line of its own starts a section there, and
// the command's options stay in it (no "Options:" line, which would start
// the page's own OPTIONS section; no help flags, which are the tool's).
std::string commandSection(const CLI::App& command) {
    std::string text = "*textshow-author " + command.get_name() + "*\n";
    const std::string help = command.help("textshow-author");
    std::size_t start = 0;
    while (start < help.size()) {
        std::size_t end = help.find('\n', start);
        // end lies one past the newline, so a line keeps its line break and can be compared with
        // "Options:\n" as a whole. A last line without a break runs to the end of the text.
        // Setting start to end then always moves on by at least one character.
        end = end == std::string::npos ? help.size() : end + 1;
        const std::string_view line(help.data() + start, end - start);
        const bool heading = line == "Options:\n" || line == "Positionals:\n";
        // Drops just the line that begins with the flag. The descriptions of the help flags have
        // to stay on that one line, or their second line would be left behind in the section.
        const bool helpFlag = line.rfind("  -h,--help", 0) == 0 || line.rfind("  --help-all", 0) == 0;
        if (line.rfind("Usage:", 0) == 0) {
            text += "\n";
        }
        if (!heading && !helpFlag) {
            text += line;
        }
        start = end;
    }
    return text;
}

// Every command, in the order they were described.
std::vector<CLI::App*> commandsOf(CLI::App& cli) {
    // With a filter CLI11 goes through the registered commands, and this one accepts them all.
    // Called without arguments, as after the parse, get_subcommands gives those found on the
    // command line instead.
    return cli.get_subcommands([](CLI::App*) { return true; });
}

}  // namespace

// The two strings are joined by the compiler, so TEXTSHOW_VERSION has to be defined as a string
// literal.
const char* versionText() { return "textshow-author " TEXTSHOW_VERSION; }

// The arguments as given, but for a short option written with its value
// after an equals sign ("-o=show"), which CLI11 would take as the value
// "=show": it is split into the option and its value, as "--output=show"
// would be.
std::vector<std::string> argumentsOf(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        // "-o=show" becomes "-o" and "show", and "-o=" becomes "-o" and an empty argument.
        // "--output=show" is left alone by its second dash, and the program's name by i > 0. The
        // size is tested before the third character is read.
        if (i > 0 && argument.size() > 2 && argument[0] == '-' && argument[1] != '-' && argument[2] == '=') {
            arguments.push_back(argument.substr(0, 2));
            arguments.push_back(argument.substr(3));
        } else {
            arguments.push_back(argument);
        }
    }
    return arguments;
}

int runCommandLine(int givenCount, char** givenArguments) {
    std::vector<std::string> argumentTexts = argumentsOf(givenCount, givenArguments);
    std::vector<char*> argumentPointers;
    // The loop goes by reference so that the pointers lead into argumentTexts itself. That vector
    // must not change while argv is in use, and argv has no null pointer at its end, so its length
    // is argc alone.
    for (std::string& text : argumentTexts) {
        argumentPointers.push_back(text.data());
    }
    const int argc = static_cast<int>(argumentPointers.size());
    char** argv = argumentPointers.data();

    CLI::App cli(kDescription, "textshow-author");
    cli.set_help_flag("-h,--help", "show this text and exit");
    cli.set_help_all_flag("--help-all", "show the help of every command and exit");
    cli.set_version_flag("--version", versionText(), "show the version and exit");
    cli.footer(kExitStatus);
    // Exactly one command is asked for, which is why the code after a successful parse may take
    // front() of the parsed commands without a check.
    cli.require_subcommand(1);
    // Set before the describe functions run: CLI11 copies these defaults into a command when it is
    // added, so a policy set later would not reach the commands' options. With TakeLast a repeated
    // option replaces the earlier value instead of being an error.
    cli.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    cli.get_formatter()->column_width(26);

    BuildRequest build;
    ExtractRequest extract;
    InfoRequest info;
    PlayRequest play;
    RenderRequest render;
    MidiRequest midi;
    std::string ticksPerSecond;
    WebRequest web;
    describeBuild(cli, build);
    describeReaders(cli, extract, info);
    describePlayers(cli, play, render);
    describeMidi(cli, midi, ticksPerSecond);
    describeWeb(cli, web);

    // Catches a mistyped command before the parser does, to answer with the list of commands. A
    // first argument with a dash is left to the parser, so --help and --version work; an empty
    // first argument counts as an unknown command.
    if (argc >= 2 && argv[1][0] != '-') {
        const std::string command = argv[1];
        const std::vector<CLI::App*> commands = commandsOf(cli);
        const auto named = [&command](const CLI::App* known) { return known->get_name() == command; };
        if (std::none_of(commands.begin(), commands.end(), named)) {
            reportError("unknown command \"" + command +
                        "\" (build, extract, info, play, render, midi2cmf or web; textshow-author --help tells more)");
            return kExitUsage;
        }
    }
    // The help and version requests are exceptions derived from CLI::ParseError, so their handlers
    // must stand before its own; after it they would never be reached, and --help would end as an
    // error.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // The help of the command given (CLI11 hands it on), else the tool's.
        std::fputs(cli.help().c_str(), stdout);
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        // The tool's help, then each command's whole help (the manual page
        // is made from this).
        std::string text = cli.help();
        for (const CLI::App* command : commandsOf(cli)) {
            text += "\n" + commandSection(*command);
        }
        std::fputs(text.c_str(), stdout);
        return 0;
    } catch (const CLI::CallForVersion&) {
        std::printf("%s\n", versionText());
        return 0;
    } catch (const CLI::ParseError& error) {
        // Holds the command if the parse got as far as one. The space is part of the string, so
        // the hint below reads "textshow-author build --help" with a command and "textshow-author
        // --help" without.
        const std::vector<CLI::App*> parsed = cli.get_subcommands();
        const std::string command = parsed.empty() ? std::string() : parsed.front()->get_name() + " ";
        std::string message = error.what();
        if (!parsed.empty()) {
            // A mistyped option is named, with the one it most likely meant;
            // a file whose name begins with a dash reads as an option.
            const std::vector<std::string> arguments(argv + 2, argv + argc);
            const auto unexpected = common::firstUnexpectedArgument(*parsed.front(), arguments, true);
            std::error_code code;
            // An existing file is tested for first, since it explains the failure whatever kind of
            // error was thrown. The suggestion for an unknown option is kept to ExtrasError; a
            // refused value, for example, already has a better message from its callback. The
            // error code keeps exists from throwing on a name the system cannot look up.
            if (unexpected && std::filesystem::exists(unexpected->text, code)) {
                message = "\"" + unexpected->text + "\" begins with a dash, so it reads as an option: give it after " +
                          "--, as in textshow-author " + parsed.front()->get_name() + " -- " + unexpected->text;
            } else if (unexpected && dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
                message = common::describeUnknownOption(*unexpected);
            }
        }
        // With no arguments at all the tool's whole help is more use than an error line. It goes
        // to stderr and the exit code is still that of a bad command line, unlike --help, which
        // prints on stdout and returns 0.
        if (argc < 2) {
            std::fputs(cli.help().c_str(), stderr);
        } else {
            reportError(message);
            std::fprintf(stderr, "(textshow-author %s--help tells more)\n", command.c_str());
        }
        return kExitUsage;
    }

    const std::string command = cli.get_subcommands().front()->get_name();
    if (command == "build") return runBuild(build);
    if (command == "extract") return runExtract(extract);
    if (command == "info") return runInfo(info);
    if (command == "play") {
        // remaining() gives what the parser did not recognise, in the order it was given; it has
        // to be split before runPlay reads the source and the player's arguments from the request.
        splitPlayArguments(play, cli.get_subcommand("play")->remaining());
        return runPlay(play);
    }
    if (command == "render") {
        // Each of the two names the presentation to render, and the parser sees no conflict
        // between a positional and an option, so the pair is refused here.
        if (!render.presentation.source.empty() && !render.presentation.inputs.screenPath.empty()) {
            reportError("render takes EXE_OR_BLOCK or --screen FILE, not both");
            return kExitUsage;
        }
        return runRender(render);
    }
    if (command == "midi2cmf") {
        // The clock rate is put into midi.options before runMidiToCmf is called, and a rate that
        // was refused keeps the conversion from starting.
        return ticksPerSecondOf(ticksPerSecond, midi.options) ? runMidiToCmf(midi) : kExitUsage;
    }
    // web is the one command not compared by name above. A command that is added to the parser
    // without a line of its own here would end up running runWeb.
    return runWeb(web);
}

}  // namespace author

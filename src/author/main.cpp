// textshow-author: makes a presentation from a person's own art, font and
// song, by writing them into a copy of the textshow player, and reads
// presentations back.

#include <cstdio>
#include <string>
#include <vector>

#include "author/commands.h"

namespace {

// Serves both as the answer to --help and as the message for a missing command. It is plain text
// tied to nothing in the code, so a change to a command, its options or the exit statuses has to
// be made here by hand as well.
const char* kUsage = R"(usage: textshow-author COMMAND ...

  build --screen FILE [--font FILE] [--song FILE] [--open EFFECT] [--reveal EFFECT]
        [--close EFFECT] [--prompt-row N] [--custom-font] [--template EXE]
        [--target host|dos] (-o OUT | --block-out FILE)
      Writes OUT, a copy of the player (by default the textshow beside this
      tool; with --target dos, the DOS player dos/TEXTSHOW.EXE beside it,
      which needs a 386 and plays its song with TEXTFM.COM loaded) whose
      presentation holds the given screen (.bin, .ans, .xb or
      plain text), font (raw 8x16, PSF or an XBin's), song (CMF, or MIDI converted) and options;
      --block-out writes just the 38,101-byte block. What is not given stays
      as the template has it (its song and font); options not given are the
      built-in presentation's (slidedown, rollin, fadeout, no prompt row).
      Opening and closing effects: dissolve fadeout scrolloff slidedown fold
      whiteflash none; reveal: fadein rollin unfold none; or numbers.
  web EXE_OR_BLOCK -o DIR [--template DIR]
      Writes DIR/index.html, textshow.js and textshow.wasm: the presentation
      in a web page, playable from any static file server (the page's files
      built beside this tool, web/, with the block put in the module).
  extract EXE_OR_BLOCK -d DIR      (EXE: either player, host or DOS, or a
                                    web page's folder or textshow.wasm)
      Writes screen.bin, font.f16, song.cmf and options.json.
  info EXE_OR_BLOCK [--json]
      The options by name, the font flag and the song's header.
  play EXE_OR_BLOCK_OR_INPUTS [textshow options...]
      Plays it in the player without writing a file.
  render EXE_OR_BLOCK_OR_INPUTS (--video OUT.mp4 | --gif OUT.gif | --frames DIR)
        [--wav OUT.wav] [--keys SCRIPT]
      Headless and deterministic; videos through Debian's ffmpeg. Keys as
      textshow's --keys (default enter@wait+5).
  midi2cmf IN.mid -o OUT.cmf [--bank FILE] [--ticks-per-second N]
      Converts a Standard MIDI File (format 0 or 1) to a CMF song for the FM
      driver, with instruments from an OPL2 bank: a GENMIDI lump, an .ibk
      file or a folder of .sbi files (default: freedoom's GENMIDI). Channel
      10 plays the rhythm-mode drums. The clock rate is chosen to keep every
      event within 1 ms of its MIDI time unless given. build --song takes a
      .mid or .midi file too, converting it with the default bank (or
      --bank FILE).

Exit status: 0, 2 for a bad command line, 3 for an input refused, 4 for an
output that could not be written.
)";

}  // namespace

// Picks the command by its first argument and passes the rest on; whatever the command's function
// returns becomes the process's exit status. Names are compared exactly, so "Build" is unknown.
int main(int argc, char** argv) {
    // The argc test comes first so that argv[1] is not turned into a string when there is none.
    // Help is recognised only in the command's place: in "build --help" the option goes to
    // runBuild.
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        // Help that was asked for is a success and goes to stdout, where it can be piped; a
        // missing command is an error, so the same text goes to stderr with the usage status.
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? author::kExitUsage : 0;
    }
    const std::string command = argv[1];
    // Leaves out the program's name and the command. With a command alone the two pointers are
    // equal and the list is empty.
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    if (command == "build") return author::runBuild(arguments);
    if (command == "extract") return author::runExtract(arguments);
    if (command == "info") return author::runInfo(arguments);
    if (command == "play") return author::runPlay(arguments);
    if (command == "render") return author::runRender(arguments);
    if (command == "midi2cmf") return author::runMidiToCmf(arguments);
    if (command == "web") return author::runWeb(arguments);
    // This list of names is separate from the comparisons above and from kUsage; a new command
    // needs adding in all three places.
    author::reportError("unknown command \"" + command + "\" (build, extract, info, play, render, midi2cmf or web)");
    return author::kExitUsage;
}

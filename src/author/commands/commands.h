#pragma once

// The textshow-author commands. Each takes what its command line asked for
// and returns the process's exit code, having said what went wrong on stderr.

#include <string>
#include <vector>

#include "author/songs/midi_to_cmf.h"
#include "author/commands/presentation_inputs.h"

namespace author {

// A presentation named by an executable or block (`source`), or made of
// inputs (`inputs`, with a --screen at least).
struct PresentationChoice {
    std::string source;
    PresentationInputs inputs;
};

struct BuildRequest {
    PresentationInputs inputs;
    std::string outputPath;
    std::string blockOutPath;
    std::string target = "host";
    // With --target dos: the DOS copy, its driver and batch file in one zip.
    std::string zipPath;
};

struct ExtractRequest {
    std::string source;
    std::string folder;
};

struct InfoRequest {
    std::string source;
    bool json = false;
};

struct PlayRequest {
    PresentationChoice presentation;
    std::vector<std::string> playerArguments;  // passed to the player as they are
};

struct RenderRequest {
    PresentationChoice presentation;
    std::string videoPath;
    std::string gifPath;
    std::string framesFolder;
    std::string wavPath;
    std::string videoSize;       // --size: empty (native), 1080p, 1440p, 2160p or WxH
    std::string videoChroma = "420";  // --chroma: 420 or 444
    std::vector<std::string> screenshots;  // FILE[@TIME], as textshow's --screenshot
    std::string keys = "enter@wait+5";
    bool quiet = false;  // no progress line on a terminal
};

struct MidiRequest {
    std::string inputPath;
    std::string outputPath;
    std::string bankPath;
    MidiConversionOptions options;
};

struct WebRequest {
    // The presentations named (one, or with `gallery` any number: each an
    // executable, a block or a page, or a screen made a presentation with
    // `presentation.inputs`), and the inputs.
    std::vector<std::string> sources;
    bool gallery = false;
    // A gallery's: refuse every input when one is not a presentation or a
    // screen (else it is left out with a warning); its title (empty: its
    // folder's name); whether its pages offer their downloads.
    bool strict = false;
    std::string title;
    bool downloads = true;
    // A gallery's: how many presentations are made at once (0: one for
    // each core), and no progress line on a terminal.
    unsigned jobs = 0;
    bool quiet = false;
    PresentationChoice presentation;
    std::string outputFolder;
    std::string templateFolder;
    // The address the page will be served from, for the link preview's
    // absolute addresses; empty: relative ones.
    std::string baseUrl;
};

int runBuild(const BuildRequest& request);
int runExtract(const ExtractRequest& request);
int runInfo(const InfoRequest& request);
int runPlay(const PlayRequest& request);
int runRender(const RenderRequest& request);
int runMidiToCmf(const MidiRequest& request);
int runWeb(const WebRequest& request);

// Exit codes.
constexpr int kExitUsage = 2;   // bad command line
constexpr int kExitInput = 3;   // an input could not be read or was refused
constexpr int kExitOutput = 4;  // an output could not be written

void reportError(const std::string& message);
void reportWarnings(const std::vector<std::string>& warnings);

}  // namespace author

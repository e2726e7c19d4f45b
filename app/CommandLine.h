#pragma once
// The game's command line: what a run does (window or headless, how long,
// where it keeps progress and reads content, how it is driven and what it
// leaves behind). Parsing is a pure function, so the table of cases in
// tests/app checks every option without starting the game.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// --screenshot T:FILE: a picture of the frame at T seconds of play.
struct ScreenshotRequest {
    double seconds = 0;
    std::string file;
};

struct CommandLine {
    bool headless = false;
    std::optional<long> frames;     // run this many frames, then exit 0
    std::optional<double> seconds;  // or this many seconds of game time (60 frames a second headless)
    std::string dataDir;            // where progress is kept; empty: the user's data folder
    std::string assetsDir;          // content folder; empty: the built-in one
    std::optional<uint64_t> seed;   // the shared random generator's seed
    std::string inputFile;          // a timed input script (docs/input-script.md)
    bool autoplay = false;          // the player bot drives the miner
    std::vector<ScreenshotRequest> screenshots; // in the order given
    std::string dumpStateFile;      // the game's state at exit (docs/state-dump.md)
    int width = 720;                // --size WxH: the window or offscreen picture
    int height = 1280;
    // --msaa N: MSAA samples of the window or picture; by default 4 where a
    // GPU draws and none on a software renderer (where it doubles a frame).
    std::optional<int> msaa;
    bool help = false;
};

struct ParseResult {
    CommandLine options;
    std::string error; // empty when the arguments are fine; names the option at fault
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
// Checks what the options name on disk, before the run starts: the content
// folder, the folders pictures and the dump are written to, and the data
// folder (made when it is not there yet). An error names the option and the
// path; empty when all is fine.
std::string CheckPaths(const CommandLine& options);
std::string UsageText(const std::string& program);
// The number of frames to run, if the run is bounded: --frames, or --seconds
// at 60 frames a second (rounded up, so the last second is not cut short).
std::optional<long> FrameLimit(const CommandLine& options);

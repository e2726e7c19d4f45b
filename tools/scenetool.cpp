// Runs editor commands on a scene or template file and writes it back; gives
// every placed component that lacks one a unique, stable guid.
//
//   scenetool [--assets DIR] [--seed N] [--out FILE] FILE [--run OBJECT COMMAND]...
//
//   scenetool scenes/Gameplay.json --run "Miner/Stack Point" RemoveHolders
//       --run "Miner/Stack Point" SpawnHolders --run "Mine/Crystal Field" "Delete Child Objects"
//       --run Mine SpawnGems    (one line)

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <CLI/CLI.hpp>

#include "SceneEdit.h"
#include "engine/EngineModule.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/scene/AssetPaths.h"
#include "engine/scene/SceneTemplate.h"
#include "game/GameModule.h"

// Works in memory until the very end: parse the options, set up the engine, open the file, run the
// commands, assign guids, turn the result into text, write it. A failure before the write returns
// early and leaves the target file as it was.
int main(int argc, char** argv)
{
    CLI::App app{"Runs editor commands on a scene or template file and writes it back. Every placed component\n"
                 "without a guid (or with one an earlier component has) gets a new one."};
    std::string assets = MINER_ASSETS_DIR, out, file;
    uint64_t seed = 1;
    std::vector<std::pair<std::string, std::string>> runs;
    app.add_option("--assets", assets, "the content folder (default: the build's assets/)")->type_name("DIR");
    app.add_option("--seed", seed, "seed of the random numbers the commands draw (default 1)")->type_name("N");
    app.add_option("--out", out, "write here instead of back into FILE (relative to the working folder)")
        ->type_name("PATH");
    app.add_option("file", file, "the file, relative to the content folder (scenes/Gameplay.json)")->required();
    // Each --run takes exactly one OBJECT COMMAND pair and may be repeated. Without
    // allow_extra_args(false) the vector option would go on taking words, and a FILE given after
    // it would be swallowed as part of another pair.
    app.add_option("--run", runs,
                   "run COMMAND on the object at OBJECT (a path of names from a root); commands: SpawnHolders, "
                   "RemoveHolders, SpawnRigElements, SetDampSettings, SpawnGems, \"Delete Children\", \"Delete Child Objects\", "
                   "\"Clear Unused Data\", or any reflected method")
        ->type_name("OBJECT COMMAND")
        ->allow_extra_args(false);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help arrives here as well, since CLI11 throws for it; exit() prints the help and
        // returns 0, or prints the error and returns its code.
        return app.exit(e);
    }

    engine::AssetPaths::UseContentFolder(assets);
    engine::RegisterEngineTypes();
    RegisterGameTypes();
    engine::SceneTemplate::InstallResolver();
    // Seeded before any command runs, so the same seed and the same commands start from the same
    // random state.
    engine::Random::InitState(seed);

    std::string error;
    auto edit = SceneEdit::Open(file, error);
    if (!edit) {
        std::fprintf(stderr, "scenetool: %s\n", error.c_str());
        return 1;
    }
    // Commands run in the order given on one open document, so RemoveHolders followed by
    // SpawnHolders rebuilds the holders. The first failure drops the earlier commands' changes
    // too.
    for (const auto& [object, command] : runs) {
        if (!edit->Run(object, command, error)) {
            std::fprintf(stderr, "scenetool: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s: ran %s on %s\n", file.c_str(), command.c_str(), object.c_str());
    }
    // Comes after the commands, so that components they add are covered as well.
    for (const std::string& note : edit->AssignGuids())
        std::printf("%s: %s\n", file.c_str(), note.c_str());
    std::vector<engine::SceneFileError> problems;
    const std::string text = edit->Write(problems);
    for (const auto& p : problems)
        std::fprintf(stderr, "scenetool: %s\n", p.Message().c_str());
    // Problems alone don't stop the write; only empty text does.
    if (text.empty())
        return 1;
    const std::filesystem::path target = out.empty() ? std::filesystem::path(assets) / file : std::filesystem::path(out);
    // Opening truncates the target, which may be the input itself, so the text must be complete by
    // now.
    std::ofstream stream(target, std::ios::binary | std::ios::trunc);
    stream << text;
    // The flush pushes out buffered text, so a failed open or a full disk shows up here.
    if (!stream.flush()) {
        std::fprintf(stderr, "scenetool: cannot write %s\n", target.c_str());
        return 1;
    }
    std::printf("%s: written to %s\n", file.c_str(), target.c_str());
    // Exit code 1 can therefore also mean that the file was written, but with problems.
    return problems.empty() ? 0 : 1;
}

// Writes the game's models as glTF 2.0 files (one .gltf with a .bin beside
// it, or with --embed a single .gltf) into a folder, by default the build's
// assets/models.
//
//   modelgen [--out DIR] [--embed]

#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "ModelBuilder.h"

int main(int argc, char** argv)
{
    CLI::App app{"Writes the game's low-poly models as glTF 2.0 files."};
    std::string out = std::string(MINER_ASSETS_DIR) + "/models";
    bool embed = false;
    app.add_option("--out", out, "the folder to write (default: the build's assets/models)")->type_name("DIR");
    app.add_flag("--embed", embed, "keep each model's buffer inside its .gltf as a data URI");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    for (const auto& [file, model] : models::GameModels()) {
        std::string error;
        if (!models::WriteGltf(model, out, file, embed, error)) {
            std::fprintf(stderr, "modelgen: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s/%s.gltf\n", out.c_str(), file.c_str());
    }
    return 0;
}

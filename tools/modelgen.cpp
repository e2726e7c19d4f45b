// Writes the game's models as glTF 2.0 files (one .gltf with a .bin beside
// it, or with --embed a single .gltf) into a folder, by default the build's
// assets/models. The ground's track follows the miner's track in the
// gameplay scene (its TrackFollower's points).
//
//   modelgen [--out DIR] [--embed] [--scene FILE]

#include <cstdio>
#include <fstream>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "ModelBuilder.h"
#include "engine/anim/TrackCurve.h"

namespace {

// The track of the first TrackFollower in a scene file, sampled about every
// 0.25 world units, in glTF's axes (our Z mirrored). Empty, with `error`
// set, when the file has none.
std::vector<models::V3> TrackOf(const std::string& scene, std::string& error)
{
    std::ifstream in(scene);
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.contains("objects")) {
        error = scene + ": not a readable scene file";
        return {};
    }
    std::vector<engine::Vec3> points;
    for (const auto& o : doc["objects"])
        for (const auto& c : o.value("components", nlohmann::json::array()))
            if (c.value("class", "") == "TrackFollower" && points.empty() && c.contains("fields") &&
                c["fields"].contains("points"))
                for (const auto& p : c["fields"]["points"])
                    if (p.is_array() && p.size() == 3)
                        points.push_back({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
    if (points.size() < 3) {
        error = scene + ": no TrackFollower with a track of three points or more";
        return {};
    }
    engine::TrackCurve curve;
    curve.Build(points);
    std::vector<models::V3> path;
    const int samples = std::max(12, static_cast<int>(curve.Length() / 0.25f));
    for (int i = 0; i < samples; ++i) {
        const engine::Vec3 p = curve.PointAt(curve.Length() * static_cast<float>(i) / static_cast<float>(samples));
        path.push_back({p.x, p.y, -p.z});
    }
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Writes the game's low-poly models as glTF 2.0 files."};
    std::string out = std::string(MINER_ASSETS_DIR) + "/models";
    std::string scene = std::string(MINER_ASSETS_DIR) + "/scenes/Gameplay.json";
    bool embed = false;
    app.add_option("--out", out, "the folder to write (default: the build's assets/models)")->type_name("DIR");
    app.add_flag("--embed", embed, "keep each model's buffer inside its .gltf as a data URI");
    app.add_option("--scene", scene, "the scene whose track the ground's track follows (default: the gameplay scene)")
        ->type_name("FILE");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    std::string error;
    const std::vector<models::V3> track = TrackOf(scene, error);
    if (track.empty())
        std::fprintf(stderr, "modelgen: %s; no Track model\n", error.c_str());
    for (const auto& [file, model] : models::GameModels(track)) {
        if (!models::WriteGltf(model, out, file, embed, error)) {
            std::fprintf(stderr, "modelgen: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s/%s.gltf\n", out.c_str(), file.c_str());
    }
    return 0;
}

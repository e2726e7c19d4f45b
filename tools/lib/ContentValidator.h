#pragma once
// Checks a content folder (assets/) the way the game will read it, and a few
// rules the game relies on but cannot check itself while it runs:
// - every configuration class has exactly one asset in resources/Configurations/;
// - every scene's shop offers one pickaxe per kind, in kind order;
// - every pickaxe's price and reach tables have an entry for each level;
// - every divisible crystal's fragment template makes a crystal (a Gem on its
//   root), and the crystal has one visible piece per fragment;
// - every object tagged "Money" (in a template or a scene) carries a Money component;
// - every data asset, scene and template reads, and every reference in them
//   (objects, components, assets, templates) resolves, as do the files they
//   name (sounds, models, pictures) and the scenes of the build list; a
//   mesh renderer names a generated shape or a mesh or node of a model file;
// - every placed component that has a guid has one, and no two share one.
// Each problem names the file and the place in it.

#include <filesystem>
#include <string>
#include <vector>

struct ContentProblem {
    std::string file;  // inside the content folder: "resources/Pickaxes/Iron.json"
    std::string where; // JSON pointer, empty for the file as a whole
    std::string what;

    // "resources/Pickaxes/Iron.json: /fields/pickaxeRange: ..."
    std::string Message() const;
};

// Points the engine's content folder at `assets` (and leaves it there) and
// checks it. No problems: the content is sound.
std::vector<ContentProblem> ValidateContent(const std::filesystem::path& assets);

// The game's models, made of primitives in the art's colours. Sizes are in
// world units (the miner is about 1.8 tall).

#include "ModelBuilder.h"

namespace models {

namespace {

Node Part(std::string name, Shape shape, const char* colour, V3 at = {}, const char* glow = nullptr)
{
    Node n;
    n.name = std::move(name);
    n.shape = std::move(shape);
    n.colour = Colour::Hex(colour);
    if (glow)
        n.emission = Colour::Hex(glow);
    n.translation = at;
    return n;
}

// Two or three tilted crystals on one base.
Shape Cluster(float size, int count, int sides)
{
    Shape s = Crystal(0.28f * size, 1.0f * size, sides);
    if (count >= 2)
        s.Add(Moved(Rotated(Crystal(0.2f * size, 0.7f * size, sides), {0, 20, 28}), {0.22f * size, 0, 0.05f * size}));
    if (count >= 3)
        s.Add(Moved(Rotated(Crystal(0.17f * size, 0.55f * size, sides), {-24, 40, -18}), {-0.16f * size, 0, -0.14f * size}));
    return s;
}

Model CrystalModel(const char* name, const char* colour, const char* glow, float size, int count, int sides)
{
    Model m;
    m.name = name;
    Node root = Part(name, Cluster(size, count, sides), colour, {}, glow);
    m.roots.push_back(root);
    return m;
}

Model Miner()
{
    Model m;
    m.name = "Miner";
    Node body;
    body.name = "Miner";
    const char* SKIN = "#F2C29B";
    const char* SHIRT = "#3A86FF";
    const char* TROUSERS = "#5A4A3A";
    const char* HELMET = "#FFC93C";
    body.children.push_back(Part("Torso", Moved(Box({0.62f, 0.62f, 0.42f}), {0, 0.31f, 0}), SHIRT, {0, 0.52f, 0}));
    body.children.push_back(Part("Head", Moved(Box({0.56f, 0.52f, 0.5f}), {0, 0.26f, 0}), SKIN, {0, 1.16f, 0}));
    Shape helmet = Moved(Cylinder(0.34f, 0.16f, 10), {0, 0.5f, 0});
    helmet.Add(Moved(Cylinder(0.4f, 0.05f, 10), {0, 0.48f, 0.02f}));
    body.children.push_back(Part("Helmet", helmet, HELMET, {0, 1.16f, 0}));
    body.children.push_back(Part("Lamp", Moved(Rotated(Cylinder(0.08f, 0.08f, 8), {90, 0, 0}), {0, 0.0f, 0}),
                                 "#FFF1DC", {0, 1.74f, 0.3f}, "#FFE08A"));
    body.children.push_back(Part("LegLeft", Moved(Box({0.22f, 0.52f, 0.26f}), {0, -0.26f, 0}), TROUSERS, {-0.16f, 0.52f, 0}));
    body.children.push_back(Part("LegRight", Moved(Box({0.22f, 0.52f, 0.26f}), {0, -0.26f, 0}), TROUSERS, {0.16f, 0.52f, 0}));
    body.children.push_back(Part("ArmLeft", Moved(Box({0.18f, 0.5f, 0.2f}), {0, -0.22f, 0}), SHIRT, {-0.42f, 1.08f, 0}));
    body.children.push_back(Part("ArmRight", Moved(Box({0.18f, 0.5f, 0.2f}), {0, -0.22f, 0}), SHIRT, {0.42f, 1.08f, 0}));
    body.children.push_back(Part("Pack", Moved(Box({0.5f, 0.5f, 0.18f}), {0, 0.25f, 0}), "#8C6A4A", {0, 0.6f, -0.3f}));
    m.roots.push_back(body);
    return m;
}

// Each kind has its own head: a stone wedge, an iron pick, a golden double
// pick, a diamond crystal pick.
Model PickaxeModel(const char* kind, const char* colour, const char* glow)
{
    Model m;
    m.name = std::string(kind) + " Pickaxe";
    Node root;
    root.name = m.name;
    root.children.push_back(Part("Handle", Cylinder(0.05f, 0.95f, 8), "#9A6B45"));
    Shape head;
    const std::string k = kind;
    if (k == "Stone") {
        head = Box({0.5f, 0.2f, 0.18f});
        head.Add(Moved(Rotated(Cone(0.1f, 0.22f, 6), {0, 0, -90}), {0.25f, 0, 0}));
    } else if (k == "Iron") {
        head = Box({0.28f, 0.16f, 0.14f});
        head.Add(Moved(Rotated(Cone(0.08f, 0.36f, 6), {0, 0, -90}), {0.14f, 0, 0}));
        head.Add(Moved(Rotated(Cone(0.08f, 0.26f, 6), {0, 0, 90}), {-0.14f, 0, 0}));
    } else if (k == "Gold") {
        head = Box({0.3f, 0.18f, 0.16f});
        head.Add(Moved(Rotated(Cone(0.09f, 0.4f, 6), {0, 0, -100}), {0.15f, 0, 0}));
        head.Add(Moved(Rotated(Cone(0.09f, 0.4f, 6), {0, 0, 100}), {-0.15f, 0, 0}));
    } else {
        head = Rotated(Crystal(0.14f, 0.5f, 6), {0, 0, -90});
        head.Add(Rotated(Crystal(0.14f, 0.5f, 6), {0, 0, 90}));
    }
    root.children.push_back(Part("Head", head, colour, {0, 0.9f, 0}, glow));
    m.roots.push_back(root);
    return m;
}

Model Money()
{
    Model m;
    m.name = "Money";
    Node root = Part("Money", Box({0.5f, 0.14f, 0.28f}), "#3DBE5A");
    root.children.push_back(Part("Band", Box({0.14f, 0.16f, 0.3f}), "#9BE8A8"));
    m.roots.push_back(root);
    return m;
}

Model Cart()
{
    Model m;
    m.name = "Cart";
    Node root;
    root.name = "Cart";
    Shape tub = Moved(Box({1.1f, 0.12f, 1.4f}), {0, 0.3f, 0});
    tub.Add(Moved(Box({1.1f, 0.55f, 0.1f}), {0, 0.6f, 0.65f}));
    root.children.push_back(Part("Tub", tub, "#C9A06B"));
    Shape walls = Moved(Box({1.1f, 0.55f, 0.1f}), {0, 0.6f, -0.65f});
    walls.Add(Moved(Box({0.1f, 0.55f, 1.4f}), {0.55f, 0.6f, 0}));
    walls.Add(Moved(Box({0.1f, 0.55f, 1.4f}), {-0.55f, 0.6f, 0}));
    root.children.push_back(Part("Walls", walls, "#8C6A4A"));
    Shape wheels;
    for (float x : {-0.6f, 0.6f})
        for (float z : {-0.45f, 0.45f})
            wheels.Add(Moved(Rotated(Cylinder(0.2f, 0.1f, 10), {0, 0, 90}), {x + (x > 0 ? 0.05f : -0.05f), 0.2f, z}));
    root.children.push_back(Part("Wheels", wheels, "#7A6A5A"));
    m.roots.push_back(root);
    return m;
}

Model Rails()
{
    Model m;
    m.name = "Rails";
    Node root;
    root.name = "Rails";
    Shape rails = Moved(Box({0.08f, 0.08f, 8}), {-0.4f, 0.12f, 0});
    rails.Add(Moved(Box({0.08f, 0.08f, 8}), {0.4f, 0.12f, 0}));
    root.children.push_back(Part("Rails", rails, "#9A8F85"));
    Shape sleepers;
    for (int i = 0; i < 9; ++i)
        sleepers.Add(Moved(Box({1.1f, 0.08f, 0.22f}), {0, 0.04f, -3.6f + 0.9f * static_cast<float>(i)}));
    root.children.push_back(Part("Sleepers", sleepers, "#8C6A4A"));
    m.roots.push_back(root);
    return m;
}

Model Pad(const char* name, const char* rim)
{
    Model m;
    m.name = name;
    Node root;
    root.name = name;
    root.children.push_back(Part("Rim", Cylinder(1.5f, 0.06f, 24), rim));
    root.children.push_back(Part("Face", Cylinder(1.25f, 0.08f, 24), "#F5EBDD"));
    m.roots.push_back(root);
    return m;
}

Model Ground()
{
    Model m;
    m.name = "Ground";
    Node root;
    root.name = "Ground";
    root.children.push_back(Part("Sand", Moved(Box({1, 0.02f, 1}), {0, -0.01f, 0}), "#D9B382"));
    m.roots.push_back(root);
    return m;
}

Model Rock()
{
    Model m;
    m.name = "Rock";
    Shape s = Scaled(Crystal(0.5f, 0.7f, 5), {1.4f, 1, 1.1f});
    s.Add(Moved(Scaled(Crystal(0.35f, 0.5f, 5), {1.3f, 1, 1}), {0.45f, 0, 0.2f}));
    m.roots.push_back(Part("Rock", s, "#7A6A5A"));
    return m;
}

} // namespace

std::vector<std::pair<std::string, Model>> GameModels()
{
    return {
        {"Amethyst", CrystalModel("Amethyst", "#9B5DE5", "#2A1840", 0.55f, 3, 6)},
        {"Ruby", CrystalModel("Ruby", "#E8334A", "#401018", 0.55f, 2, 6)},
        {"Sapphire", CrystalModel("Sapphire", "#3A86FF", "#102440", 0.55f, 3, 8)},
        {"Emerald", CrystalModel("Emerald", "#2ECC71", "#0E3A20", 0.55f, 2, 7)},
        {"Boulder", CrystalModel("Boulder", "#BFF4FF", "#5A9AA8", 1.1f, 3, 7)},
        {"Fragment", CrystalModel("Fragment", "#BFF4FF", "#5A9AA8", 0.3f, 1, 5)},
        {"Miner", Miner()},
        {"PickaxeStone", PickaxeModel("Stone", "#8E8E8E", nullptr)},
        {"PickaxeIron", PickaxeModel("Iron", "#B8C4CC", nullptr)},
        {"PickaxeGold", PickaxeModel("Gold", "#FFC93C", "#3A2A00")},
        {"PickaxeDiamond", PickaxeModel("Diamond", "#7FE7FF", "#1A3A40")},
        {"Money", Money()},
        {"Cart", Cart()},
        {"Rails", Rails()},
        {"PadMine", Pad("PadMine", "#FFC93C")},
        {"PadSell", Pad("PadSell", "#3DBE5A")},
        {"PadShop", Pad("PadShop", "#3A86FF")},
        {"Ground", Ground()},
        {"Rock", Rock()},
    };
}

} // namespace models

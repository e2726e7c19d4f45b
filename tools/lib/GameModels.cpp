// The game's models, made of primitives in the art's colours. Sizes are in
// world units (the miner is about 1.8 tall).

#include "ModelBuilder.h"

namespace models {

namespace {

// Makes one node with one shape and one colour, so a model needs a separate node for each colour
// it shows. `at` places the node itself, which is also the point it turns about; shifting the
// shape with Moved leaves that point where it is.
Node Part(std::string name, Shape shape, const char* colour, V3 at = {}, const char* glow = nullptr)
{
    Node n;
    n.name = std::move(name);
    n.shape = std::move(shape);
    n.colour = Colour::Hex(colour);
    // Left at its default without a glow; the stone and iron pickaxes pass none.
    if (glow)
        n.emission = Colour::Hex(glow);
    n.translation = at;
    return n;
}

// A block that narrows from `bottom` to `top` half-width, `depth` deep and
// `height` tall, standing on y = 0.
Shape Lathe4(float bottom, float top, float depth, float height)
{
    // A lathe with four sides, turned by an eighth of a circle, is a square block with its sides
    // along the axes. The lathe takes the distance to the corners, which is the half-width times
    // the root of 2: 0.31 becomes about 0.438.
    Shape s = Lathe({{bottom * 1.4142f, 0}, {top * 1.4142f, height}}, 4, 3.14159265f / 4);
    // Squeezes z so that half the depth at the base equals `depth`. For the torso that is 0.2 /
    // 0.31, about 0.645, and the top narrows in the same ratio. `bottom` must not be 0.
    return Scaled(s, {1, 1, depth / bottom});
}

// Two or three tilted crystals on one base.
Shape Cluster(float size, int count, int sides)
{
    // All lengths are multiplied by `size` while the tilts stay the same, so a cluster keeps its
    // form at any size.
    Shape s = Crystal(0.28f * size, 1.0f * size, sides);
    // Turned first and moved second, so each side crystal leans about its own foot. A count above
    // 3 adds nothing more.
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

// A chunky figure about 3.5 heads tall, facing glTF's +Z (his right hand
// on -X). Every limb hangs from a node at its joint, so turning the node
// swings the limb: hips (legs), shoulders (arms), neck (head).
Model Miner()
{
    // Offsets add up down the tree. Hips 0.54, torso 0.06, head 0.52 and the helmet's top at 0.66
    // make 1.78, while the soles end at 0.54 - 0.02 - 0.35 - 0.165 = 0.005. Moving one joint moves
    // everything that hangs from it, so check both ends after a change.
    Model m;
    m.name = "Miner";
    const char* SKIN = "#F2C29B";
    const char* SHIRT = "#F28C28";
    const char* DENIM = "#3B5BA5";
    const char* BOOTS = "#5A3A22";
    const char* HELMET = "#FFC93C";
    Node root;
    root.name = "Miner";

    Node hips = Part("Hips", Moved(Box({0.52f, 0.2f, 0.36f}), {0, -0.02f, 0}), DENIM, {0, 0.54f, 0});
    Node torso = Part("Torso", Lathe4(0.31f, 0.27f, 0.2f, 0.52f), SHIRT, {0, 0.06f, 0});
    // Slightly deeper than the torso (0.42 against 0.4) but narrower, so the straps show in front
    // and behind and not at the sides.
    Node straps = Part("Straps", Moved(Box({0.46f, 0.24f, 0.42f}), {0, 0.12f, 0}), DENIM);
    torso.children.push_back(straps);
    Node pack = Part("Pack", Moved(Box({0.42f, 0.44f, 0.16f}), {0, 0.24f, -0.27f}), "#8C6A4A");
    torso.children.push_back(pack);

    Node head = Part("Head", Lathe({{0.24f, 0}, {0.3f, 0.1f}, {0.31f, 0.34f}, {0.26f, 0.48f}}, 8), SKIN, {0, 0.52f, 0});
    // The eyes reach z = 0.32, just beyond the head's greatest radius of 0.31, so they are not
    // buried in the face.
    Shape eyes = Moved(Box({0.08f, 0.12f, 0.04f}), {-0.11f, 0.23f, 0.3f});
    eyes.Add(Moved(Box({0.08f, 0.12f, 0.04f}), {0.11f, 0.23f, 0.3f}));
    head.children.push_back(Part("Eyes", eyes, "#2B1D14"));
    head.children.push_back(Part("Moustache", Moved(Box({0.26f, 0.07f, 0.06f}), {0, 0.13f, 0.3f}), "#6B4226"));
    // A snug dome with a short brim, so the face shows from above.
    Shape helmet = Lathe({{0.325f, 0.38f}, {0.315f, 0.48f}, {0.26f, 0.58f}, {0.14f, 0.65f}, {0, 0.66f}}, 10);
    helmet.Add(Moved(Cylinder(0.35f, 0.04f, 10), {0, 0.37f, 0.02f}));
    head.children.push_back(Part("Helmet", helmet, HELMET));
    // The quarter turn about x lays the cylinder along +Z, so the lamp points forwards.
    head.children.push_back(Part("Lamp", Moved(Rotated(Cylinder(0.075f, 0.08f, 8), {90, 0, 0}), {0, 0.5f, 0.3f}),
                                 "#FFF6D8", {}, "#FFD76A"));
    torso.children.push_back(head);

    // Side -1 is his right, since he faces +Z. The same numbers serve both sides, with only x
    // changing sign.
    for (int side : {-1, 1}) {
        const bool right = side < 0;
        // The box hangs below the node, from 0.03 above it to 0.33 under it, so a turn of the node
        // swings the arm from the shoulder. The hand is a child and swings along.
        Node arm = Part(right ? "ArmRight" : "ArmLeft", Moved(Box({0.17f, 0.36f, 0.2f}), {0, -0.15f, 0}), SHIRT,
                        {0.4f * static_cast<float>(side), 0.44f, 0});
        arm.children.push_back(
            Part(right ? "HandRight" : "HandLeft", Moved(Box({0.16f, 0.15f, 0.17f}), {0, -0.06f, 0}), SKIN, {0, -0.34f, 0}));
        torso.children.push_back(arm);
        Node leg = Part(right ? "LegRight" : "LegLeft", Moved(Box({0.2f, 0.34f, 0.24f}), {0, -0.17f, 0}), DENIM,
                        {0.14f * static_cast<float>(side), -0.02f, 0});
        leg.children.push_back(
            Part(right ? "BootRight" : "BootLeft", Moved(Box({0.24f, 0.17f, 0.32f}), {0, -0.08f, 0.03f}), BOOTS, {0, -0.35f, 0}));
        hips.children.push_back(leg);
    }
    // push_back copies the node, so the torso must have its head and arms, and the hips their
    // legs, before they are put into their parents. Anything added to the local node afterwards
    // would be lost.
    hips.children.push_back(torso);
    root.children.push_back(hips);
    m.roots.push_back(root);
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
    // Copied into a string so that == compares the text and not the pointers.
    const std::string k = kind;
    if (k == "Stone") {
        head = Box({0.5f, 0.2f, 0.18f});
        // A cone points up along +Y; turning it by -90 about z lays it towards +X, and by 90
        // towards -X. It is then moved to the end face of the block, here at 0.25, half of 0.5.
        head.Add(Moved(Rotated(Cone(0.1f, 0.22f, 6), {0, 0, -90}), {0.25f, 0, 0}));
    } else if (k == "Iron") {
        head = Box({0.28f, 0.16f, 0.14f});
        head.Add(Moved(Rotated(Cone(0.08f, 0.36f, 6), {0, 0, -90}), {0.14f, 0, 0}));
        head.Add(Moved(Rotated(Cone(0.08f, 0.26f, 6), {0, 0, 90}), {-0.14f, 0, 0}));
    } else if (k == "Gold") {
        head = Box({0.3f, 0.18f, 0.16f});
        // The extra 10 degrees make both tips droop below the horizontal.
        head.Add(Moved(Rotated(Cone(0.09f, 0.4f, 6), {0, 0, -100}), {0.15f, 0, 0}));
        head.Add(Moved(Rotated(Cone(0.09f, 0.4f, 6), {0, 0, 100}), {-0.15f, 0, 0}));
    } else {
        // Diamond, and any kind not named above, gets this head: two crystals lying end to end
        // along x.
        head = Rotated(Crystal(0.14f, 0.5f, 6), {0, 0, -90});
        head.Add(Rotated(Crystal(0.14f, 0.5f, 6), {0, 0, 90}));
    }
    // Set at 0.9 on a handle 0.95 long, so the handle passes through the head.
    root.children.push_back(Part("Head", head, colour, {0, 0.9f, 0}, glow));
    m.roots.push_back(root);
    return m;
}

Model Money()
{
    Model m;
    m.name = "Money";
    Node root = Part("Money", Box({0.5f, 0.14f, 0.28f}), "#3DBE5A");
    // The band is 0.02 taller and deeper than the bundle, so it stands out by 0.01 on each side.
    // Equal sizes would put two faces in one plane, and they would flicker.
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
    // The floor and the +Z wall share the tub's colour; the other three walls form a node of their
    // own because a node has one colour.
    Shape tub = Moved(Box({1.1f, 0.12f, 1.4f}), {0, 0.3f, 0});
    tub.Add(Moved(Box({1.1f, 0.55f, 0.1f}), {0, 0.6f, 0.65f}));
    root.children.push_back(Part("Tub", tub, "#C9A06B"));
    Shape walls = Moved(Box({1.1f, 0.55f, 0.1f}), {0, 0.6f, -0.65f});
    walls.Add(Moved(Box({0.1f, 0.55f, 1.4f}), {0.55f, 0.6f, 0}));
    walls.Add(Moved(Box({0.1f, 0.55f, 1.4f}), {-0.55f, 0.6f, 0}));
    root.children.push_back(Part("Walls", walls, "#8C6A4A"));
    Shape wheels;
    // The axles lie 0.2 up and the wheels have a radius of 0.2, so the cart stands on y = 0.
    for (float x : {-0.42f, 0.42f})
        for (float z : {-0.45f, 0.45f})
            wheels.Add(Moved(Rotated(Cylinder(0.2f, 0.1f, 10), {0, 0, 90}), {x + (x > 0 ? 0.05f : -0.05f), 0.2f, z}));
    root.children.push_back(Part("Wheels", wheels, "#4A3F36"));
    // The trim runs from 0.86 to 0.94 and the walls end at 0.875, so it covers their top edges. It
    // is also wider than they are, 0.14 against 0.1.
    Shape trim = Moved(Box({1.2f, 0.08f, 0.14f}), {0, 0.9f, 0.65f});
    trim.Add(Moved(Box({1.2f, 0.08f, 0.14f}), {0, 0.9f, -0.65f}));
    trim.Add(Moved(Box({0.14f, 0.08f, 1.44f}), {0.55f, 0.9f, 0}));
    trim.Add(Moved(Box({0.14f, 0.08f, 1.44f}), {-0.55f, 0.9f, 0}));
    root.children.push_back(Part("Trim", trim, "#FFC93C"));
    m.roots.push_back(root);
    return m;
}

Model Rails()
{
    Model m;
    m.name = "Rails";
    Node root;
    root.name = "Rails";
    // The rails start at y = 0.08, exactly where the sleepers end, so a change to one height needs
    // the other changed too.
    Shape rails = Moved(Box({0.08f, 0.08f, 8}), {-0.47f, 0.12f, 0});
    rails.Add(Moved(Box({0.08f, 0.08f, 8}), {0.47f, 0.12f, 0}));
    root.children.push_back(Part("Rails", rails, "#9A8F85"));
    Shape sleepers;
    // Nine sleepers 0.9 apart run from -3.6 to 3.6, which leaves 0.4 of rail beyond the last one
    // at each end.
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
    // The rim is wider but lower than the face, so it shows as a ring 0.25 wide around a disc
    // raised by 0.02.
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
    // One unit square, so a scale gives its size in world units directly. Moving it down by half
    // its thickness puts the surface at y = 0.
    root.children.push_back(Part("Sand", Moved(Box({1, 0.02f, 1}), {0, -0.01f, 0}), "#D9B382"));
    m.roots.push_back(root);
    return m;
}

Model Rock()
{
    Model m;
    m.name = "Rock";
    // Uneven scales widen the crystals into boulders; the second, smaller one leans on the first's
    // side.
    Shape s = Scaled(Crystal(0.5f, 0.7f, 5), {1.4f, 1, 1.1f});
    s.Add(Moved(Scaled(Crystal(0.35f, 0.5f, 5), {1.3f, 1, 1}), {0.45f, 0, 0.2f}));
    m.roots.push_back(Part("Rock", s, "#A89C90"));
    return m;
}


// The tutorial's pointer: a flat arrow, its tip at the origin pointing down
// (-Y), its face towards +Z and -Z, so it reads when turned to the camera.
Model Arrow()
{
    Model m;
    m.name = "Arrow";
    // A three-sided lathe is a flat triangle. The start angle puts one corner at the bottom once
    // the shape is tipped upright, and raising it by its radius of 0.42 brings that corner to the
    // origin.
    Shape head = Moved(Rotated(Lathe({{0.42f, 0}, {0.42f, 0.2f}}, 3, -3.14159265f / 2), {-90, 0, 0}), {0, 0.42f, 0.1f});
    // The shaft starts at 0.6, a little below the triangle's upper edge at 0.63, so no gap shows
    // between them.
    head.Add(Moved(Box({0.26f, 0.5f, 0.2f}), {0, 0.85f, 0}));
    m.roots.push_back(Part("Arrow", head, "#FFC93C"));
    return m;
}

// The shop's stall: a counter under a striped awning on two posts.
Model Stall()
{
    Model m;
    m.name = "Stall";
    Node root;
    root.name = "Stall";
    root.children.push_back(Part("Counter", Moved(Box({1.0f, 0.9f, 2.0f}), {0, 0.45f, 0}), "#9A6B45"));
    // Lies on the counter, from 0.9 to 1.0, and juts out 0.075 on each side.
    root.children.push_back(Part("Top", Moved(Box({1.15f, 0.1f, 2.15f}), {0, 0.95f, 0}), "#C9A06B"));
    Shape posts = Moved(Cylinder(0.06f, 2.3f, 6), {0.45f, 0, 0.95f});
    posts.Add(Moved(Cylinder(0.06f, 2.3f, 6), {0.45f, 0, -0.95f}));
    root.children.push_back(Part("Posts", posts, "#8C6A4A"));
    Shape red, white;
    for (int i = 0; i < 6; ++i) {
        // Six stripes, each 0.38 wide and 0.38 apart, meet edge to edge from -1.14 to 1.14. The
        // turn of -14 degrees lowers the side towards +X. Even stripes go to red and odd ones to
        // white, as each colour needs its own node.
        Shape stripe = Moved(Rotated(Box({1.4f, 0.06f, 0.38f}), {0, 0, -14}), {0.1f, 2.3f, -0.95f + 0.38f * static_cast<float>(i)});
        (i % 2 ? white : red).Add(stripe);
    }
    root.children.push_back(Part("AwningRed", red, "#E8334A"));
    root.children.push_back(Part("AwningWhite", white, "#FFF6E8"));
    m.roots.push_back(root);
    return m;
}

// The ground's track along the miner's closed path.
Model Track(const std::vector<V3>& path)
{
    Model m;
    m.name = "Track";
    // The edge below is 0.3 wider and lies 0.004 lower, so it shows as a border 0.15 wide on both
    // sides without the two surfaces sharing a plane.
    Node root = Part("Track", Ribbon(path, 1.5f, 0.014f), "#C29563");
    root.children.push_back(Part("Edge", Ribbon(path, 1.8f, 0.01f), "#A87C52"));
    m.roots.push_back(root);
    return m;
}

} // namespace

// Returns each model with the name it goes by in the list. That name may differ from the model's
// own: "PickaxeStone" holds a model called "Stone Pickaxe".
std::vector<std::pair<std::string, Model>> GameModels(const std::vector<V3>& track)
{
    std::vector<std::pair<std::string, Model>> all = {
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
        {"Arrow", Arrow()},
        {"Stall", Stall()},
    };
    // An empty path has no ribbon to draw, so the list then has 21 entries and no "Track";
    // otherwise it has 22, with the track last.
    if (!track.empty())
        all.push_back({"Track", Track(track)});
    return all;
}

} // namespace models

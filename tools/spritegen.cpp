// Writes the game's UI sprites and zone pad images as PNG files, drawn from
// shapes (signed distances, so every edge is smooth), into a folder, by
// default the build's assets/sprites. A sprite meant to be sliced gets its
// border file beside it ("ui/panel.png" -> "ui/panel.json", see docs/ui.md).
// Tinted sprites are white or grey, so an image's colour paints them; icons
// carry their own colours. Run by hand; the output is committed.
//
//   spritegen [--out DIR]

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "engine/platform/GraphicsContext.h"

namespace {

struct V2 {
    float x, y;
};
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator*(V2 a, float k) { return {a.x * k, a.y * k}; }
float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
float Len(V2 a) { return std::sqrt(Dot(a, a)); }

struct Rgba {
    float r, g, b, a;
};
Rgba Hex(unsigned rgb, float a = 1.0f)
{
    return {static_cast<float>((rgb >> 16) & 255) / 255.0f, static_cast<float>((rgb >> 8) & 255) / 255.0f,
            static_cast<float>(rgb & 255) / 255.0f, a};
}
Rgba Grey(float v, float a = 1.0f) { return {v, v, v, a}; }

// A distance field: negative inside, in pixels. Points are in pixels with y
// down, (0, 0) the top left corner of the image.
using Sdf = std::function<float(V2)>;

Sdf RoundRect(V2 centre, V2 half, float radius)
{
    return [=](V2 p) {
        const V2 q{std::fabs(p.x - centre.x) - (half.x - radius), std::fabs(p.y - centre.y) - (half.y - radius)};
        const V2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
        return Len(outside) + std::min(std::max(q.x, q.y), 0.0f) - radius;
    };
}
Sdf Circle(V2 centre, float radius)
{
    return [=](V2 p) { return Len(p - centre) - radius; };
}
// A line from a to b, `radius` thick on each side, with round ends.
Sdf Capsule(V2 a, V2 b, float radius)
{
    return [=](V2 p) {
        const V2 pa = p - a, ba = b - a;
        const float h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0f, 1.0f);
        return Len(pa - ba * h) - radius;
    };
}
// Any simple polygon (convex or not).
Sdf Polygon(std::vector<V2> v)
{
    return [v](V2 p) {
        float d = Dot(p - v[0], p - v[0]);
        float s = 1.0f;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
            const V2 e = v[j] - v[i], w = p - v[i];
            const V2 b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
            d = std::min(d, Dot(b, b));
            const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
                s = -s;
        }
        return s * std::sqrt(d);
    };
}
Sdf Union(Sdf a, Sdf b)
{
    return [=](V2 p) { return std::min(a(p), b(p)); };
}
Sdf Grow(Sdf a, float by)
{
    return [=](V2 p) { return a(p) - by; };
}
Sdf Ring(Sdf a, float width)
{
    return [=](V2 p) { return std::fabs(a(p) + width * 0.5f) - width * 0.5f; };
}
std::vector<V2> Star(V2 c, float outer, float inner, int points, float turn = 0)
{
    std::vector<V2> v;
    for (int i = 0; i < points * 2; ++i) {
        const float a = turn + static_cast<float>(i) * 3.14159265f / static_cast<float>(points) - 1.5707963f;
        const float r = i % 2 ? inner : outer;
        v.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    return v;
}

class Picture {
public:
    Picture(int w, int h) : w(w), h(h), px(static_cast<size_t>(w) * h, {0, 0, 0, 0}) {}

    // Paints `colour` over what is there, where the shape is.
    void Fill(const Sdf& shape, Rgba colour) { Fill(shape, [colour](V2) { return colour; }); }
    void Fill(const Sdf& shape, const std::function<Rgba(V2)>& colour)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const V2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                const float coverage = std::clamp(0.5f - shape(p), 0.0f, 1.0f);
                if (coverage <= 0.0f)
                    continue;
                const Rgba c = colour(p);
                Over(px[static_cast<size_t>(y) * w + x], {c.r, c.g, c.b, c.a * coverage});
            }
    }

    bool Write(const std::filesystem::path& file, std::string& error) const
    {
        std::filesystem::create_directories(file.parent_path());
        engine::PixelImage img;
        img.width = w;
        img.height = h;
        img.rgba.resize(px.size() * 4);
        for (size_t i = 0; i < px.size(); ++i) {
            const Rgba& c = px[i];
            const float k[4] = {c.r, c.g, c.b, c.a};
            for (int ch = 0; ch < 4; ++ch)
                img.rgba[i * 4 + static_cast<size_t>(ch)] =
                    static_cast<uint8_t>(std::lround(std::clamp(k[ch], 0.0f, 1.0f) * 255.0f));
        }
        return engine::WritePng(file.string(), img, &error);
    }

    const int w, h;

private:
    static void Over(Rgba& d, Rgba s)
    {
        const float a = s.a + d.a * (1 - s.a);
        if (a <= 0) {
            d = {0, 0, 0, 0};
            return;
        }
        d = {(s.r * s.a + d.r * d.a * (1 - s.a)) / a, (s.g * s.a + d.g * d.a * (1 - s.a)) / a,
             (s.b * s.a + d.b * d.a * (1 - s.a)) / a, a};
    }
    std::vector<Rgba> px;
};

Rgba Mix(Rgba a, Rgba b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// A vertical gradient from `top` at y0 to `bottom` at y1.
std::function<Rgba(V2)> Vertical(Rgba top, Rgba bottom, float y0, float y1)
{
    return [=](V2 p) { return Mix(top, bottom, (p.y - y0) / (y1 - y0)); };
}

// ---- the sprites -------------------------------------------------------

// A rounded panel: white, sliced.
Picture Panel()
{
    Picture p(128, 128);
    p.Fill(RoundRect({64, 64}, {62, 62}, 34), Grey(1));
    return p;
}

// A raised button face: a light top and a darker lip along the bottom, both
// grey so the image's colour paints it; sliced.
Picture Button()
{
    Picture p(128, 128);
    p.Fill(RoundRect({64, 64}, {62, 62}, 30), Grey(0.78f));
    p.Fill(RoundRect({64, 58}, {62, 56}, 30), Vertical(Grey(1), Grey(0.93f), 4, 110));
    p.Fill(Capsule({34, 16}, {94, 16}, 3), Grey(1, 0.8f));
    return p;
}

// The round movement button: a disc with a lip, a soft inner ring.
Picture RoundButton()
{
    Picture p(256, 256);
    p.Fill(Circle({128, 128}, 126), Grey(0.76f));
    p.Fill(Circle({128, 120}, 118), Vertical(Grey(1), Grey(0.92f), 2, 238));
    p.Fill(Ring(Circle({128, 120}, 100), 6), Grey(1, 0.55f));
    return p;
}

Picture Coin()
{
    Picture p(128, 128);
    p.Fill(Circle({64, 67}, 60), Hex(0xC98A12));
    p.Fill(Circle({64, 62}, 58), Hex(0xF2AE1F));
    p.Fill(Circle({64, 62}, 46), Vertical(Hex(0xFFD65C), Hex(0xFFBF2E), 16, 108));
    p.Fill(Ring(Circle({64, 62}, 46), 4), Hex(0xE09B17));
    p.Fill(Polygon(Star({64, 64}, 30, 13, 5)), Hex(0xFFF0B3));
    p.Fill(Capsule({30, 40}, {42, 26}, 4), Grey(1, 0.7f));
    return p;
}

// A cut crystal: a hexagonal prism with a pointed cap, lit from the left.
Picture Crystal(unsigned light, unsigned mid, unsigned dark)
{
    Picture p(128, 128);
    const V2 top{64, 6}, l1{30, 38}, r1{98, 38}, l2{30, 96}, r2{98, 96}, bottom{64, 122};
    const V2 cl{52, 44}, cr{76, 44}, bl{52, 104}, br{76, 104};
    p.Fill(Polygon({top, r1, r2, bottom, l2, l1}), Hex(dark));
    p.Fill(Polygon({top, cr, cl}), Hex(light));
    p.Fill(Polygon({top, cl, l1}), Hex(mid));
    p.Fill(Polygon({top, r1, cr}), Hex(mid));
    p.Fill(Polygon({l1, cl, bl, l2}), Hex(light));
    p.Fill(Polygon({cl, cr, br, bl}), Hex(mid));
    p.Fill(Polygon({l2, bl, bottom}), Hex(mid));
    p.Fill(Capsule({38, 48}, {38, 80}, 3), Grey(1, 0.6f));
    return p;
}

struct Kind {
    const char* name;
    unsigned head, headDark;
};
constexpr Kind KINDS[] = {
    {"stone", 0x9A9A9A, 0x5E5E5E},
    {"iron", 0xC8D3DA, 0x7D8C96},
    {"gold", 0xFFC93C, 0xC8901A},
    {"diamond", 0x7FE7FF, 0x2FA8CC},
};

// A pickaxe: a wooden handle from `grip` to `tip`, a curved head across the tip.
void DrawPickaxe(Picture& p, V2 grip, V2 tip, float handle, float headSize, const Kind& k)
{
    const V2 d = (tip - grip) * (1.0f / Len(tip - grip));
    const V2 n{-d.y, d.x}; // across the handle
    p.Fill(Capsule(grip, tip, handle + 3), Hex(0x5A3A22));
    p.Fill(Capsule(grip, tip, handle), Hex(0xA8703F));
    p.Fill(Capsule(grip + d * 6, grip + d * 26, handle + 1), Hex(0x7A4A2A));
    // The head: a crescent, its ends pointing back along the handle.
    const V2 c = tip + d * (headSize * 0.1f);
    const float r = headSize;
    std::vector<V2> outer, inner;
    for (int i = 0; i <= 16; ++i) {
        const float t = -1.25f + 2.5f * static_cast<float>(i) / 16.0f;
        const float bend = std::cos(t) - 0.35f;
        const V2 along = n * (std::sin(t) * r);
        outer.push_back(c + along + d * (bend * r * 0.45f + r * 0.16f));
        inner.push_back(c + along * 0.98f + d * (bend * r * 0.45f - r * 0.16f * (0.4f + std::cos(t))));
    }
    std::vector<V2> shape = outer;
    shape.insert(shape.end(), inner.rbegin(), inner.rend());
    p.Fill(Grow(Polygon(shape), 3), Hex(k.headDark));
    p.Fill(Polygon(shape), Hex(k.head));
    p.Fill(Capsule(c + n * (r * 0.45f) + d * (r * 0.2f), c - n * (r * 0.1f) + d * (r * 0.28f), 2.5f), Grey(1, 0.55f));
    p.Fill(Circle(tip, handle + 4), Hex(k.headDark));
}

// A green badge with an arrow: "more". Up in the top right corner, or
// sideways ("longer") in the bottom right one.
void Badge(Picture& p, bool sideways)
{
    const V2 c{static_cast<float>(p.w) - 26, sideways ? static_cast<float>(p.h) - 26 : 26.0f};
    p.Fill(Circle(c, 23), Hex(0x1E8E3E));
    p.Fill(Circle(c, 20), Hex(0x3DBE5A));
    if (sideways) {
        p.Fill(Polygon({{c.x - 14, c.y}, {c.x - 5, c.y - 9}, {c.x - 5, c.y + 9}}), Grey(1));
        p.Fill(Polygon({{c.x + 14, c.y}, {c.x + 5, c.y - 9}, {c.x + 5, c.y + 9}}), Grey(1));
        p.Fill(Capsule({c.x - 7, c.y}, {c.x + 7, c.y}, 3.5f), Grey(1));
    } else {
        p.Fill(Polygon({{c.x, c.y - 14}, {c.x + 11, c.y - 2}, {c.x - 11, c.y - 2}}), Grey(1));
        p.Fill(Capsule({c.x, c.y - 4}, {c.x, c.y + 12}, 4), Grey(1));
    }
}

Picture PickaxeIcon(const Kind& k)
{
    Picture p(128, 128);
    DrawPickaxe(p, {26, 108}, {82, 44}, 6, 42, k);
    return p;
}
Picture HeadIcon(const Kind& k)
{
    Picture p(128, 128);
    DrawPickaxe(p, {40, 122}, {66, 70}, 6, 54, k);
    Badge(p, false);
    return p;
}
Picture HandleIcon(const Kind& k)
{
    Picture p(128, 128);
    DrawPickaxe(p, {8, 120}, {96, 32}, 6, 34, k);
    Badge(p, true);
    return p;
}

// The tutorial's pointing hand: white with a dark outline, the finger up.
// `pressed`: the finger bent onto the screen, with a tap ring at its tip.
Picture Hand(bool pressed)
{
    Picture p(128, 128);
    const float tipY = pressed ? 26 : 14;
    Sdf hand = RoundRect({70, 86}, {30, 28}, 14);
    hand = Union(hand, Capsule({54, 56}, {54, tipY}, 10));              // the index finger
    hand = Union(hand, Capsule({73, 62}, {73, 56}, 10));                // three folded fingers
    hand = Union(hand, Capsule({90, 66}, {90, 62}, 9.5f));
    hand = Union(hand, Capsule({104, 72}, {104, 70}, 8.5f));
    hand = Union(hand, Capsule({42, 92}, {28, 74}, 9));                 // the thumb
    hand = Union(hand, RoundRect({72, 116}, {26, 12}, 6));              // the wrist
    if (pressed)
        p.Fill(Ring(Circle({54, tipY - 2}, 20), 4), Grey(1, 0.9f));
    p.Fill(Grow(hand, 4.5f), Hex(0x3A2A1A));
    p.Fill(hand, Vertical(Grey(1), Hex(0xF1E4D4), 10, 128));
    p.Fill(Capsule({64, 68}, {64, 76}, 1.5f), Hex(0xC9B39A));
    p.Fill(Capsule({82, 72}, {82, 78}, 1.5f), Hex(0xC9B39A));
    p.Fill(RoundRect({72, 118}, {27, 8}, 4), Hex(0x3A86FF));              // a sleeve cuff
    return p;
}

// The audio button's icons: a speaker with sound waves, or crossed out.
// White, so the button's label colour rules.
Picture Speaker(bool on)
{
    Picture p(128, 128);
    const Sdf body = Union(RoundRect({34, 64}, {14, 18}, 4), Polygon({{36, 48}, {66, 22}, {66, 106}, {36, 80}}));
    p.Fill(Grow(body, 1.5f), Grey(1));
    if (on) {
        for (const float r : {24.0f, 42.0f}) {
            const Sdf ring = Ring(Circle({66, 64}, r + 4), 8);
            // Only the arc on the speaker's open side.
            const Sdf arc = [ring](V2 q) { return std::max(ring(q), std::fabs(q.y - 64) - (q.x - 66) * 1.1f); };
            p.Fill(arc, Grey(1));
        }
    } else {
        p.Fill(Capsule({82, 46}, {114, 82}, 6), Grey(1));
        p.Fill(Capsule({82, 82}, {114, 46}, 6), Grey(1));
    }
    return p;
}

// A zone's floor pad: a rounded square with a thick rim and an icon, white
// with the inside see-through, so the indicator's colour paints it.
Picture Pad(const std::function<void(Picture&)>& icon)
{
    Picture p(256, 256);
    const Sdf outer = RoundRect({128, 128}, {124, 124}, 48);
    p.Fill(outer, Grey(1, 0.28f));
    p.Fill(Ring(outer, 22), Grey(1));
    icon(p);
    return p;
}
void PadPickaxe(Picture& p)
{
    const Sdf handle = Capsule({84, 184}, {164, 96}, 11);
    p.Fill(handle, Grey(1, 0.95f));
    std::vector<V2> head;
    for (int i = 0; i <= 16; ++i) {
        const float t = -1.2f + 2.4f * static_cast<float>(i) / 16.0f;
        head.push_back({168 + std::sin(t) * 66 * 0.707f + std::cos(t) * 20 * 0.707f,
                        92 + std::sin(t) * 66 * 0.707f - std::cos(t) * 20 * 0.707f});
    }
    for (int i = 16; i >= 0; --i) {
        const float t = -1.2f + 2.4f * static_cast<float>(i) / 16.0f;
        head.push_back({168 + std::sin(t) * 60 * 0.707f + std::cos(t) * -6 * 0.707f,
                        92 + std::sin(t) * 60 * 0.707f - std::cos(t) * -6 * 0.707f});
    }
    p.Fill(Polygon(head), Grey(1, 0.95f));
}
void PadCoin(Picture& p)
{
    p.Fill(Ring(Circle({128, 128}, 62), 14), Grey(1, 0.95f));
    p.Fill(Polygon(Star({128, 130}, 38, 16, 5)), Grey(1, 0.95f));
}
void PadArrow(Picture& p)
{
    p.Fill(Polygon({{128, 52}, {192, 122}, {150, 122}, {150, 196}, {106, 196}, {106, 122}, {64, 122}}),
           Grey(1, 0.95f));
}

struct Output {
    std::string file;
    Picture picture;
    std::array<int, 4> border; // left, bottom, right, top; all 0: no border file
};

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Writes the game's UI sprites and zone pads as PNG files."};
    std::string out = std::string(MINER_ASSETS_DIR) + "/sprites";
    app.add_option("--out", out, "the folder to write (default: the build's assets/sprites)")->type_name("DIR");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }

    std::vector<Output> outputs;
    outputs.push_back({"ui/panel.png", Panel(), {40, 40, 40, 40}});
    outputs.push_back({"ui/button.png", Button(), {36, 40, 36, 36}});
    outputs.push_back({"ui/round_button.png", RoundButton(), {}});
    outputs.push_back({"ui/coin.png", Coin(), {}});
    outputs.push_back({"ui/crystal.png", Crystal(0xC9A5F5, 0x9B5DE5, 0x6A35B0), {}});
    outputs.push_back({"ui/hand.png", Hand(false), {}});
    outputs.push_back({"ui/hand_pressed.png", Hand(true), {}});
    outputs.push_back({"ui/sound_on.png", Speaker(true), {}});
    outputs.push_back({"ui/sound_off.png", Speaker(false), {}});
    for (const Kind& k : KINDS) {
        outputs.push_back({std::string("ui/pickaxe_") + k.name + ".png", PickaxeIcon(k), {}});
        outputs.push_back({std::string("ui/head_") + k.name + ".png", HeadIcon(k), {}});
        outputs.push_back({std::string("ui/handle_") + k.name + ".png", HandleIcon(k), {}});
    }
    outputs.push_back({"pads/mine.png", Pad(PadPickaxe), {}});
    outputs.push_back({"pads/sell.png", Pad(PadCoin), {}});
    outputs.push_back({"pads/shop.png", Pad(PadArrow), {}});

    for (const Output& o : outputs) {
        const std::filesystem::path file = std::filesystem::path(out) / o.file;
        std::string error;
        if (!o.picture.Write(file, error)) {
            std::fprintf(stderr, "spritegen: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s\n", file.string().c_str());
        if (o.border != std::array<int, 4>{}) {
            std::filesystem::path sidecar = file;
            sidecar.replace_extension(".json");
            std::ofstream s(sidecar);
            s << "{\"border\": [" << o.border[0] << ", " << o.border[1] << ", " << o.border[2] << ", " << o.border[3]
              << "]}\n";
            if (!s) {
                std::fprintf(stderr, "spritegen: %s cannot be written\n", sidecar.string().c_str());
                return 1;
            }
            std::printf("%s\n", sidecar.string().c_str());
        }
    }
    return 0;
}

/*
 * Draws a frame of the world with OpenGL: DrawScene sets up camera and sun, gathers what is drawn
 * into instances, sorts and uploads them, redraws what changed of the shadow map and runs the main
 * pass. State holds the GL objects of one context and the buffers reused from frame to frame. On a
 * software renderer a large frame may be split into bands of rows, where BandWorker threads run
 * the same DrawPass with a State of their own. They read one shared FrameJob, which must stay
 * unchanged until all have been waited for.
 */
#include "engine/render/SceneRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/anim/ParticleSystem.h"
#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/GraphicsContext.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/platform/GlProgram.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/AssetPaths.h"

namespace engine {

namespace {

// [SECTION] Shaders: one source for "#version 330 core" and "#version 300 es",
// its variants chosen by defines.

// Lit, flat-shaded meshes of many faces to a corner (a crystal) are drawn
// from the corners their faces share (a software renderer shades each corner
// once, so this is a fraction of the vertex work of a corner per face) and
// lit per fragment with the face's normal from the screen derivatives of the
// world position. Those of few (a plane, whose fragments are many) are lit
// per face in the vertex shader: each triangle's last corner carries its
// face's normal, and the light reaches the fragments through flat outputs,
// split into what the shadow leaves and what it takes away. Smooth meshes
// are lit per fragment with interpolated normals. Fog comes from the
// fragment's depth and place on the screen, and the shadow map's outermost
// texels stay at the far depth, so places outside it read as lit without a
// test.
const char* VERTEX_SHADER = R"(
#if defined(LIT) && defined(FLAT) && defined(FACE_DERIVATIVES)
#define FACE_FROM_SCREEN
#elif defined(LIT) && defined(FLAT)
#define FACE_FROM_CORNER
#endif
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iEmission;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform float uShadowNormalOffset;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uShadowStrength;
#if defined(FACE_FROM_SCREEN)
out vec3 vWorld;
flat out vec4 vColor;
flat out vec3 vEmission;
#elif defined(FACE_FROM_CORNER)
flat out vec4 vAmbient; // what the shadow leaves, and the alpha
flat out vec3 vDirect;  // what the shadow takes away
flat out vec3 vEmission;
#else
out vec3 vNormal;
out vec4 vColor;
out vec3 vEmission;
#endif
out vec2 vUv;
out vec3 vShadow;
void main()
{
#ifdef BILLBOARD
    // iRow0: centre and width; iRow1: height and rotation.
    float c = cos(iRow1.y);
    float s = sin(iRow1.y);
    vec2 q = vec2(aPosition.x * c - aPosition.y * s, aPosition.x * s + aPosition.y * c);
    vec3 world = iRow0.xyz + uCameraRight * (q.x * iRow0.w) + uCameraUp * (q.y * iRow1.x);
    vec3 n = cross(uCameraRight, uCameraUp);
#else
    vec4 p = vec4(aPosition, 1.0);
    vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
#if defined(DEPTH_ONLY) || defined(FACE_FROM_SCREEN)
    // Corners are shared by faces: the shadow's offset goes towards the light.
    vec3 n = uLightDir;
#else
    // Normals go through the cofactor matrix (the inverse transpose up to
    // scale), which keeps them right under uneven scale.
    vec3 c0 = vec3(iRow0.x, iRow1.x, iRow2.x);
    vec3 c1 = vec3(iRow0.y, iRow1.y, iRow2.y);
    vec3 c2 = vec3(iRow0.z, iRow1.z, iRow2.z);
    vec3 n = normalize(mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1)) * aNormal);
#endif
#endif
    gl_Position = uViewProj * vec4(world, 1.0);
#ifndef DEPTH_ONLY
    vEmission = iEmission.rgb;
    vUv = aUv;
#if defined(FACE_FROM_SCREEN)
    vColor = iColor;
    vWorld = world;
#elif defined(FACE_FROM_CORNER)
    // Lit per face here: each triangle's last corner (the provoking one)
    // carries its face's normal.
    float ndl = max(dot(n, uLightDir), 0.0);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 sun = iColor.rgb * uLightColor * ndl;
#ifdef SHADOWS
    vAmbient = vec4(iColor.rgb * ambient + sun * (1.0 - uShadowStrength), iColor.a);
    vDirect = sun * uShadowStrength;
#else
    vAmbient = vec4(iColor.rgb * ambient + sun, iColor.a);
    vDirect = vec3(0.0);
#endif
    // Corners are shared by faces: the shadow's offset goes towards the light.
    n = uLightDir;
#else
    vColor = iColor;
    vNormal = n;
#endif
#ifdef SHADOWS
    vShadow = (uShadowMatrix * vec4(world + n * uShadowNormalOffset, 1.0)).xyz;
#else
    vShadow = vec3(0.0);
#endif
#endif
}
)";

// Must be built with the same defines as the vertex shader, or the inputs and outputs of the two
// do not match. The shadow value is 1 in the light and 0 in full shadow, and the strength says how
// much of the sun that takes away: at 0.75 a shadowed place keeps 0.25 of it. The per-face path
// reaches the same sum from its two flat parts. Emission is added after the texture, so the
// texture does not tint it, and fog is mixed in last so that it covers emission too.
const char* FRAGMENT_SHADER = R"(
#if defined(LIT) && defined(FLAT) && defined(FACE_DERIVATIVES)
#define FACE_FROM_SCREEN
#elif defined(LIT) && defined(FLAT)
#define FACE_FROM_CORNER
#endif
#if defined(FACE_FROM_SCREEN)
in vec3 vWorld;
flat in vec4 vColor;
flat in vec3 vEmission;
#elif defined(FACE_FROM_CORNER)
flat in vec4 vAmbient;
flat in vec3 vDirect;
flat in vec3 vEmission;
#else
in vec3 vNormal;
in vec4 vColor;
in vec3 vEmission;
#endif
in vec2 vUv;
in vec3 vShadow;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uFogColor;
uniform vec3 uFog;
uniform vec4 uFogRay;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
uniform highp sampler2DShadow uShadowMap;
uniform sampler2D uBaseMap;
out vec4 fragColor;
void main()
{
#ifdef DEPTH_ONLY
    fragColor = vec4(1.0);
#else
#if defined(LIT) && defined(SHADOWS)
#ifdef SOFT_SHADOWS
    // Four filtered taps: a soft edge a few texels wide.
    float shadow = texture(uShadowMap, vec3(vShadow.xy + vec2(-0.75, -0.25) * uShadowTexel, vShadow.z));
    shadow += texture(uShadowMap, vec3(vShadow.xy + vec2(0.25, -0.75) * uShadowTexel, vShadow.z));
    shadow += texture(uShadowMap, vec3(vShadow.xy + vec2(0.75, 0.25) * uShadowTexel, vShadow.z));
    shadow += texture(uShadowMap, vec3(vShadow.xy + vec2(-0.25, 0.75) * uShadowTexel, vShadow.z));
    shadow *= 0.25;
#else
    // One filtered tap: the four nearest texels compared and blended.
    float shadow = texture(uShadowMap, vShadow);
#endif
#else
    float shadow = 1.0;
#endif
#if defined(FACE_FROM_CORNER)
    vec3 colour = vAmbient.rgb + vDirect * shadow;
    float alpha = vAmbient.a;
#ifdef TEXTURED
    vec4 t = texture(uBaseMap, vUv);
    colour *= t.rgb;
    alpha *= t.a;
#endif
    colour += vEmission;
#elif defined(FACE_FROM_SCREEN)
    // The face's normal: the world's axes are left-handed, so the screen's
    // x and y derivatives cross towards the inside, and the turn is undone.
    vec3 n = normalize(cross(dFdy(vWorld), dFdx(vWorld)));
    float ndl = max(dot(n, uLightDir), 0.0);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    float lit = 1.0 - uShadowStrength * (1.0 - shadow);
    vec3 colour = vColor.rgb * (ambient + uLightColor * (ndl * lit));
    float alpha = vColor.a;
#ifdef TEXTURED
    vec4 t = texture(uBaseMap, vUv);
    colour = colour * t.rgb;
    alpha *= t.a;
#endif
    colour += vEmission;
#else
    vec4 base = vColor;
#ifdef TEXTURED
    base *= texture(uBaseMap, vUv);
#endif
#ifdef PARTICLE
    float d = length(vUv - vec2(0.5)) * 2.0;
    base.a *= clamp((1.0 - d) * 2.5, 0.0, 1.0);
#endif
#ifdef LIT
    vec3 n = normalize(vNormal);
    float ndl = max(dot(n, uLightDir), 0.0);
    float lit = 1.0 - uShadowStrength * (1.0 - shadow);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 colour = base.rgb * (ambient + uLightColor * (ndl * lit)) + vEmission;
#else
    vec3 colour = base.rgb + vEmission;
#endif
    float alpha = base.a;
#endif
#ifdef FOG
    // The distance to the eye: the depth, times the length of the ray
    // through this place on the screen at depth 1.
    vec2 ray = gl_FragCoord.xy * uFogRay.xy + uFogRay.zw;
    float dist = length(vec3(ray, 1.0)) / gl_FragCoord.w;
    float f = clamp((dist - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z;
    colour = mix(colour, uFogColor, f);
#endif
    fragColor = vec4(colour, alpha);
#endif
}
)";

// Draws the sky as one triangle with corners at (-1,-1), (3,-1) and (-1,3), which covers the whole
// clip square without a vertex buffer. Its z equals its w, so every fragment lands exactly on the
// far plane, and the depth test must accept equal depths for the sky to show.
const char* SKY_VERTEX_SHADER = R"(
out vec2 vNdc;
void main()
{
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Finds the view direction of a pixel by taking its points on the near and far planes back to the
// world and subtracting them. The height of that direction blends the colours: 0 or below gives
// the horizon, 0.3 is halfway, and from 0.6 (about 37 degrees up) it is the top colour.
const char* SKY_FRAGMENT_SHADER = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
out vec4 fragColor;
void main()
{
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
    fragColor = vec4(mix(uSkyHorizon, uSkyTop, smoothstep(0.0, 0.6, d.y)), 1.0);
}
)";

// Bits that choose a shader variant. GetProgram turns each set bit into a define of the same name,
// so LIT | FOG | SHADOWS is program 13. The sum is also part of a batch's key, which keeps copies
// that need different programs in different calls. A new bit needs an entry in GetProgram's table
// to have any effect.
enum Variant : int {
    LIT = 1,
    TEXTURED = 2,
    FOG = 4,
    SHADOWS = 8,
    BILLBOARD = 16,
    PARTICLE = 32,
    DEPTH_ONLY = 64,
    FLAT = 128, // lit per face, with the normal of the face the fragment is on
    SOFT_SHADOWS = 256,
    FACE_DERIVATIVES = 512, // with FLAT: the face's normal from screen derivatives, not from its last corner
};


// A built variant and where its uniforms are. A location stays -1 when the variant does not use
// that uniform, and GL ignores a value set at -1, so the main pass can set the whole list without
// asking which ones exist. An id of 0 records a variant that failed to build.
struct Program {
    GLuint id = 0;
    GLint viewProj = -1, shadowMatrix = -1, cameraRight = -1, cameraUp = -1, shadowNormalOffset = -1;
    GLint lightDir = -1, lightColor = -1, ambientSky = -1, ambientGround = -1, fogColor = -1, fog = -1;
    GLint fogRay = -1, shadowStrength = -1, shadowTexel = -1, shadowMap = -1, baseMap = -1;
};

// [SECTION] Per-frame data

// One drawn copy: the object's placement as three rows of a 3x4 matrix, then its colours.
struct Instance {
    // For a mesh, entries 3, 7 and 11 are the position and the rest is rotation times scale.
    // Billboards use the same floats differently: 0 to 2 are the centre, 3 the width, 4 the height
    // and 5 the rotation in radians.
    float rows[12];
    float color[4];
    float emission[4];
};
// DrawCall reads an instance as five attributes of four floats at bytes 0, 16, 32, 48 and 64, so
// padding or a new field here would shift what the shaders read.
static_assert(sizeof(Instance) == 80);

// What copies must have in common to share one instanced call. Colours are not part of it, as they
// travel with each instance; two objects of one material whose property blocks differ in colour
// still go in one call.
struct BatchKey {
    const Mesh* mesh;
    const void* material;
    GLuint texture;
    int variant;
    bool operator==(const BatchKey&) const = default;
};
struct BatchKeyHash {
    size_t operator()(const BatchKey& k) const
    {
        size_t h = std::hash<const void*>()(k.mesh);
        h = h * 31 + std::hash<const void*>()(k.material);
        h = h * 31 + k.texture;
        return h * 31 + static_cast<size_t>(k.variant);
    }
};

// A sphere around a drawn copy: centre and radius.
using Bounds = glm::vec4;

// Copies that go in one instanced call. The vectors are emptied at the start of a frame but the
// batch itself stays, so its storage is reused and an entry without copies is normal; such batches
// are passed over when calls are made.
struct Batch {
    BatchKey key;
    std::vector<Instance> instances;
    // The sort key of each instance, at the same index: the distance along the camera's forward
    // axis, or along the light for a shadow batch.
    std::vector<float> depths;
    std::vector<Bounds> bounds; // of the opaque batches' copies
    // The smallest depth among the copies, set by the sort; whole opaque batches are ordered by
    // it.
    float nearest = 0;
    size_t offset = 0; // bytes into the frame's instance buffer
};

// A transparent thing, drawn alone in back-to-front order (adjacent ones of
// one key are merged into one call).
struct Blended {
    BatchKey key;
    Instance instance;
    // Distance along the camera's forward axis, larger being drawn earlier.
    float depth;
    Bounds bounds;
};

// One instanced call of the main pass: `count` copies from slot `first` of the instances.
struct Call {
    BatchKey key;
    // Counted in instances, not bytes: slot 3 starts at byte 240 of the instance buffer.
    size_t first;
    int count;
};

// What every program of the main pass is given.
struct FrameUniforms {
    glm::mat4 viewProj{1.0f}, shadowMatrix{1.0f}, invViewProj{1.0f};
    Vec3 cameraRight, cameraUp, lightDir;
    float shadowNormalOffset = 0;
    // The fog vector holds the start distance, one over the length of the fog's range, and the
    // most it may cover.
    Vec3 lightColor, ambientSky, ambientGround, fogColor, fog;
    // Scale (first two) and offset (last two) that turn a pixel's place into its view ray at depth
    // 1.
    float fogRay[4] = {};
    float shadowStrength = 0, shadowTexel = 0;
    Color skyTop, skyHorizon;
};

// The main pass of a frame, as drawn by one thread or split over several
// (each then draws a band of rows, with the copies that reach it).
struct FrameJob {
    FrameUniforms u;
    int width = 0, height = 0;
    GLuint shadowTexture = 0; // 0: no shadows
    // Points into the State's upload storage and is not owned. The bands read it from several
    // threads, so that storage must not grow or move while a job is being drawn.
    const Instance* instances = nullptr;
    const Bounds* bounds = nullptr; // of each instance slot
    std::vector<Call> opaque, blended;
    GLsync ready = nullptr; // signalled when the shadow map is drawn
};

// A thing that casts a shadow, as the shadow map saw it: its mesh and
// placement, and the square of the map it covers (in texels, x0 y0 x1 y1).
struct Caster {
    const Mesh* mesh;
    uint64_t version;
    Instance instance;
    // Orders the casters of one mesh, those nearest the sun first.
    float depth; // along the light
    float rect[4];
    bool SameShadow(const Caster& o) const
    {
        // The version catches a mesh whose contents changed under the same address. Only the
        // placement rows are compared, since colours do not change a shadow and are not filled in
        // for casters outside the view. The comparison is bytewise, so the smallest movement
        // counts as a change.
        return mesh == o.mesh && version == o.version && std::memcmp(instance.rows, o.instance.rows, sizeof instance.rows) == 0;
    }
};

// One set of buffers for a list of corners and its 32-bit indices. A vertex array of 0 means it
// was not filled yet, as with the flat-shading sets of a smooth mesh.
struct Geometry {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0, vertexCount = 0;
};

// A mesh as uploaded: all of it; its positions alone with every corner kept
// once, which is all a shadow map and an untextured flat-shaded mesh lit
// from screen derivatives need; and, for a flat-shaded mesh, its corners
// kept once by position and texture place (lit from screen derivatives, so
// needing no normals), and kept once with each triangle's last corner its
// own, carrying the face's normal (the provoking corner of flat outputs).
struct GpuMesh {
    Geometry full, positions, faces, corners;
    bool derivatives = false; // flat shading from screen derivatives: many fewer corners to shade
    // The mesh's version at the last upload; a different one makes Upload fill the buffers again.
    uint64_t version = 0;
};

struct Plane {
    glm::vec3 n;
    float d;
};

// Reads the six clip planes off a view-projection matrix. A point is inside when -w <= x <= w, and
// likewise for y and z, so each plane is the matrix's last row plus or minus another row, facing
// inwards. Matrices are indexed column first, which is why a row is collected across the first
// index. Dividing by the normal's length makes the plane's result a distance in world units, which
// SphereVisible needs to compare it with a radius.
void ExtractPlanes(const glm::mat4& m, Plane out[6])
{
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    const glm::vec4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
        const float len = glm::length(glm::vec3(p[i]));
        out[i] = {glm::vec3(p[i]) / len, p[i].w / len};
    }
}

// Rejects a sphere only when it lies wholly behind one plane: with radius 1, a centre 0.5 behind
// is kept and one 1.5 behind is not. A sphere near a corner of the view can pass while outside it,
// which costs a needless draw but loses nothing visible.
bool SphereVisible(const Plane planes[6], glm::vec3 c, float r)
{
    for (int i = 0; i < 6; ++i)
        if (glm::dot(planes[i].n, c) + planes[i].d < -r)
            return false;
    return true;
}

glm::vec3 G(Vec3 v) { return {v.x, v.y, v.z}; }

// The view matrix of an eye at `pos` with the given axes: the world's
// left-handed axes become GL's right-handed eye space (looking down -Z).
glm::mat4 ViewMatrix(Vec3 pos, Vec3 right, Vec3 up, Vec3 forward)
{
    // Indexed column first, so the loop writes one axis along a row and the eye's offset in the
    // last column. With the eye at (0,1,-10) looking along +Z, the point (0,1,0) gets z = -10, ten
    // units ahead in GL's eye space. Negating one axis makes the matrix a mirror, which matters
    // for the winding of front faces.
    glm::mat4 v(1.0f);
    const Vec3 back = -forward;
    const Vec3 rows[3] = {right, up, back};
    for (int r = 0; r < 3; ++r) {
        v[0][r] = rows[r].x;
        v[1][r] = rows[r].y;
        v[2][r] = rows[r].z;
        v[3][r] = -Vec3::Dot(rows[r], pos);
    }
    return v;
}

void FillRows(Instance& inst, Vec3 p, Quat q, Vec3 s)
{
    // Rotation matrix of q, columns scaled by s.
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    // Expects a unit quaternion; another length would scale and skew the result. Since the scale
    // multiplies columns, a point is scaled first, then rotated, then moved.
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    const float m[3][3] = {{1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy)},
                           {2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx)},
                           {2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy)}};
    const float sc[3] = {s.x, s.y, s.z};
    const float pos[3] = {p.x, p.y, p.z};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            inst.rows[r * 4 + c] = m[r][c] * sc[c];
        inst.rows[r * 4 + 3] = pos[r];
    }
}

void FillColor(float out[4], Color c)
{
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// Property names are hashed at compile time, so looking up an object's colours handles no strings.
constexpr int BASE_COLOR = ShaderProperty::Hash("_BaseColor");
constexpr int EMISSION_COLOR = ShaderProperty::Hash("_EmissionColor");
constexpr int BASE_MAP = ShaderProperty::Hash("_BaseMap");
constexpr int SURFACE = ShaderProperty::Hash("_Surface");

} // namespace

// [SECTION] State

namespace {
class BandWorker;
}

// Everything that belongs to one GL context, plus storage reused between frames. The frame's
// renderer has one and each BandWorker has another, because vertex arrays and framebuffers are not
// shared between contexts even when textures and buffers are. Its methods expect that context to
// be current on the calling thread.
struct SceneRenderer::State {
    GraphicsContext& context;
    GraphicsApi api;
    bool ready = false;
    // Variants by their bits, including those that failed to build. Pointers to the values stay
    // good as the map grows, so GetProgram can hand them out.
    std::map<int, Program> programs;
    GLuint skyProgram = 0;
    GLint skyInvViewProj = -1, skyTop = -1, skyHorizon = -1;
    GLuint emptyVao = 0;
    GLuint instanceVbo = 0;
    // Bytes allocated for the instance buffer, which may be more than a frame uses.
    size_t instanceCapacity = 0;
    GLuint whiteTexture = 0;
    GLuint shadowFbo = 0, shadowTexture = 0;
    int shadowSize = 0;
    // Keyed by the mesh's address. References to the values survive later insertions, so the one
    // Upload returns can be used while other meshes are added.
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    // Holds 0 for a texture that could not be read, so the attempt is not repeated in every frame.
    std::unordered_map<const Texture*, GLuint> textures;
    std::unordered_map<std::string, GLuint> sprites;
    std::set<std::string> warned;

    // Reused every frame.
    std::vector<MeshRenderer*> meshRenderers;
    std::vector<SpriteRenderer*> spriteRenderers;
    std::vector<ParticleSystem*> particleSystems;
    std::vector<Light*> lights;
    std::vector<Batch> batches;
    // Gives a position in the batch list rather than a pointer, as that list moves when it grows.
    // Entries last between frames and lead back to the emptied batch of the same key.
    std::unordered_map<BatchKey, size_t, BatchKeyHash> batchIndex;
    std::vector<Batch> shadowBatches;
    std::unordered_map<const Mesh*, size_t> shadowIndex;
    std::vector<Blended> blended;
    // The frame's instances as they go to the GPU: opaque batches first, then shadow batches, then
    // blended things, with no gaps between them.
    std::vector<uint8_t> upload;
    std::vector<Bounds> uploadBounds; // of each instance slot of `upload`
    // What the shadow map shows: its frame and its casters, as last drawn.
    std::vector<Caster> casters, drawnCasters;
    // The zero matrix stands for no map drawn yet; it equals no real light frame, so the first
    // comparison asks for a full draw.
    glm::mat4 drawnLightViewProj{0.0f};
    std::vector<uint32_t> order;
    FrameJob job;
    // A band's own copies and calls (DrawPass).
    std::vector<Instance> bandInstances;
    std::vector<Call> bandOpaque, bandBlended;
    // The threads that draw bands of the frame, each in a context sharing this one's objects.
    bool software = false;
    // Set when a worker could not be made ready, after which this State draws its frames in one
    // piece without trying again.
    bool bandsUnavailable = false;
    std::vector<std::unique_ptr<BandWorker>> workers;
    GLuint compositeFbo = 0;
    // The estimated work of each row of the frame, from which the edges of the bands are chosen.
    std::vector<float> rowWeights;

    explicit State(GraphicsContext& c) : context(c), api(c.Api()) {}

    // The lights and drawn things of the active objects, in one walk over
    // the world (a frame of 10,000 objects paid for four).
    void Collect(const World& world)
    {
        // Components are collected whether enabled or not; the loops that use these lists test
        // that themselves.
        lights.clear();
        meshRenderers.clear();
        spriteRenderers.clear();
        particleSystems.clear();
        for (const auto& o : world.Objects()) {
            if (!o->ActiveInHierarchy())
                continue;
            for (const auto& c : o->Components()) {
                Component* comp = c.get();
                // Comparing the exact type settles a plain MeshRenderer without a dynamic cast.
                // Derived renderers and the other kinds go through the casts below.
                const std::type_info& type = typeid(*comp);
                if (type == typeid(MeshRenderer))
                    meshRenderers.push_back(static_cast<MeshRenderer*>(comp));
                else if (auto* m = dynamic_cast<MeshRenderer*>(comp))
                    meshRenderers.push_back(m);
                else if (auto* sr = dynamic_cast<SpriteRenderer*>(comp))
                    spriteRenderers.push_back(sr);
                else if (auto* ps = dynamic_cast<ParticleSystem*>(comp))
                    particleSystems.push_back(ps);
                else if (auto* l = dynamic_cast<Light*>(comp))
                    lights.push_back(l);
            }
        }
    }

    // The objects every context that draws needs; the context current.
    bool Init()
    {
        // The sky program is built first because the frame cannot be completed without it; a
        // failure here ends Init and leaves the renderer not ready.
        std::string error;
        skyProgram = LinkGlProgram(GlslHeader(api) + SKY_VERTEX_SHADER, GlslHeader(api) + SKY_FRAGMENT_SHADER, error);
        if (!skyProgram) {
            Log::Error("Drawing: the sky shader does not build: {}", error);
            return false;
        }
        skyInvViewProj = glGetUniformLocation(skyProgram, "uInvViewProj");
        skyTop = glGetUniformLocation(skyProgram, "uSkyTop");
        skyHorizon = glGetUniformLocation(skyProgram, "uSkyHorizon");
        // A core profile refuses to draw without a bound vertex array, so the sky, which has no
        // attributes, binds this empty one.
        glGenVertexArrays(1, &emptyVao);
        glGenBuffers(1, &instanceVbo);
        // One white texel, bound wherever a call has no texture of its own.
        const uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteTexture);
        glBindTexture(GL_TEXTURE_2D, whiteTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        // These are the names under which Mesa's software rasterisers report themselves. Only with
        // one of them is splitting the frame over threads considered, since there the drawing
        // thread does work a GPU would do.
        software = renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
        // Builds a plain lit variant and the shadow variant now, so that shaders which cannot be
        // built are found at the start. The other combinations are built when first drawn.
        return GetProgram(LIT | FOG | SHADOWS) && GetProgram(DEPTH_ONLY);
    }

    // Deletes what Init and drawing made; the context current.
    void Release()
    {
        // GL ignores the name 0 when deleting, so geometry that was never filled, images that
        // could not be read and a shadow map that was never made need no tests here.
        for (auto& [mesh, gm] : meshes)
            for (Geometry* g : {&gm.full, &gm.positions, &gm.faces, &gm.corners}) {
                glDeleteVertexArrays(1, &g->vao);
                glDeleteBuffers(1, &g->vbo);
                glDeleteBuffers(1, &g->ibo);
            }
        for (auto& [t, id] : textures)
            glDeleteTextures(1, &id);
        for (auto& [n, id] : sprites)
            glDeleteTextures(1, &id);
        for (auto& [v, p] : programs)
            glDeleteProgram(p.id);
        glDeleteProgram(skyProgram);
        glDeleteVertexArrays(1, &emptyVao);
        glDeleteBuffers(1, &instanceVbo);
        glDeleteTextures(1, &whiteTexture);
        glDeleteTextures(1, &shadowTexture);
        glDeleteFramebuffers(1, &shadowFbo);
        glDeleteFramebuffers(1, &compositeFbo);
    }

    // Draws one instanced call of the main pass, its copies at `offset` bytes into the bound instance buffer.
    void DrawCall(const Mesh& mesh, size_t offset, int count, int variant)
    {
        // The mesh is uploaded on demand in whichever context draws, so a band worker fills its
        // own copy the first time a mesh reaches its band.
        GpuMesh& gm = Upload(mesh);
        // Both bits must be set; either alone does not select the derivative path.
        const bool derived = (variant & (FLAT | FACE_DERIVATIVES)) == (FLAT | FACE_DERIVATIVES);
        // Takes the smallest set of corners the variant can be drawn from. Depth alone needs
        // positions, and so does untextured flat shading from derivatives; with a texture the
        // shared corners must also agree in texture place. Flat shading in the vertex shader needs
        // the set whose last corners carry face normals. Choosing another set would still draw,
        // but with wrong normals or texture places.
        const Geometry& g = ((variant & DEPTH_ONLY) || (derived && !(variant & TEXTURED))) ? gm.positions
                            : derived                                                     ? gm.faces
                            : (variant & FLAT)                                            ? gm.corners
                                                                                          : gm.full;
        glBindVertexArray(g.vao);
        // The instance attributes are pointed at the call's first copy again for each draw,
        // because GL 3.3 and ES 3.0 have no draw call that takes a first instance. For an offset
        // of 240, attribute 3 reads from byte 240 and attribute 4 from byte 256.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const auto stride = static_cast<GLsizei>(sizeof(Instance));
        for (GLuint a = 0; a < 5; ++a)
            glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset + a * 16));
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, count);
    }

    // Replaces the contents of the instance buffer. Allocating it anew, even at the same size,
    // lets the driver hand out fresh memory instead of waiting for earlier draws that still read
    // the old. Growth is at least double: with 8,000 bytes held, a need of 8,080 makes it 16,000.
    // Nothing is allocated for zero bytes.
    void UploadInstances(const void* data, size_t bytes)
    {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        if (bytes > instanceCapacity) {
            instanceCapacity = std::max(bytes, instanceCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
        } else if (bytes > 0) {
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
        }
        if (bytes > 0)
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    }

    // The main pass of `job` into `fbo`: the opaque things, the sky, then the
    // blended ones. A band (rows y0 to y1, counted from the bottom) draws
    // only there, with the copies whose bounds reach it, from its own
    // instance buffer; else the frame's instances are in the buffer already.
    void DrawPass(const FrameJob& job, GLuint fbo, int y0, int y1, bool band)
    {
        const std::vector<Call>* opaque = &job.opaque;
        const std::vector<Call>* blendedCalls = &job.blended;
        if (band) {
            // The slab of clip space between the band's rows.
            const glm::mat4& m = job.u.viewProj;
            // Rows of the view-projection matrix giving clip y and w. A point is in the band when
            // lo * w <= y <= hi * w, which gives the two planes below.
            const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
            const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
            // Rows become clip heights from -1 to 1: in a frame 720 high, rows 180 to 360 are -0.5
            // to 0.
            const float lo = 2.0f * static_cast<float>(y0) / static_cast<float>(job.height) - 1.0f;
            const float hi = 2.0f * static_cast<float>(y1) / static_cast<float>(job.height) - 1.0f;
            Plane slab[2];
            const glm::vec4 p[2] = {r1 - lo * r3, hi * r3 - r1};
            for (int i = 0; i < 2; ++i) {
                const float len = glm::length(glm::vec3(p[i]));
                slab[i] = {glm::vec3(p[i]) / len, p[i].w / len};
            }
            bandInstances.clear();
            // Copies the instances that touch the slab, keeping their order, so front-to-back and
            // back-to-front sorting still hold within the band. A copy that straddles an edge is
            // kept by both neighbours, and each scissor cuts it to its own rows. Calls left
            // without copies are dropped.
            auto keep = [&](const std::vector<Call>& in, std::vector<Call>& out) {
                out.clear();
                for (const Call& c : in) {
                    // Slots are counted in the band's own list, which holds opaque and blended
                    // copies one after the other; the new call must not keep its slot in the
                    // frame's list.
                    const size_t start = bandInstances.size();
                    for (size_t i = c.first; i < c.first + static_cast<size_t>(c.count); ++i) {
                        const Bounds& b = job.bounds[i];
                        const glm::vec3 centre(b);
                        if (glm::dot(slab[0].n, centre) + slab[0].d >= -b.w &&
                            glm::dot(slab[1].n, centre) + slab[1].d >= -b.w)
                            bandInstances.push_back(job.instances[i]);
                    }
                    if (bandInstances.size() > start)
                        out.push_back({c.key, start, static_cast<int>(bandInstances.size() - start)});
                }
            };
            keep(job.opaque, bandOpaque);
            keep(job.blended, bandBlended);
            // Uploaded after both lists are gathered, as they share one buffer and a second upload
            // would replace the first.
            UploadInstances(bandInstances.data(), bandInstances.size() * sizeof(Instance));
            opaque = &bandOpaque;
            blendedCalls = &bandBlended;
        }

        const FrameUniforms& u = job.u;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        // The viewport covers the whole frame even for a band, so a thing lands on the same pixels
        // whichever thread draws it, and the scissor alone limits the rows.
        glViewport(0, 0, job.width, job.height);
        glEnable(GL_DEPTH_TEST);
        // The pass sets all the state it relies on, since the shadow pass, an added pass of the
        // frame before or a new worker context may have left something else.
        glDepthFunc(GL_LESS);
        // The depth mask governs clearing too. The previous main pass ended with it off, and
        // without this line the old depths would stay.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW); // clockwise in the world stays clockwise through the view's mirror: see Mesh.h
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if (band) {
            // Limits the clear below as well as the drawing, so a band touches no other rows.
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, y0, job.width, y1 - y0);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glClearColor(u.skyHorizon.r, u.skyHorizon.g, u.skyHorizon.b, 1.0f);
        // Stencil too, though nothing uses it: depth alone would keep the stencil
        // bits that share its words, which a software rasteriser pays for.
        glStencilMask(0xFF);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // Unit 1 holds the shadow map and unit 0 the base texture, as GetProgram tells the
        // samplers. Unit 0 is left active for the texture changes that follow.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, job.shadowTexture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, whiteTexture);

        int current = -1;
        // Switches program only when the variant changes, then gives it all the frame's values.
        // Uniforms belong to a program, so a variant that last ran in an earlier frame still holds
        // that frame's camera and must be set again. Returns false for a variant that does not
        // build.
        auto useProgram = [&](int variant) -> bool {
            if (variant == current)
                return true;
            const Program* p = GetProgram(variant);
            if (!p)
                return false;
            current = variant;
            glUseProgram(p->id);
            glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, glm::value_ptr(u.viewProj));
            glUniformMatrix4fv(p->shadowMatrix, 1, GL_FALSE, glm::value_ptr(u.shadowMatrix));
            glUniform3f(p->cameraRight, u.cameraRight.x, u.cameraRight.y, u.cameraRight.z);
            glUniform3f(p->cameraUp, u.cameraUp.x, u.cameraUp.y, u.cameraUp.z);
            glUniform1f(p->shadowNormalOffset, u.shadowNormalOffset);
            glUniform3f(p->lightDir, u.lightDir.x, u.lightDir.y, u.lightDir.z);
            glUniform3f(p->lightColor, u.lightColor.x, u.lightColor.y, u.lightColor.z);
            glUniform3f(p->ambientSky, u.ambientSky.x, u.ambientSky.y, u.ambientSky.z);
            glUniform3f(p->ambientGround, u.ambientGround.x, u.ambientGround.y, u.ambientGround.z);
            glUniform3f(p->fogColor, u.fogColor.x, u.fogColor.y, u.fogColor.z);
            glUniform3f(p->fog, u.fog.x, u.fog.y, u.fog.z);
            glUniform4f(p->fogRay, u.fogRay[0], u.fogRay[1], u.fogRay[2], u.fogRay[3]);
            glUniform1f(p->shadowStrength, u.shadowStrength);
            glUniform2f(p->shadowTexel, u.shadowTexel, u.shadowTexel);
            return true;
        };
        GLuint boundTexture = whiteTexture;
        // Texture 0 means none and becomes the white one. Remembering what is bound avoids binding
        // it again for neighbouring calls.
        auto bindTexture = [&](GLuint t) {
            t = t ? t : whiteTexture;
            if (t != boundTexture) {
                glBindTexture(GL_TEXTURE_2D, t);
                boundTexture = t;
            }
        };

        for (const Call& c : *opaque) {
            // A variant that does not build loses its own calls, and the rest of the frame is
            // still drawn.
            if (!useProgram(c.key.variant))
                continue;
            bindTexture(c.key.texture);
            DrawCall(*c.key.mesh, c.first * sizeof(Instance), c.count, c.key.variant);
        }

        // The sky fills what nothing covered (depth still at the far plane).
        glDepthFunc(GL_LEQUAL);
        // Off from here to the end of the pass: neither the sky nor the blended things write
        // depth, so overlapping transparent surfaces do not hide one another, though opaque ones
        // still hide them.
        glDepthMask(GL_FALSE);
        glUseProgram(skyProgram);
        // The sky's program replaced the remembered one, so the first blended call has to bind its
        // own again, even if its variant was the last opaque one.
        current = -1;
        glUniformMatrix4fv(skyInvViewProj, 1, GL_FALSE, glm::value_ptr(u.invViewProj));
        glUniform3f(skyTop, u.skyTop.r, u.skyTop.g, u.skyTop.b);
        glUniform3f(skyHorizon, u.skyHorizon.r, u.skyHorizon.g, u.skyHorizon.b);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);

        // Blended, back to front.
        glDepthFunc(GL_LESS);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        for (const Call& c : *blendedCalls) {
            // Billboards are drawn from both sides, as a negative width or height mirrors the quad
            // and turns its winding.
            if (c.key.variant & BILLBOARD)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
            if (useProgram(c.key.variant)) {
                bindTexture(c.key.texture);
                DrawCall(*c.key.mesh, c.first * sizeof(Instance), c.count, c.key.variant);
            }
        }
        // Left on, it would also cut the clears and copies that come after the pass.
        glDisable(GL_SCISSOR_TEST);
    }

    void WarnOnce(const std::string& key, const std::string& message)
    {
        // Inserting succeeds only the first time a key is seen, so a missing mesh does not fill
        // the log with a line per frame.
        if (warned.insert(key).second)
            Log::Warning("{}", message);
    }

    const Program* GetProgram(int variant)
    {
        // A variant that failed before is found here with id 0 and gives null at once, so the
        // compiler runs and the error is logged once per variant.
        auto it = programs.find(variant);
        if (it != programs.end())
            return it->second.id ? &it->second : nullptr;
        std::string defines;
        const std::pair<int, const char*> names[] = {{LIT, "LIT"},         {TEXTURED, "TEXTURED"},
                                                     {FOG, "FOG"},         {SHADOWS, "SHADOWS"},
                                                     {BILLBOARD, "BILLBOARD"}, {PARTICLE, "PARTICLE"},
                                                     {DEPTH_ONLY, "DEPTH_ONLY"}, {FLAT, "FLAT"},
                                                     {SOFT_SHADOWS, "SOFT_SHADOWS"},
                                                     {FACE_DERIVATIVES, "FACE_DERIVATIVES"}};
        // Each set bit becomes one define, placed between the version header and the source, since
        // GLSL wants its version line ahead of everything else.
        for (auto [bit, name] : names)
            if (variant & bit)
                defines += std::string("#define ") + name + "\n";
        std::string error;
        Program p;
        p.id = LinkGlProgram(GlslHeader(api) + defines + VERTEX_SHADER, GlslHeader(api) + defines + FRAGMENT_SHADER, error);
        if (!p.id)
            Log::Error("Drawing: shader variant {} does not build: {}", variant, error);
        if (p.id) {
            auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
            p.viewProj = loc("uViewProj");
            p.shadowMatrix = loc("uShadowMatrix");
            p.cameraRight = loc("uCameraRight");
            p.cameraUp = loc("uCameraUp");
            p.shadowNormalOffset = loc("uShadowNormalOffset");
            p.lightDir = loc("uLightDir");
            p.lightColor = loc("uLightColor");
            p.ambientSky = loc("uAmbientSky");
            p.ambientGround = loc("uAmbientGround");
            p.fogColor = loc("uFogColor");
            p.fog = loc("uFog");
            p.fogRay = loc("uFogRay");
            p.shadowStrength = loc("uShadowStrength");
            p.shadowTexel = loc("uShadowTexel");
            p.shadowMap = loc("uShadowMap");
            p.baseMap = loc("uBaseMap");
            // A sampler's unit is kept by the program, so it is set once here and not per draw;
            // the program has to be in use for that. A variant without the sampler is skipped.
            glUseProgram(p.id);
            if (p.shadowMap >= 0)
                glUniform1i(p.shadowMap, 1);
            if (p.baseMap >= 0)
                glUniform1i(p.baseMap, 0);
        }
        // Stored even when the build failed, which is what the early return above looks for.
        auto& slot = programs[variant] = p;
        return slot.id ? &slot : nullptr;
    }

    // Puts corners and indices into buffers and records their layout in a vertex array. Filling
    // again reuses the same GL names, so a changed mesh leaves nothing behind to delete.
    static void Fill(Geometry& g, const std::vector<MeshVertex>& vertices, const std::vector<uint32_t>& indices)
    {
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
        }
        g.indexCount = static_cast<GLsizei>(indices.size());
        g.vertexCount = static_cast<GLsizei>(vertices.size());
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                     GL_STATIC_DRAW);
        // The index buffer's binding is part of the vertex array, so it has to be bound while that
        // array is.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        // The instance attributes advance once per copy instead of once per corner. Where they
        // read from is left to DrawCall, because it differs from call to call.
        for (GLuint a = 3; a <= 7; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        // Unbound so that a later index buffer binding does not end up in this vertex array.
        glBindVertexArray(0);
    }

    GpuMesh& Upload(const Mesh& mesh)
    {
        GpuMesh& g = meshes[&mesh];
        // Most calls end here: the mesh is uploaded in this context and has not changed since.
        if (g.full.vao && g.version == mesh.Version())
            return g;
        g.version = mesh.Version();
        Fill(g.full, mesh.Vertices(), mesh.Indices());
        // Corners are matched by exact coordinates. A cube given as four corners a side has 24
        // vertices but 8 places, so the shadow pass shades 8 corners for the same 36 indices.
        std::map<std::array<float, 3>, uint32_t> seen;
        std::vector<MeshVertex> corners;
        std::vector<uint32_t> indices;
        indices.reserve(mesh.Indices().size());
        for (uint32_t i : mesh.Indices()) {
            const Vec3 p = mesh.Vertices()[i].position;
            auto [it, added] = seen.try_emplace({p.x, p.y, p.z}, static_cast<uint32_t>(corners.size()));
            if (added)
                corners.push_back({p, {0, 1, 0}, {}});
            indices.push_back(it->second);
        }
        Fill(g.positions, corners, indices);
        if (mesh.Flat()) {
            FillFaces(g.faces, mesh);
            FillCorners(g.corners, mesh);
            // Derivatives are chosen when corners carrying face normals would be at least twice as
            // many as the bare positions. A square of two triangles needs 4 of each, and 4 is less
            // than 8, so it is lit per face in the vertex shader.
            g.derivatives = g.corners.vertexCount >= 2 * g.positions.vertexCount;
        }
        return g;
    }

    // Corners of equal position and texture place are shared; every
    // triangle is turned (keeping its winding) so that its last corner is one
    // no other triangle ends on, which then carries the face's normal.
    static void FillCorners(Geometry& g, const Mesh& mesh)
    {
        std::map<std::array<float, 5>, uint32_t> seen;
        std::vector<MeshVertex> corners;
        // True for a corner that already ends a triangle and so holds that face's normal.
        std::vector<bool> taken;
        std::vector<uint32_t> indices;
        indices.reserve(mesh.Indices().size());
        const auto& src = mesh.Vertices();
        const auto& idx = mesh.Indices();
        // Indices left over after the last whole triangle are ignored.
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            uint32_t c[3];
            for (int k = 0; k < 3; ++k) {
                const MeshVertex& v = src[idx[t + k]];
                auto [it, added] = seen.try_emplace({v.position.x, v.position.y, v.position.z, v.uv.x, v.uv.y},
                                                    static_cast<uint32_t>(corners.size()));
                if (added) {
                    corners.push_back(v);
                    taken.push_back(false);
                }
                c[k] = it->second;
            }
            // Any corner would do: in a flat mesh the three corners of a triangle are taken to
            // share the face's normal.
            const Vec3 normal = src[idx[t]].normal;
            int last = -1;
            // The present last corner is tried first, so the triangle keeps its order when that
            // one is free.
            for (int k : {2, 0, 1})
                if (!taken[c[k]]) {
                    last = k;
                    break;
                }
            // The copy is not entered among the shared corners, so no later triangle finds it and
            // its normal cannot be overwritten.
            if (last < 0) { // every corner ends another triangle: this one gets its own
                corners.push_back(src[idx[t + 2]]);
                taken.push_back(false);
                c[2] = static_cast<uint32_t>(corners.size() - 1);
                last = 2;
            }
            taken[c[last]] = true;
            // Other triangles may use this corner in their first two places, where its normal is
            // not seen: a flat output takes its value from the last corner, GL's default.
            corners[c[last]].normal = normal;
            // Turns the triangle so that the chosen corner comes last. With the first corner
            // chosen the order 0, 1, 2 becomes 1, 2, 0, which has the same winding, so culling is
            // unaffected.
            for (int k = 1; k <= 3; ++k)
                indices.push_back(c[(last + k) % 3]);
        }
        Fill(g, corners, indices);
    }

    // Corners of equal position and texture place are shared.
    static void FillFaces(Geometry& g, const Mesh& mesh)
    {
        std::map<std::array<float, 5>, uint32_t> seen;
        std::vector<MeshVertex> corners;
        std::vector<uint32_t> indices;
        indices.reserve(mesh.Indices().size());
        for (uint32_t i : mesh.Indices()) {
            const MeshVertex& v = mesh.Vertices()[i];
            auto [it, added] = seen.try_emplace({v.position.x, v.position.y, v.position.z, v.uv.x, v.uv.y},
                                                static_cast<uint32_t>(corners.size()));
            if (added)
                corners.push_back(v);
            indices.push_back(it->second);
        }
        Fill(g, corners, indices);
    }

    // Makes a texture with all its smaller levels and returns its name, which the caller's cache
    // keeps until Release. The image needs at least one pixel, with four bytes for each.
    GLuint MakeTexture(const PixelImage& img, bool repeat)
    {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Images are top row first; GL's first row is the bottom one, which
        // is what a texture coordinate of v = 0 reads. The smaller levels
        // are made here: the software renderer builds its mipmap blit
        // shader on first use, which costs a cold start far more.
        PixelImage level;
        level.width = img.width;
        level.height = img.height;
        level.rgba.resize(img.rgba.size());
        const size_t row = static_cast<size_t>(img.width) * 4;
        // Turns the rows upside down: in an image 4 high, row 0 of the texture comes from row 3 of
        // the image.
        for (int y = 0; y < img.height; ++y)
            std::memcpy(&level.rgba[y * row], &img.rgba[(img.height - 1 - y) * row], row);
        int levels = 0;
        for (;;) {
            glTexImage2D(GL_TEXTURE_2D, levels++, GL_RGBA8, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         level.rgba.data());
            // The chain runs down to a single texel; 256 by 64 gives 9 levels, from 256 down to 1
            // on the longer side.
            if (level.width == 1 && level.height == 1)
                break;
            level = HalfSize(level);
        }
        // Tells GL where the chain ends; a mipmapped texture with levels missing from its range
        // counts as incomplete and cannot be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Material textures repeat across a surface. Sprites clamp, so filtering at one edge does
        // not bring in colour from the opposite one.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        return t;
    }

    // 0 when the texture draws as plain white (none, or an unreadable image).
    GLuint TextureOf(const Texture* texture)
    {
        if (!texture)
            return 0;
        auto it = textures.find(texture);
        // Entries of 0 are returned too, so an image that failed is neither read nor warned about
        // again.
        if (it != textures.end())
            return it->second;
        GLuint id = 0;
        const auto* t2 = dynamic_cast<const Texture2D*>(texture);
        // Pixels held in memory come before the image path, but only if their size is exactly
        // width times height times four; otherwise the path is tried.
        if (t2 && t2->width > 0 && t2->height > 0 &&
            t2->rgba.size() == static_cast<size_t>(t2->width) * static_cast<size_t>(t2->height) * 4) {
            PixelImage img;
            img.width = t2->width;
            img.height = t2->height;
            img.rgba = t2->rgba;
            id = MakeTexture(img, true);
        } else if (t2 && !t2->image.empty()) {
            std::string why;
            const auto path = AssetPaths::Resolve(t2->image, why);
            PixelImage img;
            if (!path.empty() && ReadImage(path.string(), img, &why))
                id = MakeTexture(img, true);
            else
                Log::Warning(t2, "{}: {}; drawn white", t2->image, why);
        }
        // Reached on failure as well, which is what makes the 0 stick.
        textures[texture] = id;
        return id;
    }

    GLuint SpriteTexture(const std::string& name)
    {
        auto it = sprites.find(name);
        if (it != sprites.end())
            return it->second;
        GLuint id = 0;
        // The name is tried as a path first, then inside the sprites folder with and without an
        // extension: "coin" looks for coin, sprites/coin.png and sprites/coin. The first one that
        // can be read is used.
        for (const std::string& candidate : {name, "sprites/" + name + ".png", "sprites/" + name}) {
            std::string why;
            const auto path = AssetPaths::Resolve(candidate, why);
            PixelImage img;
            if (!path.empty() && std::filesystem::is_regular_file(path) && ReadImage(path.string(), img, &why)) {
                id = MakeTexture(img, false);
                break;
            }
        }
        if (!id)
            WarnOnce("sprite:" + name, "Sprite '" + name + "' has no image under sprites/; drawn as a plain quad");
        // A name without an image is remembered as 0, so the disk is not searched again in each
        // frame.
        sprites[name] = id;
        return id;
    }

    void EnsureShadowMap(int size)
    {
        // A changed size goes on to give the same texture new storage, whose contents are then
        // cleared.
        if (shadowFbo && shadowSize == size)
            return;
        if (!shadowFbo) {
            glGenFramebuffers(1, &shadowFbo);
            glGenTextures(1, &shadowTexture);
        }
        shadowSize = size;
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Makes a texture read compare instead of returning a depth, as the shader's shadow
        // sampler requires. With linear filtering the results of four texels are blended. A place
        // no further than the stored depth gives 1, which is lit.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        const GLenum none = GL_NONE;
        // The framebuffer has depth and no colour, so drawing and reading of colour are turned off
        // for it.
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        // All far: the outermost texels are never drawn after this.
        glDisable(GL_SCISSOR_TEST);
        // The clear has to cover the border too, so mask and scissor are reset first. DrawScene
        // later clears and draws from texel 1 to size - 1, and clamped lookups outside the map
        // therefore keep finding this far depth.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
};

namespace {

// A thread that draws bands of the main pass in its own context, which
// shares the frame's objects: a software renderer shades corners and sets up
// triangles on the thread that draws, so bands drawn side by side divide
// that work. It draws into a frame of its own, which the frame's thread
// copies its band from.
class BandWorker {
public:
    // Returns once the thread has made its context and shaders or has failed to. Until then the
    // calling thread stays off the frame's context, which the new one is created from, and
    // afterwards Ready and Error have their final values.
    BandWorker(GraphicsContext& frameContext, int width, int height)
    {
        thread = std::thread([this, &frameContext, width, height] { Run(frameContext, width, height); });
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return started; });
    }

    ~BandWorker()
    {
        {
            // The flag is set under the lock so that a thread about to sleep cannot miss it. The
            // thread must have ended before the members it uses are destroyed.
            std::lock_guard lock(mutex);
            quit = true;
        }
        changed.notify_all();
        thread.join();
    }

    bool Ready() const { return ready; }
    const std::string& Error() const { return error; }

    // Starts drawing rows y0 to y1 of `job`, which must stay as it is until Wait returns.
    void Start(const FrameJob& frame, int y0, int y1)
    {
        {
            std::lock_guard lock(mutex);
            // The job is kept by address, not copied, and its pointers lead into the frame's own
            // storage.
            job = &frame;
            rows[0] = y0;
            rows[1] = y1;
            busy = true;
        }
        changed.notify_all();
    }

    // Waits for the band to be drawn; then ColorBuffer holds it.
    void Wait()
    {
        std::unique_lock lock(mutex);
        // Returns at once when no band is being drawn.
        changed.wait(lock, [this] { return !busy; });
    }

    // A renderbuffer's name is valid in every context that shares objects, so the frame's thread
    // can attach it. To be read after Wait, since resizing may change it.
    unsigned ColorBuffer() const { return colorBuffer; }

private:
    void Run(GraphicsContext& frameContext, int width, int height)
    {
        // Created here because a GL context is current on one thread at a time and this thread is
        // the one that uses it. Without a context the loop below still runs, and the reason is
        // left in the error text.
        context = frameContext.CreateShared(width, height, error);
        if (context) {
            state = std::make_unique<SceneRenderer::State>(*context);
            ready = state->Init();
            if (!ready)
                error = "its shaders do not build";
            colorBuffer = context->ColorRenderbufferId();
        }
        {
            std::lock_guard lock(mutex);
            started = true;
        }
        changed.notify_all();
        for (;;) {
            std::unique_lock lock(mutex);
            // Sleeps until there is a band to draw or the worker is being destroyed; the second
            // wins if both are set.
            changed.wait(lock, [this] { return quit || busy; });
            if (quit)
                break;
            const FrameJob& frame = *job;
            // The rows are copied under the lock and the drawing happens outside it, so the lock
            // is held only briefly.
            const int y0 = rows[0], y1 = rows[1];
            lock.unlock();
            // A worker that never became ready still clears its busy flag below, so Wait cannot
            // hang.
            if (ready) {
                // Workers outlive a change of the frame's size and adapt when next used.
                if (context->Width() != frame.width || context->Height() != frame.height)
                    context->Resize(frame.width, frame.height);
                colorBuffer = context->ColorRenderbufferId();
                // The shadow map is drawn in the frame's context, and this waits until that work
                // is done before the band reads it.
                if (frame.ready)
                    glClientWaitSync(frame.ready, 0, GL_TIMEOUT_IGNORED);
                state->DrawPass(frame, context->FramebufferId(), y0, y1, true);
                // The band must be complete before busy is cleared, because the frame's thread
                // copies from this buffer as soon as Wait returns.
                glFinish();
            }
            lock.lock();
            busy = false;
            lock.unlock();
            changed.notify_all();
        }
        // The GL objects are deleted first, while the context still exists and is current on this
        // thread.
        if (state)
            state->Release();
        state.reset();
        context.reset();
    }

    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false, quit = false, busy = false;
    const FrameJob* job = nullptr;
    int rows[2] = {0, 0};
    // Set by the thread before `started`, and while busy.
    std::unique_ptr<GraphicsContext> context;
    // Declared after the context it refers to, and released before it at the end of the thread.
    std::unique_ptr<SceneRenderer::State> state;
    bool ready = false;
    std::string error;
    unsigned colorBuffer = 0;
};

} // namespace

SceneRenderer::SceneRenderer(GraphicsContext& context) : s(std::make_unique<State>(context))
{
    s->ready = s->Init();
}

SceneRenderer::~SceneRenderer()
{
    s->workers.clear(); // their contexts go first
    // Without its context the names are left alone; deleting them in another one could hit objects
    // that belong to that one.
    if (!s->context.MakeCurrent())
        return;
    s->Release();
}

bool SceneRenderer::Ready() const { return s->ready; }

// [SECTION] The frame

void SceneRenderer::DrawScene(World& world, const RenderSettings& settings, RenderStats& stats)
{
    State& st = *s;
    GraphicsContext& ctx = st.context;
    const int width = ctx.Width(), height = ctx.Height();
    // Asked for here, since the shadow pass binds its own framebuffer and the main pass has to
    // return to this one.
    const GLuint frameFbo = ctx.FramebufferId();

    // --- camera
    Camera* camera = Camera::Main();
    // The view of a world without a camera: just above the ground, ten units back, looking along
    // +Z.
    Vec3 camPos{0, 1, -10}, camRight = Vec3::Right(), camUp = Vec3::Up(), camFwd = Vec3::Forward();
    float fov = 60, nearClip = 0.3f, farClip = 1000;
    if (camera) {
        const Transform& t = camera->GetObject().GetTransform();
        const Quat q = t.Rotation();
        camPos = t.Position();
        camRight = q * Vec3::Right();
        camUp = q * Vec3::Up();
        camFwd = q * Vec3::Forward();
        fov = camera->fieldOfView;
        // The projection divides by the near distance and by the gap between near and far, so near
        // is kept above zero and far beyond near.
        nearClip = std::max(1e-4f, camera->nearClipPlane);
        farClip = std::max(nearClip * 1.001f, camera->farClipPlane);
    }
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const glm::mat4 view = ViewMatrix(camPos, camRight, camUp, camFwd);
    // The projection expects an eye looking down -Z, which the view matrix provides.
    const glm::mat4 proj = glm::perspective(glm::radians(fov), aspect, nearClip, farClip);
    const glm::mat4 viewProj = proj * view;
    Plane camPlanes[6];
    ExtractPlanes(viewProj, camPlanes);

    // --- light
    Vec3 lightFwd = settings.defaultLightDirection.Normalized();
    Color lightColor = settings.defaultLightColor;
    float lightIntensity = settings.defaultLightIntensity;
    bool shadows = settings.shadows;
    float shadowStrength = 0.75f;
    {
        st.Collect(world);
        // The first enabled light in the walk's order is the sun and the others are not used.
        // Shadows need both the frame's setting and the light's own.
        for (Light* l : st.lights) {
            if (!l->IsActiveAndEnabled())
                continue;
            lightFwd = l->GetObject().GetTransform().Forward();
            lightColor = l->color;
            lightIntensity = l->intensity;
            shadows = shadows && l->shadows;
            shadowStrength = Mathf::Clamp01(l->shadowStrength);
            break;
        }
    }
    // A rotation cannot be built from a forward and an up axis that nearly coincide, so a light
    // within about 8 degrees of vertical takes the world's forward axis as its up.
    const Quat lightRot = Quat::LookRotation(lightFwd, std::fabs(lightFwd.y) > 0.99f ? Vec3::Forward() : Vec3::Up());
    const Vec3 lightRight = lightRot * Vec3::Right(), lightUp = lightRot * Vec3::Up();
    // The sun has a direction but no place, so its view sits at the origin and the projection
    // below chooses the area.
    const glm::mat4 lightView = ViewMatrix(Vec3::Zero(), lightRight, lightUp, lightFwd);

    // The shadow map covers a sphere around the camera's view up to the
    // shadow distance; its centre is snapped to whole texels so edges do not
    // crawl as the camera moves.
    glm::mat4 lightViewProj(1.0f), shadowMatrix(1.0f);
    float texelWorld = 0;
    Plane lightPlanes[6];
    if (shadows) {
        const float dist = std::min(farClip, settings.shadowDistance);
        // Half the view's height and width at distance 1; multiplied by a distance they give the
        // slice's corners there.
        const float ty = std::tan(glm::radians(fov) * 0.5f), tx = ty * aspect;
        const float dn = nearClip, df = dist;
        Vec3 corners[8];
        int k = 0;
        for (float d : {dn, df})
            for (float sx : {-1.0f, 1.0f})
                for (float sy : {-1.0f, 1.0f})
                    corners[k++] = camPos + camFwd * d + camRight * (sx * tx * d) + camUp * (sy * ty * d);
        // The sphere through the slice: its centre on the view axis.
        const float farHalf2 = (tx * df) * (tx * df) + (ty * df) * (ty * df);
        // The point on the axis equally far from the near and far corners, taking the near face as
        // a point. With 60 degrees, 16:9 and depths 0.3 to 60 it comes to about 72.
        float zc = 0.5f * (df + dn) + 0.5f * farHalf2 / std::max(df - dn, 1e-3f);
        // Beyond the far face the sphere would grow for nothing, so the centre stops there: the 72
        // becomes 60.
        zc = std::min(zc, df);
        const Vec3 centre = camPos + camFwd * zc;
        float radius = 0;
        for (const Vec3& c : corners)
            radius = std::max(radius, Vec3::Distance(c, centre));
        // Rounded up to quarters so that tiny float differences while the camera turns do not
        // change the size of a texel. In the example 70.66 becomes 70.75, and a map of 1024 has
        // texels of about 0.138 units.
        radius = std::ceil(radius * 4.0f) / 4.0f;
        const int size = std::max(64, settings.shadowMapSize);
        texelWorld = 2.0f * radius / static_cast<float>(size);
        glm::vec4 cl = lightView * glm::vec4(G(centre), 1.0f);
        // Snapped in the light's own axes, where the map's texels lie along x and y.
        cl.x = std::floor(cl.x / texelWorld) * texelWorld;
        cl.y = std::floor(cl.y / texelWorld) * texelWorld;
        // The depth range in whole texels too, so a camera that moves less
        // than a texel leaves the map's frame as it was and the map is reused.
        cl.z = std::floor(cl.z / texelWorld) * texelWorld;
        const float casterMargin = 50.0f; // things between the sun and the view cast too
        // Eye space looks down -Z, so the greatest z is nearest the sun and gives the near plane,
        // moved out by the margin. The far plane goes one texel further to make up for the
        // rounding down of z.
        const glm::mat4 lightProj = glm::ortho(cl.x - radius, cl.x + radius, cl.y - radius, cl.y + radius,
                                               -(cl.z + radius + casterMargin), -(cl.z - radius - texelWorld));
        lightViewProj = lightProj * lightView;
        // Takes clip space from -1..1 to the 0..1 that texture places and stored depths use.
        const glm::mat4 bias = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
        shadowMatrix = bias * lightViewProj;
        ExtractPlanes(lightViewProj, lightPlanes);
    }

    // --- gather
    for (Batch& b : st.batches) {
        // Clearing keeps the memory, so a steady scene gathers without new allocations.
        b.instances.clear();
        b.depths.clear();
        b.bounds.clear();
    }
    for (Batch& b : st.shadowBatches) {
        b.instances.clear();
        b.depths.clear();
    }
    st.blended.clear();
    st.casters.clear();
    int culled = 0;
    // The same lower limit as for the light's frame above; the two must agree, or the casters'
    // squares would be measured in the wrong texels.
    const int mapSize = std::max(64, settings.shadowMapSize);

    const int fogBit = settings.fog ? FOG : 0;
    for (MeshRenderer* r : st.meshRenderers) {
        if (!r->IsActiveAndEnabled() || r->mesh.empty())
            continue;
        const Mesh* mesh = MeshLibrary::Find(r->mesh);
        if (!mesh) {
            st.WarnOnce("mesh:" + r->mesh, "MeshRenderer on '" + r->GetObject().Name() + "': no mesh named '" +
                                               r->mesh + "'; it draws nothing");
            continue;
        }
        const Transform& t = r->GetObject().GetTransform();
        const Vec3 pos = t.Position();
        const Quat rot = t.Rotation();
        const Vec3 scale = t.LossyScale();
        // A sphere under uneven scale is enclosed by using the largest axis; the sign is dropped
        // because a negative scale mirrors but does not shrink. A scale of (1, -3, 2) triples the
        // radius.
        const float maxScale = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
        const Vec3 centre = pos + rot * Vec3::Scale(mesh->BoundsCenter(), scale);
        const float radius = mesh->BoundsRadius() * maxScale;
        const bool inView = SphereVisible(camPlanes, G(centre), radius);
        // Tested on its own: something outside the view can still throw a shadow into it. It then
        // counts as culled and yet goes into the shadow map.
        const bool casts = shadows && SphereVisible(lightPlanes, G(centre), radius);
        if (!inView)
            ++culled;
        if (!inView && !casts)
            continue;

        const Material* mat = r->GetSharedMaterial(0);
        if (!mat)
            mat = mesh->DefaultMaterial();
        const MaterialPropertyBlock* block = r->PropertyBlock(0);
        Instance inst;
        FillRows(inst, pos, rot, scale);
        // Materials and textures are looked up only for what the camera sees, so an object that
        // merely casts a shadow does not cause an image to be loaded.
        if (inView) {
            Color base = Color::White(), emission = Color::Clear();
            const Texture* tex = nullptr;
            bool transparent = false;
            int variant = LIT;
            if (mat) {
                if (mat->HasColor(BASE_COLOR))
                    base = mat->GetColor(BASE_COLOR);
                if (mat->HasColor(EMISSION_COLOR))
                    emission = mat->GetColor(EMISSION_COLOR);
                tex = mat->GetTexture(BASE_MAP);
                const std::string& shader = mat->Shader();
                if (shader == "Unlit" || shader == "UnlitTransparent")
                    variant = 0;
                transparent = shader == "Transparent" || shader == "UnlitTransparent" || mat->GetFloat(SURFACE) == 1.0f;
            }
            // Applied after the material, value by value: a block that holds just a colour leaves
            // the material's emission and texture in place.
            if (block) {
                if (block->HasColor(BASE_COLOR))
                    base = block->GetColor(BASE_COLOR);
                if (block->HasColor(EMISSION_COLOR))
                    emission = block->GetColor(EMISSION_COLOR);
                if (block->HasTexture(BASE_MAP))
                    tex = block->GetTexture(BASE_MAP);
            }
            FillColor(inst.color, base);
            FillColor(inst.emission, emission);
            const GLuint texId = st.TextureOf(tex);
            if (texId)
                variant |= TEXTURED;
            // Flat shading exists only in the lit shaders. Which kind it is depends on the corner
            // counts, so the mesh is uploaded here, ahead of being drawn.
            if (mesh->Flat() && (variant & LIT))
                variant |= FLAT | (st.Upload(*mesh).derivatives ? FACE_DERIVATIVES : 0);
            variant |= fogBit;
            if ((variant & LIT) && shadows)
                variant |= SHADOWS | (settings.softShadows ? SOFT_SHADOWS : 0);
            // Measured along the view axis to the centre of the bounds, not to the nearest point,
            // so large things that overlap in depth are ordered by their middles.
            const float depth = Vec3::Dot(centre - camPos, camFwd);
            const BatchKey key{mesh, mat, texId, variant};
            const Bounds bounds(G(centre), radius);
            if (transparent) {
                st.blended.push_back({key, inst, depth, bounds});
            } else {
                // A known key leads to its batch from an earlier object or frame; a new one is
                // given the index of the batch added right after.
                auto [it, added] = st.batchIndex.try_emplace(key, st.batches.size());
                if (added)
                    st.batches.push_back({key, {}, {}, {}, 0, 0});
                Batch& b = st.batches[it->second];
                b.instances.push_back(inst);
                b.depths.push_back(depth);
                b.bounds.push_back(bounds);
            }
            if (transparent)
                continue; // blended things cast no shadow
        }
        if (casts) {
            Caster& c = st.casters.emplace_back();
            c.mesh = mesh;
            c.version = mesh->Version();
            c.instance = inst;
            c.depth = Vec3::Dot(centre, lightFwd);
            // The light's projection is orthographic, so w is 1 and no division is needed.
            const glm::vec4 p = lightViewProj * glm::vec4(G(centre), 1.0f);
            const float cx = (p.x * 0.5f + 0.5f) * static_cast<float>(mapSize);
            const float cy = (p.y * 0.5f + 0.5f) * static_cast<float>(mapSize);
            // The bounding radius in texels: at 0.138 units a texel, a radius of 1 is about 7.2
            // texels each way.
            const float half = radius / texelWorld;
            c.rect[0] = cx - half;
            c.rect[1] = cy - half;
            c.rect[2] = cx + half;
            c.rect[3] = cy + half;
        }
    }

    // Sprites and particles: camera-facing quads, blended.
    const Mesh* quad = MeshLibrary::Find("Quad");
    for (SpriteRenderer* sr : st.spriteRenderers) {
        if (!sr->IsActiveAndEnabled() || sr->sprite.empty())
            continue;
        const Transform& t = sr->GetObject().GetTransform();
        const Vec3 pos = t.Position();
        const Vec3 scale = t.LossyScale();
        // Flat sprites lie in the scene as a mesh does, so they are lit and take shadows, unlike
        // the billboards further down.
        if (sr->flat) {
            // A floor marking: the plane mesh in the object's x-z plane, blended over the ground.
            const Mesh* plane = MeshLibrary::Find("Plane");
            // Half the diagonal of a square of side 1 is about 0.707, so 0.71 times the larger
            // scale encloses such a square after scaling.
            const float radius = 0.71f * std::max(std::fabs(scale.x), std::fabs(scale.z));
            if (!plane || !SphereVisible(camPlanes, G(pos), radius)) {
                ++culled;
                continue;
            }
            // Zeroed because no emission is filled in below, and the shader adds whatever is
            // there.
            Instance inst{};
            FillRows(inst, pos, t.Rotation(), scale);
            FillColor(inst.color, sr->color);
            const GLuint tex = st.SpriteTexture(sr->sprite);
            int variant = LIT | fogBit | (tex ? TEXTURED : 0);
            if (shadows)
                variant |= SHADOWS | (settings.softShadows ? SOFT_SHADOWS : 0);
            st.blended.push_back({{plane, nullptr, tex, variant}, inst, Vec3::Dot(pos - camPos, camFwd), Bounds(G(pos), radius)});
            continue;
        }
        const float radius = std::max(std::fabs(scale.x), std::fabs(scale.y));
        if (!SphereVisible(camPlanes, G(pos), radius)) {
            ++culled;
            continue;
        }
        Instance inst{};
        // The billboard layout of the rows, not a matrix: centre, width, height and rotation,
        // which the vertex shader builds the quad from using the camera's axes.
        inst.rows[0] = pos.x;
        inst.rows[1] = pos.y;
        inst.rows[2] = pos.z;
        inst.rows[3] = scale.x;
        inst.rows[4] = scale.y;
        inst.rows[5] = 0;
        FillColor(inst.color, sr->color);
        const GLuint tex = st.SpriteTexture(sr->sprite);
        const int variant = BILLBOARD | fogBit | (tex ? TEXTURED : 0);
        st.blended.push_back({{quad, nullptr, tex, variant}, inst, Vec3::Dot(pos - camPos, camFwd), Bounds(G(pos), radius)});
    }
    for (ParticleSystem* ps : st.particleSystems) {
        if (!ps->IsActiveAndEnabled())
            continue;
        for (const Particle& p : ps->Particles()) {
            // Particles are tested and counted one at a time, so one system can add many to the
            // culled figure.
            if (!SphereVisible(camPlanes, G(p.position), p.size)) {
                ++culled;
                continue;
            }
            Instance inst{};
            inst.rows[0] = p.position.x;
            inst.rows[1] = p.position.y;
            inst.rows[2] = p.position.z;
            inst.rows[3] = p.size;
            inst.rows[4] = p.size;
            inst.rows[5] = p.rotation.z;
            FillColor(inst.color, p.color);
            // No texture is used: the shader makes the round shape itself, full up to 0.6 of the
            // way to the rim and fading to nothing at it.
            st.blended.push_back({{quad, nullptr, 0, BILLBOARD | PARTICLE | fogBit}, inst,
                                  Vec3::Dot(p.position - camPos, camFwd), Bounds(G(p.position), p.size)});
        }
    }

    // --- order: opaque batches front to back, each batch's copies too;
    // blended things back to front.
    size_t total = 0;
    // Sorts a batch by depth and appends its copies to the frame's upload list, noting where they
    // start. Indices are sorted rather than the 80-byte instances. Nearest first lets the depth
    // test reject hidden fragments before they are shaded. The batch stores an offset, not a
    // pointer, because the list may move as later batches make it grow.
    auto sortBatch = [&](Batch& b) {
        const size_t n = b.instances.size();
        st.order.resize(n);
        for (size_t i = 0; i < n; ++i)
            st.order[i] = static_cast<uint32_t>(i);
        std::sort(st.order.begin(), st.order.end(), [&](uint32_t x, uint32_t y) { return b.depths[x] < b.depths[y]; });
        b.nearest = n ? b.depths[st.order[0]] : 0;
        b.offset = total;
        const size_t bytes = n * sizeof(Instance);
        if (st.upload.size() < total + bytes)
            st.upload.resize(std::max(total + bytes, st.upload.size() * 2));
        auto* out = reinterpret_cast<Instance*>(st.upload.data() + total);
        for (size_t i = 0; i < n; ++i)
            out[i] = b.instances[st.order[i]];
        const size_t first = total / sizeof(Instance);
        if (st.uploadBounds.size() < first + n)
            st.uploadBounds.resize(first + n);
        // Shadow batches carry no bounds and leave their slots unset. The slots still exist, so
        // one index serves both instances and bounds for the blended things that follow.
        if (b.bounds.size() == n)
            for (size_t i = 0; i < n; ++i)
                st.uploadBounds[first + i] = b.bounds[st.order[i]];
        total += bytes;
    };
    for (Batch& b : st.batches)
        sortBatch(b);

    // --- what of the shadow map is drawn again: nothing while its frame and
    // its casters are as last drawn; where casters changed when that is a
    // small part of it (their old and new squares); else all of it.
    enum class ShadowDraw { None, Part, All } shadowDraw = ShadowDraw::None;
    int dirty[4] = {1, 1, mapSize - 1, mapSize - 1}; // x0 y0 x1 y1 in texels
    if (shadows) {
        // Casters are compared place by place in the order they were gathered, so a different
        // count already rules out reuse.
        const bool sameFrame = st.shadowFbo && st.shadowSize == mapSize && st.drawnLightViewProj == lightViewProj &&
                               st.drawnCasters.size() == st.casters.size();
        if (!sameFrame) {
            shadowDraw = ShadowDraw::All;
        } else {
            // Starts inside out, so if no caster changed the left edge stays beyond the right one
            // and nothing is redrawn.
            float box[4] = {1e30f, 1e30f, -1e30f, -1e30f};
            auto grow = [&box](const float r[4]) {
                box[0] = std::min(box[0], r[0]);
                box[1] = std::min(box[1], r[1]);
                box[2] = std::max(box[2], r[2]);
                box[3] = std::max(box[3], r[3]);
            };
            for (size_t i = 0; i < st.casters.size(); ++i)
                if (!st.casters[i].SameShadow(st.drawnCasters[i])) {
                    // The old square has to be redrawn to remove the shadow from where it was, and
                    // the new one to put it where it is now.
                    grow(st.drawnCasters[i].rect);
                    grow(st.casters[i].rect);
                }
            if (box[0] <= box[2]) {
                // Whole texels, with a margin.
                dirty[0] = std::max(1, static_cast<int>(std::floor(box[0])) - 2);
                dirty[1] = std::max(1, static_cast<int>(std::floor(box[1])) - 2);
                dirty[2] = std::min(mapSize - 1, static_cast<int>(std::ceil(box[2])) + 2);
                dirty[3] = std::min(mapSize - 1, static_cast<int>(std::ceil(box[3])) + 2);
                const long area = static_cast<long>(dirty[2] - dirty[0]) * (dirty[3] - dirty[1]);
                // Past half the map a full draw is chosen. In a map of 1024, a square of 700 a
                // side is redrawn as a part and one of 800 brings a full draw. A box clamped to
                // nothing lay outside the map and needs no drawing.
                if (dirty[0] < dirty[2] && dirty[1] < dirty[3])
                    shadowDraw = area * 2 > static_cast<long>(mapSize) * mapSize ? ShadowDraw::All : ShadowDraw::Part;
            }
        }
        if (shadowDraw == ShadowDraw::All) { // all but the outermost texels, which stay far
            dirty[0] = dirty[1] = 1;
            dirty[2] = dirty[3] = mapSize - 1;
        }
        // The casters that touch the part drawn, by mesh, nearest the sun first.
        if (shadowDraw != ShadowDraw::None)
            for (const Caster& c : st.casters) {
                // Casters that did not move are included when they touch the part, because the
                // clear wipes their depths there too.
                if (shadowDraw == ShadowDraw::Part && (c.rect[2] < static_cast<float>(dirty[0]) ||
                                                        c.rect[0] > static_cast<float>(dirty[2]) ||
                                                        c.rect[3] < static_cast<float>(dirty[1]) ||
                                                        c.rect[1] > static_cast<float>(dirty[3])))
                    continue;
                auto [it, added] = st.shadowIndex.try_emplace(c.mesh, st.shadowBatches.size());
                if (added)
                    st.shadowBatches.push_back({{c.mesh, nullptr, 0, DEPTH_ONLY}, {}, {}, {}, 0, 0});
                Batch& b = st.shadowBatches[it->second];
                b.instances.push_back(c.instance);
                b.depths.push_back(c.depth);
            }
        // This frame's casters become the ones to compare with next time. The old list is kept for
        // its memory and emptied at the next gathering.
        st.drawnCasters.swap(st.casters);
        st.drawnLightViewProj = lightViewProj;
    } else {
        // With shadows off the record is dropped, so turning them on again draws the whole map.
        st.drawnCasters.clear();
        st.drawnLightViewProj = glm::mat4(0.0f);
    }
    for (Batch& b : st.shadowBatches)
        sortBatch(b);
    std::vector<Batch*> opaque;
    opaque.reserve(st.batches.size());
    for (Batch& b : st.batches)
        if (!b.instances.empty())
            opaque.push_back(&b);
    // Whole batches go nearest first, judged by their closest copy; copies of different batches
    // can still interleave in depth, which the depth test sorts out.
    std::sort(opaque.begin(), opaque.end(), [](const Batch* a, const Batch* b) { return a->nearest < b->nearest; });
    // Stable, so things at equal depth keep the order they were gathered in and do not change
    // places from frame to frame.
    std::stable_sort(st.blended.begin(), st.blended.end(),
                     [](const Blended& a, const Blended& b) { return a.depth > b.depth; });
    // A multiple of the instance size, as the list holds nothing else; dividing by that size below
    // gives whole slots.
    const size_t blendedOffset = total;
    {
        const size_t bytes = st.blended.size() * sizeof(Instance);
        if (st.upload.size() < total + bytes)
            st.upload.resize(total + bytes);
        auto* out = reinterpret_cast<Instance*>(st.upload.data() + total);
        const size_t first = total / sizeof(Instance);
        if (st.uploadBounds.size() < first + st.blended.size())
            st.uploadBounds.resize(first + st.blended.size());
        for (size_t i = 0; i < st.blended.size(); ++i) {
            out[i] = st.blended[i].instance;
            st.uploadBounds[first + i] = st.blended[i].bounds;
        }
        total += bytes;
    }

    // One upload serves the shadow pass and an undivided main pass, which find their copies by
    // offset.
    st.UploadInstances(st.upload.data(), total);

    // --- shadow pass
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW); // clockwise in the world stays clockwise through the view's mirror: see Mesh.h
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Reuse means shadows are on and the map was still right; with shadows off it stays false.
    stats.shadowMapReused = shadows && shadowDraw == ShadowDraw::None;
    stats.shadowMapPart = shadowDraw == ShadowDraw::Part;
    if (shadowDraw != ShadowDraw::None) {
        // Comes before the framebuffer and scissor are set, because making or resizing the map
        // changes both.
        st.EnsureShadowMap(mapSize);
        glBindFramebuffer(GL_FRAMEBUFFER, st.shadowFbo);
        glViewport(0, 0, mapSize, mapSize);
        glEnable(GL_SCISSOR_TEST);
        // Keeps the clear and the drawing inside the dirty part, leaving the other texels and the
        // outermost ones as they were.
        glScissor(dirty[0], dirty[1], dirty[2] - dirty[0], dirty[3] - dirty[1]);
        glClear(GL_DEPTH_BUFFER_BIT);
        // Back faces into the map, pushed a little further: lit faces do not shadow themselves.
        glCullFace(GL_FRONT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        // If the variant cannot be built the cleared part stays at the far depth and reads as lit.
        if (const Program* p = st.GetProgram(DEPTH_ONLY)) {
            glUseProgram(p->id);
            glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
            for (Batch& b : st.shadowBatches)
                if (!b.instances.empty()) {
                    const int count = static_cast<int>(b.instances.size());
                    st.DrawCall(*b.key.mesh, b.offset, count, DEPTH_ONLY);
                    ++stats.drawCalls;
                    ++stats.shadowDrawCalls;
                    stats.triangles += b.key.mesh->TriangleCount() * count;
                    stats.shadowTriangles += b.key.mesh->TriangleCount() * count;
                }
        }
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glCullFace(GL_BACK);
    }

    // --- main pass: what it draws, and its figures.
    FrameJob& job = st.job;
    job.width = width;
    job.height = height;
    job.shadowTexture = shadows ? st.shadowTexture : 0;
    // Taken after the last growth of these lists; an earlier pointer could lead to memory they
    // have moved out of.
    job.instances = reinterpret_cast<const Instance*>(st.upload.data());
    job.bounds = st.uploadBounds.data();
    job.opaque.clear();
    job.blended.clear();
    for (const Batch* b : opaque)
        job.opaque.push_back({b->key, b->offset / sizeof(Instance), static_cast<int>(b->instances.size())});
    // Only neighbours are merged, which keeps the back-to-front order: keys A, A, B, A become
    // three calls of 2, 1 and 1 copies.
    for (size_t i = 0; i < st.blended.size();) { // neighbours with one key go in one call
        size_t k = i + 1;
        while (k < st.blended.size() && st.blended[k].key == st.blended[i].key)
            ++k;
        job.blended.push_back({st.blended[i].key, blendedOffset / sizeof(Instance) + i, static_cast<int>(k - i)});
        i = k;
    }
    // Leaves out shadow triangles, because the shadow pass is not divided among the threads.
    int bandWork = 0; // triangles of the copies drawn
    for (const std::vector<Call>* calls : {&job.opaque, &job.blended})
        for (const Call& c : *calls) {
            ++stats.drawCalls;
            stats.triangles += c.key.mesh->TriangleCount() * c.count;
            stats.instances += c.count;
            bandWork += c.key.mesh->TriangleCount() * c.count;
        }
    ++stats.drawCalls; // the sky
    ++stats.triangles;

    FrameUniforms& u = job.u;
    // Kept above zero for the division below, for settings where the fog ends at or before its
    // start. With the default 40 to 160, a place 100 units away is halfway and is covered by 0.5 *
    // 0.85 = 0.425.
    const float fogRange = std::max(1e-3f, settings.fogEnd - settings.fogStart);
    const float fogTy = std::tan(glm::radians(fov) * 0.5f), fogTx = fogTy * aspect;
    const float ai = settings.ambientIntensity;
    u.viewProj = viewProj;
    u.shadowMatrix = shadowMatrix;
    // Used by the sky to turn places on the screen back into directions.
    u.invViewProj = glm::inverse(viewProj);
    u.cameraRight = camRight;
    u.cameraUp = camUp;
    // Points towards the sun, as the shaders' dot product with a normal expects.
    u.lightDir = -lightFwd;
    // Lookups start one and a half texels off the surface, which keeps it from shadowing itself
    // through the map's coarse steps. It follows the texel size, so a finer map needs less.
    u.shadowNormalOffset = texelWorld * 1.5f;
    u.lightColor = {lightColor.r * lightIntensity, lightColor.g * lightIntensity, lightColor.b * lightIntensity};
    u.ambientSky = {settings.ambientSky.r * ai, settings.ambientSky.g * ai, settings.ambientSky.b * ai};
    u.ambientGround = {settings.ambientGround.r * ai, settings.ambientGround.g * ai, settings.ambientGround.b * ai};
    u.fogColor = {settings.fogColor.r, settings.fogColor.g, settings.fogColor.b};
    u.fog = {settings.fogStart, 1.0f / fogRange, settings.fogMax};
    // Maps pixels to the view ray at depth 1: in a frame 1280 wide, x = 640 gives 0 and x = 1280
    // gives the right edge's slope. The shader multiplies the ray's length by the depth for the
    // true distance, so fog does not thin out towards the corners.
    u.fogRay[0] = 2.0f * fogTx / static_cast<float>(width);
    u.fogRay[1] = 2.0f * fogTy / static_cast<float>(height);
    u.fogRay[2] = -fogTx;
    u.fogRay[3] = -fogTy;
    u.shadowStrength = shadowStrength;
    u.shadowTexel = 1.0f / static_cast<float>(mapSize);
    u.skyTop = settings.skyTop;
    u.skyHorizon = settings.skyHorizon;

    // --- bands: on a software renderer, a large frame of many triangles is
    // split into bands of rows drawn side by side by threads of their own.
    int bands = 1;
    // Bands are put together by copying colour renderbuffers pixel for pixel, so the frame has to
    // have one and be single-sample. Frames under 64 rows are drawn whole.
    if (st.software && !st.bandsUnavailable && ctx.Samples() <= 1 && ctx.ColorRenderbufferId() != 0 &&
        height >= 64) {
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        // Without a setting, four bands from 8 cores up and otherwise one. A setting above zero is
        // followed whatever the amount of work.
        const int wanted = settings.drawThreads > 0 ? settings.drawThreads : (cores >= 8 ? 4 : 1);
        // Bands average at least 16 rows and number at most 16: a height of 100 allows 6, a height
        // of 1080 allows all 16.
        if (settings.drawThreads > 0 || bandWork >= 20000)
            bands = std::clamp(wanted, 1, std::min(16, height / 16));
    }
    // This thread draws one band itself, so one worker fewer is needed. Workers are added when
    // wanted and kept for later frames; a frame with fewer bands leaves the extra ones asleep.
    while (static_cast<int>(st.workers.size()) < bands - 1) {
        auto worker = std::make_unique<BandWorker>(ctx, width, height);
        ctx.MakeCurrent(); // (the frame's context stays this thread's)
        if (!worker->Ready()) {
            Log::Warning("Drawing: no thread of its own can draw a band of the frame ({}); drawing it in one",
                         worker->Error());
            // Workers already made are ended as well, and this frame goes on in one piece.
            st.bandsUnavailable = true;
            st.workers.clear();
            bands = 1;
            break;
        }
        st.workers.push_back(std::move(worker));
    }
    stats.bands = bands;

    if (bands == 1) {
        st.DrawPass(job, frameFbo, 0, height, false);
    } else {
        // Rows shared out by the triangles whose centres fall in them, so
        // each band has about as much to set up; every row also counts a
        // little, for its pixels.
        st.rowWeights.assign(static_cast<size_t>(height), static_cast<float>(bandWork) / (4.0f * static_cast<float>(height)));
        // A copy's triangles all count for the row its centre falls in, a rough estimate that
        // affects only how evenly the work is split, not what is drawn.
        for (const std::vector<Call>* calls : {&job.opaque, &job.blended})
            for (const Call& c : *calls) {
                const float tris = static_cast<float>(c.key.mesh->TriangleCount());
                for (size_t i = c.first; i < c.first + static_cast<size_t>(c.count); ++i) {
                    const glm::vec4 p = viewProj * glm::vec4(glm::vec3(job.bounds[i]), 1.0f);
                    // A centre beside or behind the eye has no row on the screen, so it is not
                    // counted; the copy is still drawn by the bands its bounds reach.
                    if (p.w <= 1e-6f)
                        continue;
                    const float row = (p.y / p.w * 0.5f + 0.5f) * static_cast<float>(height);
                    // Centres above or below the screen count for the nearest edge row, whose band
                    // is likely to draw them.
                    st.rowWeights[static_cast<size_t>(std::clamp(static_cast<int>(row), 0, height - 1))] += tris;
                }
            }
        float all = 0;
        for (float w : st.rowWeights)
            all += w;
        std::vector<int> edges{0};
        float sum = 0;
        // Walks up the rows and closes a band when the running sum reaches its share. With equal
        // weights over 80 rows and 4 bands the edges fall at 20, 40, 60 and 80. One row closes one
        // band at most, so a very heavy row leaves the next bands thin instead of empty.
        for (int y = 0; y < height && static_cast<int>(edges.size()) < bands; ++y) {
            sum += st.rowWeights[static_cast<size_t>(y)];
            if (sum >= all * static_cast<float>(edges.size()) / static_cast<float>(bands) && y + 1 > edges.back())
                edges.push_back(y + 1);
        }
        // Fills in edges the walk did not reach. They may end up equal to the height, which makes
        // a band without rows.
        while (static_cast<int>(edges.size()) < bands)
            edges.push_back(std::min(height, edges.back() + 1));
        edges.push_back(height);

        // The other threads draw once the shadow map is.
        job.ready = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        // The fence has to be sent off to be reached; unflushed, the workers could wait for it
        // without end.
        glFlush();
        for (int k = 1; k < bands; ++k)
            st.workers[static_cast<size_t>(k - 1)]->Start(job, edges[static_cast<size_t>(k)], edges[static_cast<size_t>(k + 1)]);
        // The lowest band is drawn straight into the frame while the workers draw the others.
        st.DrawPass(job, frameFbo, edges[0], edges[1], true);
        if (!st.compositeFbo)
            glGenFramebuffers(1, &st.compositeFbo);
        // The scissor would also cut what is copied into the frame.
        glDisable(GL_SCISSOR_TEST);
        for (int k = 1; k < bands; ++k) {
            BandWorker& w = *st.workers[static_cast<size_t>(k - 1)];
            // Waited for even when the band has no rows, since the job and its fence must outlast
            // every worker that was started.
            w.Wait();
            const int y0 = edges[static_cast<size_t>(k)], y1 = edges[static_cast<size_t>(k + 1)];
            if (y1 <= y0)
                continue;
            // Framebuffers belong to one context but renderbuffers are shared, so the worker's
            // colour buffer is attached to a framebuffer of this context to be read.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, st.compositeFbo);
            glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, w.ColorBuffer());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameFbo);
            // Source and target are the same rows, so pixels are copied one to one. Depth stays
            // behind in the workers' buffers, and the passes added after start with the depth test
            // off.
            glBlitFramebuffer(0, y0, width, y1, 0, y0, width, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glDeleteSync(job.ready);
        job.ready = nullptr;
        glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
    }

    stats.culled = culled;

    // The state the added passes start from.
    glBindVertexArray(0);
    glUseProgram(0);
    // The main pass left depth writing off; a pass that turns the depth test on, or clears depth,
    // needs it back.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

} // namespace engine

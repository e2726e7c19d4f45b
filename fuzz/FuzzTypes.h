#pragma once
// Classes the fuzz targets read content into: between them, a field of every
// kind the field decoder knows, references included, and the kinds of class a
// file may name wrongly (a base class, an abstract one).

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"

enum class FuzzMode : int32_t { Off = 0, On = 1, Big = 1000 };

template <>
struct engine::EnumInfo<FuzzMode> {
    static constexpr EnumEntry entries[] = {{"Off", 0}, {"On", 1}, {"Big", 1000}};
};

struct FuzzInner {
    ENGINE_STRUCT(FuzzInner)
public:
    int count = 0;
    float scale = 1;
    std::vector<std::string> names;
};

class FuzzAsset;
class FuzzPart;

// The plain value kinds, shared by the component, the asset and the saved object.
#define FUZZ_VALUE_FIELDS                                                                          \
    int count = 0;                                                                                 \
    float weight = 0;                                                                              \
    double precise = 0;                                                                            \
    bool flag = false;                                                                             \
    std::string label;                                                                             \
    engine::Vec2 flat;                                                                             \
    engine::Vec3 spot;                                                                             \
    engine::Vec4 quad;                                                                             \
    engine::Quat turn;                                                                             \
    engine::Color tint;                                                                            \
    FuzzMode mode = FuzzMode::Off;                                                                 \
    std::vector<int> counts;                                                                       \
    std::vector<engine::Vec3> spots;                                                               \
    FuzzInner inner;                                                                               \
    std::vector<FuzzInner> inners;

class FuzzPart : public engine::Component {
    ENGINE_OBJECT(FuzzPart)
public:
    FUZZ_VALUE_FIELDS
    std::string guid;
    engine::Ref<engine::SceneObject> target;
    engine::Ref<FuzzPart> peer;
    std::vector<engine::Ref<engine::Component>> peers;
    engine::TemplateOf<FuzzPart> spawn;
    FuzzAsset* asset = nullptr;
};

class FuzzAbstractPart : public engine::Component {
    ENGINE_OBJECT(FuzzAbstractPart)
public:
    virtual void Must() = 0;
};

class FuzzAsset : public engine::DataAsset {
    ENGINE_OBJECT(FuzzAsset)
public:
    FUZZ_VALUE_FIELDS
    FuzzAsset* next = nullptr;
    engine::TemplateOf<FuzzPart> spawn;
};

struct FuzzValues {
    FUZZ_VALUE_FIELDS
};

// Every value field saved, as a savable component declares them.
class FuzzSaved : public engine::Component, public FuzzValues {
    ENGINE_OBJECT(FuzzSaved)
};

// Registers the classes above and points the content folder at an empty
// folder of its own (so templates and assets named by inputs are not found,
// and nothing outside is read). Returns that folder.
const std::filesystem::path& SetUpFuzzContent();

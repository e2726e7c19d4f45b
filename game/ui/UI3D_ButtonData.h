#pragma once
// Every setting of a raised 3D button, authored as one record.

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace engine {
class Component;
class Image;
class RectTransform;
class Shadow;
} // namespace engine
class SoundAsset;

struct UI3D_ButtonData {
    ENGINE_STRUCT(UI3D_ButtonData)
    bool ignoreDown = false;   // never sinks, and plays no press sound
    float buttonDepth = 10.0f; // raise height in UI units
    float pixelPerUnit = 2.0f; // carried; nothing reads it
    engine::Color baseColor = engine::Color::White(); // the body's fill
    std::string buttonImage;   // carried; nothing reads it
    const SoundAsset* pointerDownSound = nullptr;
    const SoundAsset* pointerUpSound = nullptr;
    engine::Ref<engine::RectTransform> contentRect; // carried; nothing reads it
    engine::Ref<engine::Image> bodyImage;   // the slab that moves
    engine::Ref<engine::Image> centerImage; // its inner face
    engine::Ref<engine::Shadow> imageShadow; // the drop shadow under the body
    std::vector<engine::Ref<engine::Component>> activeDependents; // off while the button is down
    std::vector<engine::Ref<engine::Image>> generalImages;        // carried; nothing reads it
};

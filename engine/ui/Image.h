#pragma once
// A UI image: a sprite (see UiSprites for names) drawn in a colour, whole
// (Simple), as a nine-slice panel whose corners keep their size (Sliced), or
// filled from the left up to `fillAmount` (Filled).

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/SpriteInfo.h"

namespace engine {

enum class ImageType : int { Simple, Sliced, Filled };

class Image : public Graphic {
    ENGINE_OBJECT(Image)
public:
    void Populate(UiMesh& mesh, const Rect& rect, const Affine2& toScreen, const GraphicPass& pass) override;
    // The sprite is looked up (its file read) when the image is read in,
    // shown or not, so its first showing looks nothing up.
    void OnAfterDeserialize() override;
    // A template's image reads its sprite file when the template is loaded.
    void OnPreload() override;

    std::string sprite; // name of the sprite shown; empty shows a plain rectangle
    ImageType type = ImageType::Simple;
    // Sliced: the border in sprite pixels (left, bottom, right, top); zero
    // takes the sprite's own border.
    Vec4 border;
    // Sliced: canvas units per sprite pixel of the border.
    float borderScale = 1.0f;
    float fillAmount = 1.0f; // Filled: 0..1 of the width, from the left

private:
    void LookUpSprite();
    // The sprite looked up for `spriteLooked`, so a steady frame looks nothing up.
    std::string spriteLooked;
    SpriteInfo spriteInfo;
    bool spriteKnown = false;
};

} // namespace engine

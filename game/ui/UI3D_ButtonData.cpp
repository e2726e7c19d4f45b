/*
 * Describes the settings record to the engine's type system, each field under its C++ name; the
 * defaults come from the struct's own initialisers.
 */
#include "game/ui/UI3D_ButtonData.h"

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "game/audio/SoundAsset.h"

ENGINE_DEFINE_TYPE(UI3D_ButtonData, void)
{
    t.Field<&UI3D_ButtonData::ignoreDown>("ignoreDown");
    // UI3D_Button reads this both directly and through its copy, currentDepth. Raising it from 10
    // to 14 without calling Validate would leave the sunk pose at 4 instead of 0.
    t.Field<&UI3D_ButtonData::buttonDepth>("buttonDepth");
    t.Field<&UI3D_ButtonData::pixelPerUnit>("pixelPerUnit");
    t.Field<&UI3D_ButtonData::baseColor>("baseColor");
    t.Field<&UI3D_ButtonData::buttonImage>("buttonImage");
    t.Field<&UI3D_ButtonData::pointerDownSound>("pointerDownSound");
    t.Field<&UI3D_ButtonData::pointerUpSound>("pointerUpSound");
    t.Field<&UI3D_ButtonData::contentRect>("contentRect");
    t.Field<&UI3D_ButtonData::bodyImage>("bodyImage");
    t.Field<&UI3D_ButtonData::centerImage>("centerImage");
    t.Field<&UI3D_ButtonData::imageShadow>("imageShadow");
    t.Field<&UI3D_ButtonData::activeDependents>("activeDependents");
    t.Field<&UI3D_ButtonData::generalImages>("generalImages");
}

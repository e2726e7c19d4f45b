#include "engine/ui/Image.h"

namespace engine {

ENGINE_DEFINE_TYPE(Image, Component)
{
    t.Field<&Image::color>("color");
    t.Field<&Image::sprite>("sprite");
}

} // namespace engine

#include "engine/ui/TextLabel.h"

namespace engine {

ENGINE_DEFINE_TYPE(TextLabel, Component)
{
    t.Field<&TextLabel::text>("text");
    t.Field<&TextLabel::color>("color");
    t.Field<&TextLabel::fontSize>("fontSize");
}

} // namespace engine

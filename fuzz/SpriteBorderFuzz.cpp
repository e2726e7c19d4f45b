// The border file beside a UI sprite image: for an image of any size, any
// text is a border that fits inside it or an error, without a conversion
// out of range on the way (the build checks float casts).

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/ui/UiSprites.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    // The first bytes are the image's size (1 to 65536 pixels a side).
    const int width = 1 + (data[0] | data[1] << 8);
    const int height = 1 + (data[2] | data[3] << 8);
    const std::string_view text(reinterpret_cast<const char*>(data) + 4, size - 4);
    engine::Vec4 border{-1, -1, -1, -1};
    std::string error;
    if (!engine::UiSprites::ParseBorder(text, width, height, border, error)) {
        if (error.empty() || border != engine::Vec4{-1, -1, -1, -1})
            std::abort(); // a refusal says why and leaves the border alone
        return 0;
    }
    const float v[4] = {border.x, border.y, border.z, border.w};
    for (float f : v)
        if (!std::isfinite(f) || f < 0)
            std::abort();
    // Within a float's rounding of the image's size.
    if (v[0] + v[2] > static_cast<float>(width) * 1.0001f || v[1] + v[3] > static_cast<float>(height) * 1.0001f)
        std::abort();
    return 0;
}

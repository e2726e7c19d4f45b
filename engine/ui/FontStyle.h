/*
 * The font styles; Font uses their values as face array indices.
 */
#pragma once

#include <cstdint>

namespace engine {

enum class FontStyle : uint8_t { Regular = 0, Bold = 1 };

} // namespace engine

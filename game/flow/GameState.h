/*
 * Names the states and outcomes of a game and gives the engine's type information the same names
 * and numbers; the two lists are kept by hand and must change together.
 */
#pragma once

#include <cstdint>

#include "engine/core/TypeInfo.h"

enum class GameState : int32_t { Intro = 0, InGame = 1, GameOver = 2, Pause = 3 };
enum class GameOutcome : int32_t { Victory = 0, Defeat = 1, Undefined = 2 };

template <>
struct engine::EnumInfo<GameState> {
    static constexpr engine::EnumEntry entries[] = {
        {"Intro", 0}, {"InGame", 1}, {"GameOver", 2}, {"Pause", 3}};
};
template <>
struct engine::EnumInfo<GameOutcome> {
    static constexpr engine::EnumEntry entries[] = {{"Victory", 0}, {"Defeat", 1}, {"Undefined", 2}};
};

#pragma once
// A component told, at the end of the frame in which a load ran, that loading
// is over. `noSaveGame` is true when no save game was stored.

#include "engine/core/TypeInfo.h"

class IOnAfterLoad {
public:
    virtual ~IOnAfterLoad() = default;
    virtual void OnAfterLoad(bool noSaveGame) = 0;
    static const engine::TypeInfo& StaticType();
};

#pragma once
// A data asset: one JSON file under the resource folder, one object of a
// reflected class. Assets live for the whole run once loaded.

#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class DataAsset : public Object {
    ENGINE_OBJECT(DataAsset)
public:
    // Relative to the resource folder, without the extension: "Configurations/SaveGameConfig".
    const std::string& Path() const { return path; }

    // After the authored values have been read in.
    virtual void OnValidate() {}

protected:
    DataAsset() = default;

private:
    friend class Resources;
    std::string path;
};

} // namespace engine

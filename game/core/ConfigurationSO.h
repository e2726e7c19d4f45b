#pragma once
// Base of configuration data assets, found by class in "Configurations/".

#include "engine/core/DataAsset.h"

class ConfigurationSO : public engine::DataAsset {
    ENGINE_OBJECT(ConfigurationSO)
};

// A save document restored into a component with a saved field of every
// kind. A refused document changes nothing; an accepted one applies what it
// can and reports each field it cannot.

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "FuzzTypes.h"
#include "engine/core/Clock.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/World.h"
#include "game/persistence/SaveDocument.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpFuzzContent();
    static SteppedClock clock;
    static World world(clock);
    static FuzzSaved* saved = world.CreateObject("Saved")->AddComponent<FuzzSaved>();

    const auto snapshot = [] {
        nlohmann::json all = nlohmann::json::object();
        for (const FieldInfo* f : FuzzSaved::StaticType().AllFields())
            all[f->name] = WriteValue(f->type, f->address(static_cast<Object*>(saved)));
        return all.dump();
    };
    const std::string before = snapshot();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::vector<SaveFieldFailure> failures;
    const bool ok = RestoreSaveDocument(text, {{"fuzz", saved}, {"", saved}}, error, failures);
    if (!ok && (error.empty() || snapshot() != before))
        std::abort(); // a refused document says why and applies nothing
    for (const SaveFieldFailure& f : failures)
        if (f.field.empty() || f.why.empty())
            std::abort();
    // Back to the defaults for the next input.
    static_cast<FuzzValues&>(*saved) = FuzzValues{};
    return 0;
}

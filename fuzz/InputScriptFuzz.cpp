// The input script reader: any text is a script or an error with a place.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    InputScript script;
    InputScriptError error;
    if (!ParseInputScript(text, script, error)) {
        if (error.what.empty() || !script.events.empty() || !script.targets.empty() || error.line < 0 || error.column < 0)
            std::abort();
        (void)error.Message("input.txt");
        return 0;
    }
    int64_t frame = 0;
    for (const InputEvent& e : script.events) {
        if (e.frame < frame)
            std::abort(); // events come in the order they happen
        frame = e.frame;
        (void)script.Target(e).Describe(); // every event names a target of the script
    }
    return 0;
}

// A data asset file read through the resource loader, which runs the field
// decoder over every value kind. What loads must write back out and read in
// again unchanged in kind: a value the decoder accepts is one it can keep.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "FuzzTypes.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/JsonText.h"
#include "engine/core/Resources.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::filesystem::path& folder = SetUpFuzzContent();
    {
        // A new file each time: rewriting one in place makes some file systems flush it.
        const auto file = folder / "resources" / "Input.json";
        std::error_code ec;
        std::filesystem::remove(file, ec);
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Resources::UnloadAll();
    AssetLoad load = Resources::Load("Input");
    if (!load) {
        if (load.error.rfind("resources/Input.json: ", 0) != 0)
            std::abort(); // a refusal names the file
        return 0;
    }
    if (auto* asset = dynamic_cast<FuzzAsset*>(load.asset)) {
        nlohmann::json fields = nlohmann::json::object();
        for (const FieldInfo* f : FuzzAsset::StaticType().AllFields())
            if (f->Is(FIELD_AUTHORED) && f->type.kind != ValueKind::Template && f->type.kind != ValueKind::Asset)
                fields[f->name] = WriteValue(f->type, f->address(static_cast<Object*>(asset)));
        nlohmann::json reread;
        std::string why;
        if (!ParseJson(DumpJson(fields), reread, why))
            std::abort(); // what is written is JSON
        FuzzAsset copy;
        FieldError error;
        if (!ReadFields(reread, copy, FieldReadContext{}, "", error))
            std::abort(); // and reads back
    }
    Resources::UnloadAll();
    return 0;
}

// The model reader: any bytes, as a .glb or a .gltf file, are a model or an
// error that names the file.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/Model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader takes a file; a binary container starts with its magic.
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("miner-model-fuzz-" + std::to_string(::getpid()));
    static const bool made = std::filesystem::create_directories(folder) || true;
    (void)made;
    const bool binary = size >= 4 && std::string_view(reinterpret_cast<const char*>(data), 4) == "glTF";
    const std::string name = binary ? "fuzz.glb" : "fuzz.gltf";
    const std::filesystem::path file = folder / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::string error;
    auto model = engine::Model::Read(file.string(), "models/" + name, error);
    if (!model) {
        if (error.find("models/" + name) != 0)
            std::abort(); // every refusal names the file first
        return 0;
    }
    const auto& nodes = model->Nodes();
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].parent >= static_cast<int>(i))
            std::abort(); // a parent comes before its children
    (void)model->TemplateText("Root");
    return 0;
}

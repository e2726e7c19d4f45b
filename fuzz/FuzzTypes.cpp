/*
 * Describes the fuzz classes to the engine's type system and sets up the content folder their
 * inputs are read in. Each type definition ties field names to members, and the set-up function
 * puts the component and asset classes into one module for the registry. The set-up has to come
 * before any input is read, so the targets that use these classes call it first on every input;
 * only the first call does the work.
 */
#include "FuzzTypes.h"

#include <cstdlib>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/AssetPaths.h"
#include "engine/scene/SceneTemplate.h"

using namespace engine;

// Has no base class, hence void, and is not in the module's list below: it is reached through the
// inner and inners fields of the other classes.
ENGINE_DEFINE_TYPE(FuzzInner, void)
{
    t.Field<&FuzzInner::count>("count");
    t.Field<&FuzzInner::scale>("scale");
    t.Field<&FuzzInner::names>("names");
}

// Expects a type description named t in scope and the members of FUZZ_VALUE_FIELDS in C. A value
// field added there also needs a line here and one in FuzzSaved, or the member exists without
// being described.
#define FUZZ_DESCRIBE_VALUES(C)                                                                    \
    t.Field<&C::count>("count");                                                                   \
    t.Field<&C::weight>("weight");                                                                 \
    t.Field<&C::precise>("precise");                                                               \
    t.Field<&C::flag>("flag");                                                                     \
    t.Field<&C::label>("label");                                                                   \
    t.Field<&C::flat>("flat");                                                                     \
    t.Field<&C::spot>("spot");                                                                     \
    t.Field<&C::quad>("quad");                                                                     \
    t.Field<&C::turn>("turn");                                                                     \
    t.Field<&C::tint>("tint");                                                                     \
    t.Field<&C::mode>("mode");                                                                     \
    t.Field<&C::counts>("counts");                                                                 \
    t.Field<&C::spots>("spots");                                                                   \
    t.Field<&C::inner>("inner");                                                                   \
    t.Field<&C::inners>("inners");

ENGINE_DEFINE_TYPE(FuzzPart, Component)
{
    FUZZ_DESCRIBE_VALUES(FuzzPart)
    t.Field<&FuzzPart::guid>("guid");
    t.Field<&FuzzPart::target>("target");
    t.Field<&FuzzPart::peer>("peer");
    t.Field<&FuzzPart::peers>("peers");
    t.Field<&FuzzPart::spawn>("spawn");
    t.Field<&FuzzPart::asset>("asset");
}

ENGINE_DEFINE_TYPE(FuzzAbstractPart, Component) {}

// DataAssetFuzz leaves next and spawn out when it writes a loaded asset back, since it skips asset
// and template kinds.
ENGINE_DEFINE_TYPE(FuzzAsset, DataAsset)
{
    FUZZ_DESCRIBE_VALUES(FuzzAsset)
    t.Field<&FuzzAsset::next>("next");
    t.Field<&FuzzAsset::spawn>("spawn");
}

#define FUZZ_SAVED(name) t.Field<&FuzzSaved::name>(#name).Saved();
// The members come from the FuzzValues base, which lets SaveDocumentFuzz reset them all with one
// assignment after an input.
ENGINE_DEFINE_TYPE(FuzzSaved, Component)
{
    FUZZ_SAVED(count)
    FUZZ_SAVED(weight)
    FUZZ_SAVED(precise)
    FUZZ_SAVED(flag)
    FUZZ_SAVED(label)
    FUZZ_SAVED(flat)
    FUZZ_SAVED(spot)
    FUZZ_SAVED(quad)
    FUZZ_SAVED(turn)
    FUZZ_SAVED(tint)
    FUZZ_SAVED(mode)
    FUZZ_SAVED(counts)
    FUZZ_SAVED(spots)
    FUZZ_SAVED(inner)
    FUZZ_SAVED(inners)
}

const std::filesystem::path& SetUpFuzzContent()
{
    static const std::filesystem::path folder = [] {
        // Inputs make errors by the million; none of them is worth printing.
        Log::SetConsoleEnabled(false);
        // In memory where the machine has it: the data asset target writes a file an input.
        std::error_code ec;
        // With the error code, a missing /dev/shm gives false instead of an exception, and the
        // temporary folder is used.
        const auto base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                         : std::filesystem::temp_directory_path();
        // The process id keeps fuzzers running side by side apart: process 4321 works in
        // miner-fuzz-4321.
        const auto dir = base / ("miner-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "resources");
        TypeModule module;
        module.name = "Fuzz";
        module.types = {&FuzzPart::StaticType(), &FuzzAbstractPart::StaticType(), &FuzzAsset::StaticType(),
                        &FuzzSaved::StaticType(), &Component::StaticType(), &DataAsset::StaticType()};
        TypeRegistry::Get().AddModule(std::move(module));
        AssetPaths::UseContentFolder(dir);
        SceneTemplate::InstallResolver();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(SetUpFuzzContent(), ec);
        });
        return dir;
    }();
    return folder;
}

#include "game/persistence/SaveHandler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Clock.h"
#include "engine/core/JsonText.h"
#include "engine/core/World.h"
#include "game/core/ConfigHandler.h"
#include "game/core/Korvo/DependencyBehaviour.h"
#include "game/core/ObjectExtensions.h"
#include "game/core/TypeExtensions.h"
#include "game/persistence/IOnAfterLoad.h"
#include "game/persistence/IOnBeforeSave.h"
#include "game/persistence/ISavable.h"
#include "game/persistence/InternalAppData.h"
#include "game/persistence/SaveDocument.h"
#include "game/persistence/SaveFieldAttribute.h"
#include "game/persistence/SaveFieldConverter.h"
#include "game/persistence/SaveGameConfig.h"

using namespace engine;
using nlohmann::json;

namespace {

TypeInfo MakeInterface(const char* name)
{
    TypeInfo t;
    t.name = name;
    t.fullName = name;
    t.isInterface = true;
    t.isAbstract = true;
    return t;
}

// The interval in whole milliseconds, as seconds. An interval too large for
// the clock waits as long as the clock can tell.
double IntervalSeconds(float interval)
{
    const double ms = std::trunc(static_cast<double>(interval) * 1000.0);
    if (!(ms > 0))
        return 0.0;
    return std::min(ms, 1e15) / 1000.0;
}

// Parse errors can quote much of the text; the log gets the start of it.
std::string FirstPart(const std::string& description)
{
    constexpr size_t LIMIT = 200;
    std::string s = description.substr(0, description.find('\n'));
    return s.size() > LIMIT ? s.substr(0, LIMIT) + "..." : s;
}

} // namespace

const TypeInfo& ISavable::StaticType()
{
    static const TypeInfo info = MakeInterface("ISavable");
    return info;
}

const TypeInfo& IOnBeforeSave::StaticType()
{
    static const TypeInfo info = MakeInterface("IOnBeforeSave");
    return info;
}

const TypeInfo& IOnAfterLoad::StaticType()
{
    static const TypeInfo info = MakeInterface("IOnAfterLoad");
    return info;
}

ENGINE_DEFINE_TYPE(SaveHandler, PersistentBehaviour<SaveHandler>)
{
    t.Priority(-1);
}

// ---------------------------------------------------------------- queries

SaveGameConfig* SaveHandler::Config() { return ConfigHandler::FetchConfig<SaveGameConfig>(); }

std::vector<ISavable*> SaveHandler::GetSaveables()
{
    std::vector<ISavable*> out;
    if (World* world = World::TryCurrent())
        world->FindComponents<ISavable>(out, true);
    return out;
}

std::vector<Korvo::DependencyBehaviour*> SaveHandler::GetSavablesAsDependencies()
{
    std::vector<Korvo::DependencyBehaviour*> out;
    for (ISavable* s : GetSaveables())
        if (auto* d = dynamic_cast<Korvo::DependencyBehaviour*>(s))
            out.push_back(d);
    return out;
}

bool SaveHandler::AutoSaveRunning() const
{
    return autoSaveRoutine != 0 && GetObject().GetWorld().Routines().IsRunning(autoSaveRoutine);
}

SaveHandler::Settings SaveHandler::CurrentSettings()
{
    // Fetching again would only repeat the configuration error on every save.
    if (missingConfigReported)
        return Settings{};
    if (const SaveGameConfig* config = Config())
        return {config->autoSaveInterval, config->logAutoSave};
    // Saving needs none of the configuration's values: without it the pause,
    // quit and periodic saves still run, on the defaults.
    missingConfigReported = true;
    ObjectExtensions::LogWarning(std::string("SaveHandler: there is no SaveGameConfig in ") +
                                     ConfigHandler::RESOURCE_FOLDER + ", so the game is saved with the default settings",
                                 this);
    return Settings{};
}

// ---------------------------------------------------------------- saving

void SaveHandler::Save() { StartSaving(); }

// The document's text is written straight into one kept string, member by
// member, in the layout of nlohmann's two-space dump: the same bytes as
// building the document and dumping it, without a document to build.
struct SaveHandler::Writer {
    std::string text;
    nlohmann::detail::serializer<json> values{
        std::make_shared<nlohmann::detail::output_string_adapter<char, std::string>>(text), ' ',
        json::error_handler_t::replace};

    // A name as a JSON string. Names that need no escaping (GUIDs and field
    // names are such) are copied; any other goes through the serializer.
    void Name(const std::string& name)
    {
        const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u >= 0x20 && u < 0x7f && c != '"' && c != '\\';
        });
        if (plain) {
            text += '"';
            text += name;
            text += '"';
        } else {
            values.dump(json(name), false, false, 0);
        }
        text += ": ";
    }
};

SaveHandler::SaveHandler() : writer(std::make_unique<Writer>()) {}
SaveHandler::~SaveHandler() = default;

void SaveHandler::CollectSavables()
{
    found.clear();
    savables.clear();
    if (World* world = World::TryCurrent())
        world->FindComponents<ISavable>(found, true);
    for (ISavable* s : found)
        if (auto* d = dynamic_cast<Korvo::DependencyBehaviour*>(s))
            savables.push_back(d);
}

void SaveHandler::StartSaving()
{
    CollectSavables();
    for (Korvo::DependencyBehaviour* c : savables)
        if (auto* before = dynamic_cast<IOnBeforeSave*>(c))
            before->OnBeforeSave();

    // Components in the order they were found and fields in declaration
    // order: a person comparing two saves can. A text field holding bytes
    // that are not UTF-8 would make the writer throw in the middle of a
    // frame; such bytes are written as U+FFFD.
    std::string& text = writer->text;
    text.clear();
    written.clear();
    for (const Korvo::DependencyBehaviour* c : savables) {
        const std::string& guid = c->GUID();
        if (std::any_of(written.begin(), written.end(), [&](const std::string* g) { return *g == guid; }))
            continue; // the first component with a GUID wins
        text += written.empty() ? "{\n  " : ",\n  ";
        written.push_back(&guid);
        writer->Name(guid);
        bool first = true;
        TypeExtensions::ForEachCollectedField(c->Type(), SaveFieldAttribute, [&](const FieldInfo& f) {
            text += first ? "{\n    " : ",\n    ";
            first = false;
            writer->Name(f.name);
            writer->values.dump(SaveFieldConverter::Write(f, *c), true, false, 2, 4);
        });
        text += first ? "{}" : "\n  }";
    }
    text += written.empty() ? "{}" : "\n}";
    InternalAppData::SetSaveGame(text);
}

void SaveHandler::ClearSaveGame() { InternalAppData::SetSaveGame(""); }

// ---------------------------------------------------------------- loading

void SaveHandler::Load()
{
    if (!ApplySavedVariables())
        return;
    StartRoutine(NotifyAtEndOfFrame());
}

bool SaveHandler::ApplySavedVariables()
{
    const std::string text = InternalAppData::SaveGame();
    if (text.empty())
        return true;
    std::vector<SaveRestoreTarget> targets;
    for (Korvo::DependencyBehaviour* c : GetSavablesAsDependencies())
        targets.push_back({c->GUID(), c});

    std::string error;
    std::vector<SaveFieldFailure> failures;
    if (!RestoreSaveDocument(text, targets, error, failures)) {
        ObjectExtensions::LogError("Could not load the save game: " + FirstPart(error), this);
        return false;
    }
    for (const SaveFieldFailure& f : failures)
        ObjectExtensions::Log(fmt::format("Failed to load saved field: {0}\n{1}", f.field, f.why), f.object);
    return true;
}

Routine SaveHandler::NotifyAtEndOfFrame()
{
    co_await WaitEndOfFrame{};
    StartLoading();
}

void SaveHandler::StartLoading()
{
    const bool noSaveGamePresent = InternalAppData::SaveGame().empty();
    std::vector<IOnAfterLoad*> listeners;
    if (World* world = World::TryCurrent())
        world->FindComponents<IOnAfterLoad>(listeners, true);
    for (IOnAfterLoad* l : listeners)
        l->OnAfterLoad(noSaveGamePresent);
}

// ---------------------------------------------------------------- auto-save

// At boot, before the first scene: the store is open by then.
void SaveHandler::OnInstanceCreated(SaveHandler* createdInstance)
{
    PersistentBehaviour<SaveHandler>::OnInstanceCreated(createdInstance);
    InternalAppData::ExpectWrites();
}

void SaveHandler::OnFirstFrame() { StartAutoSave(); }

void SaveHandler::StartAutoSave()
{
    _autosaveCancelToken = std::make_shared<CancellationSource>();
    autoSaveRoutine = StartRoutine(AutoSave(_autosaveCancelToken->Token()));
}

Routine SaveHandler::AutoSave(CancellationToken token)
{
    // The wait reads the world's real-time clock, never its scaled or frame
    // time, and ends as soon as the token is cancelled; the log and the save
    // then run on the main thread in the frame's routine step.
    const Clock& clock = GetObject().GetWorld().GetClock();
    while (!token.IsCancellationRequested()) {
        const double until = clock.Now() + IntervalSeconds(CurrentSettings().autoSaveInterval);
        // Checked once a frame in the routine step. Not `co_await WaitUntil{...}`:
        // g++ 12 frees that temporary's condition twice when a routine
        // suspended on it is destroyed (the handler's end of life).
        do
            co_await NextFrame{};
        while (!token.IsCancellationRequested() && clock.Now() < until);
        if (token.IsCancellationRequested())
            co_return;
        if (CurrentSettings().logAutoSave)
            ObjectExtensions::Log(AUTO_SAVE_MESSAGE, this);
        StartSaving();
    }
}

void SaveHandler::CancelAutoSave()
{
    if (_autosaveCancelToken)
        _autosaveCancelToken->Cancel();
}

// ---------------------------------------------------------------- application

void SaveHandler::OnApplicationPause(bool paused)
{
    if (!paused)
        return; // the periodic saves are not started again
    Save();
    CancelAutoSave();
}

void SaveHandler::OnApplicationQuit()
{
    Save();
    CancelAutoSave();
}

void SaveHandler::OnDestroy()
{
    if (Instance() == this)
        CancelAutoSave();
    PersistentBehaviour<SaveHandler>::OnDestroy();
}

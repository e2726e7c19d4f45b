#pragma once
// The save system: collects the saved fields of the savable components of the
// loaded scenes into one JSON document stored under the preference key
// "SaveGame", writes it back into them on Load(), and tells interested
// components when loading is over.
//
// It saves every `autoSaveInterval` seconds of real time (independent of the
// frame rate and the time scale), when the application goes to the background
// and when it quits. The first pause or the quit ends the periodic saves for
// the rest of the run; later pauses and the quit still save.
//
// Document: { "<GUID>": { "<field>": <value>, ... }, ... }, two-space indented,
// one member a line; the empty object when nothing takes part.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "game/core/PersistentBehaviour.h"
#include "game/util/CancellationSource.h"

class ISavable;
class SaveGameConfig;
namespace Korvo {
class DependencyBehaviour;
}

class SaveHandler : public PersistentBehaviour<SaveHandler> {
    ENGINE_OBJECT(SaveHandler)
public:
    static constexpr const char* AUTO_SAVE_MESSAGE = "AutoSaving..";
    static constexpr const char* FIELD_LOAD_FAILED = "Failed to load saved field: {0}\n{1}";

    // Collects and stores the document. Needs no configuration.
    void Save();
    // Applies the stored document, then at the end of the frame calls
    // OnAfterLoad on every IOnAfterLoad component. A stored text that is not
    // an object of objects applies nothing, notifies no one and is left as
    // it was; the error is logged.
    void Load();
    // Stores the empty text: no save game.
    static void ClearSaveGame();

    // Fetched on every read.
    static SaveGameConfig* Config();
    // Every ISavable component of the world's objects, inactive ones included.
    static std::vector<ISavable*> GetSaveables();
    // Those of them that derive from Korvo::DependencyBehaviour, in the same order.
    static std::vector<Korvo::DependencyBehaviour*> GetSavablesAsDependencies();

    // Whether the periodic saves are still running.
    bool AutoSaveRunning() const;

    SaveHandler();
    ~SaveHandler() override;

    void OnInstanceCreated(SaveHandler* createdInstance) override;
    void OnFirstFrame() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    void StartAutoSave();
    engine::Routine AutoSave(CancellationToken token);
    void StartSaving();
    // False when the stored text could not be read as a document.
    bool ApplySavedVariables();
    void StartLoading();
    engine::Routine NotifyAtEndOfFrame();
    void CancelAutoSave();
    // The savable dependencies into `savables` (cleared first), kept between
    // saves so that a save after the first allocates nothing for them.
    void CollectSavables();
    // The values the periodic saves run on: the configuration's, or without
    // one the defaults of a new SaveGameConfig (said once in the log).
    struct Settings {
        float autoSaveInterval = 10.0f;
        bool logAutoSave = false;
    };
    Settings CurrentSettings();

    // The cancellation source of the running auto-save loop; none before the
    // first frame.
    static inline std::shared_ptr<CancellationSource> _autosaveCancelToken;
    engine::RoutineId autoSaveRoutine = 0;
    bool missingConfigReported = false;
    // The buffers a save writes into, kept from one save to the next.
    struct Writer;
    std::unique_ptr<Writer> writer;
    std::vector<ISavable*> found;
    std::vector<Korvo::DependencyBehaviour*> savables;
    std::vector<const std::string*> written; // the GUIDs in the document
};

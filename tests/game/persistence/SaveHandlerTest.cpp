/*
 * Drives the save system end to end: a chest carrying a GUID is put in a world, the handler writes
 * its saved fields as JSON text into InternalAppData, and loading applies that text back. Tests
 * look at the stored text, the fields, the hook counters on the test components and the captured
 * log. Anything that waits for a frame, such as load notifications and periodic saves, needs
 * Step(), with the test clock moved by hand. Configuration comes from a temporary resource folder
 * that is filled before the handler is first asked for. The last tests check how configuration
 * values are clamped and what the shipped asset holds.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "support/SharedPreferenceFolder.h"
#include "support/WorldFixture.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Resources.h"
#include "game/core/ConfigHandler.h"
#include "game/core/Korvo/DependencyBehaviour.h"
#include "game/core/PersistentBehaviourSetup.h"
#include "game/persistence/IOnAfterLoad.h"
#include "game/persistence/IOnBeforeSave.h"
#include "game/persistence/ISavable.h"
#include "game/persistence/InternalAppData.h"
#include "game/persistence/SaveGameConfig.h"
#include "game/persistence/SaveHandler.h"

using engine::LogLevel;
namespace fs = std::filesystem;

namespace {

// Saved as its number, so Open appears as 1 in the document. The conversion cases also store a
// number too large for the 32-bit underlying type and expect it to be refused.
enum class Lid : int32_t { Closed = 0, Open = 1 };

// A savable component made for these tests: a field of each kind the save
// document carries, one field that is not saved, and both notifications.
class Chest : public Korvo::DependencyBehaviour, public ISavable, public IOnBeforeSave, public IOnAfterLoad {
    ENGINE_OBJECT(Chest)
public:
    int coins = 0;
    float weight = 0;
    std::string label;
    bool locked = false;
    std::vector<int> gems;
    engine::Vec3 spot;
    Lid lid = Lid::Closed;
    int notSaved = 0;

    // Added to `coins` just before each save, to show the hook runs first.
    int bonusOnSave = 0;
    int beforeSaveCalls = 0;
    // One entry per notification, holding its argument, so a test can check both how often the
    // hook ran and whether a save game was found.
    std::vector<bool> afterLoads;

    void OnBeforeSave() override
    {
        ++beforeSaveCalls;
        coins += bonusOnSave;
    }
    void OnAfterLoad(bool noSaveGame) override { afterLoads.push_back(noSaveGame); }
};

// The order of registration is the order of the keys in the saved document, which one test
// compares as exact text. `notSaved` is registered without Saved(), so it shows that being known
// to the type is not enough to be stored.
ENGINE_DEFINE_TYPE(Chest, Korvo::DependencyBehaviour)
{
    t.Implements(ISavable::StaticType());
    t.Field<&Chest::coins>("coins").Saved();
    t.Field<&Chest::weight>("weight").Saved();
    t.Field<&Chest::label>("label").Saved();
    t.Field<&Chest::locked>("locked").Saved();
    t.Field<&Chest::gems>("gems").Saved();
    t.Field<&Chest::spot>("spot").Saved();
    t.Field<&Chest::lid>("lid").Saved();
    t.Field<&Chest::notSaved>("notSaved");
}

// Savable, but without a GUID to be keyed by: never saved.
class LooseSavable : public engine::Component, public ISavable {
    ENGINE_OBJECT(LooseSavable)
public:
    int value = 0;
};

ENGINE_DEFINE_TYPE(LooseSavable, engine::Component) { t.Field<&LooseSavable::value>("value").Saved(); }

// Wants to hear about loads without taking part in saving.
class LoadListener : public engine::Component, public IOnAfterLoad {
    ENGINE_OBJECT(LoadListener)
public:
    std::vector<bool> calls;
    void OnAfterLoad(bool noSaveGame) override { calls.push_back(noSaveGame); }
};

ENGINE_DEFINE_TYPE(LoadListener, engine::Component) {}

// A resource folder of its own, holding the SaveGameConfig a test asks for.
class ConfigFolder {
public:
    ConfigFolder()
    {
        // mkdtemp replaces the trailing X characters in place, so the pattern must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/save-config-XXXXXX";
        if (mkdtemp(pattern))
            root = pattern;
        fs::create_directories(root / "Configurations");
        // The resource root is shared by the whole process. The configuration cache is dropped
        // along with the switch, so a configuration fetched under the previous root is not handed
        // out under this one.
        engine::Resources::SetRoot(root);
        ConfigHandler::ClearCache();
    }
    // Points the resources back at the real assets before the folder disappears, so tests that run
    // later in the same process do not look into a deleted directory.
    ~ConfigFolder()
    {
        engine::Resources::SetRoot(fs::path(MINER_ASSETS_DIR) / "resources");
        ConfigHandler::ClearCache();
        // With an error code, a failed removal is reported through `ec` instead of by an
        // exception, which would end the process if it left a destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void Write(const nlohmann::json& fields)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement. The
        // text is therefore on disk before the caches below are dropped and the file can be read
        // again.
        std::ofstream(root / "Configurations" / "SaveGameConfig.json")
            << nlohmann::json{{"class", "SaveGameConfig"}, {"fields", fields}}.dump(2);
        // Both layers have to forget the old content: the loaded resource and the configuration
        // built from it. Clearing only one could leave a second Write() in the same test without
        // effect.
        engine::Resources::UnloadAll();
        ConfigHandler::ClearCache();
    }

    fs::path root;
};

class SaveHandlerTest : public WorldTest {
protected:
    // The auto-save tests count on these values: waits are measured against 2 s, and the message
    // is switched on so that AutoSaveMessages() can count periodic saves. A test that needs other
    // values writes them again before calling Handler().
    void SetUp() override { config.Write({{"autoSaveInterval", 2}, {"logAutoSave", true}}); }

    // Creates the handler on the first call and returns the same one afterwards. The test thus
    // decides when it comes to life, which matters for the configuration it finds and for the
    // frame in which its first wait starts.
    SaveHandler& Handler()
    {
        if (!SaveHandler::Instance())
            PersistentBehaviourSetup::CreatePersistentInstance(SaveHandler::StaticType());
        return *SaveHandler::Instance();
    }
    // The GUID becomes the chest's key in the save document. It is not checked for duplicates
    // here, and one test gives two chests the same one on purpose.
    Chest* MakeChest(const char* guid, const char* name = "Chest")
    {
        auto* c = Make(name)->AddComponent<Chest>();
        c->SetGUID(guid);
        return c;
    }
    // Parsing throws if the stored text is not JSON, so call this only after a save. This json
    // type sorts its keys, so tests that care about order compare the raw text or use
    // ordered_json.
    nlohmann::json Stored() { return nlohmann::json::parse(InternalAppData::SaveGame()); }
    // Tells periodic saves from the rest: direct, pause and quit saves raise `beforeSaveCalls` but
    // do not add to this count.
    int AutoSaveMessages() { return log.Count(LogLevel::Info, SaveHandler::AUTO_SAVE_MESSAGE); }

    // Members are built before SetUp() runs and destroyed in reverse order, so `config` restores
    // the resource root before `prefs` goes away, and both go before the world in the base class.
    SharedPreferenceFolder prefs;
    ConfigFolder config;
};

} // namespace

// ---------------------------------------------------------------- saving

TEST_F(SaveHandlerTest, WithNoParticipantsEverySaveStoresTheEmptyObject)
{
    Make("Plain");
    Make("Loose")->AddComponent<LooseSavable>()->value = 5;
    Handler().Save();
    // An empty object, not empty text: the save did run and found no one to store. Empty text is
    // what ClearSaveGame() leaves.
    EXPECT_EQ(InternalAppData::SaveGame(), "{}");
}

TEST_F(SaveHandlerTest, DocumentIsIndentedAndKeyedByGuid)
{
    Chest* chest = MakeChest("c-1");
    chest->coins = 12;
    // The document below holds 12 + 3 = 15 coins, which is only possible if OnBeforeSave() runs
    // before the fields are read.
    chest->bonusOnSave = 3;
    chest->weight = 0.5f;
    chest->label = "north";
    chest->gems = {1, 2};
    chest->lid = Lid::Open;
    chest->notSaved = 99;

    Handler().Save();

    EXPECT_EQ(chest->beforeSaveCalls, 1);
    // Compared as text to pin the indentation, the key order and the form of each kind: whole
    // floats keep their `.0`, the vector is an array and the enum a number. The 99 in `notSaved`
    // must not show up.
    EXPECT_EQ(InternalAppData::SaveGame(), R"({
  "c-1": {
    "coins": 15,
    "weight": 0.5,
    "label": "north",
    "locked": false,
    "gems": [
      1,
      2
    ],
    "spot": [
      0.0,
      0.0,
      0.0
    ],
    "lid": 1
  }
})");
}

TEST_F(SaveHandlerTest, TextThatIsNotUtf8DoesNotStopTheSave)
{
    // The bytes FF and FE cannot occur in UTF-8, and the JSON library's default dump throws on
    // such text. Each bad byte is stored as its own replacement character, EF BF BD, hence two of
    // them below.
    MakeChest("c-1")->label = "ok \xff\xfe";
    EXPECT_NO_THROW(Handler().Save());
    EXPECT_EQ(Stored()["c-1"]["label"], "ok \xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(SaveHandlerTest, FirstComponentWithAGuidWinsAndInactiveObjectsCount)
{
    Chest* first = MakeChest("same", "First");
    Chest* second = MakeChest("same", "Second");
    Chest* hidden = MakeChest("hidden", "Hidden");
    first->coins = 1;
    second->coins = 2;
    hidden->coins = 3;
    // Deactivated after its coins are set and before the save, so its entry shows that the search
    // for participants includes inactive objects.
    hidden->GetObject().SetActive(false);

    Handler().Save();

    const auto doc = Stored();
    // Three chests but two keys: "same" is stored once with the 1 coin of the chest made first,
    // and "hidden" keeps its own entry.
    EXPECT_EQ(doc.size(), 2u);
    EXPECT_EQ(doc["same"]["coins"], 1);
    EXPECT_EQ(doc["hidden"]["coins"], 3);
    // Each component is asked to get ready, the dropped one included.
    EXPECT_EQ(second->beforeSaveCalls, 1);
}

// The handler writes the text into a buffer it keeps between saves: each save
// must still be the whole document, laid out as the two-space dump lays it
// out, however the one before it was, and names that need escaping escaped.
TEST_F(SaveHandlerTest, EverySaveIsTheWholeDocumentInTheDumpLayout)
{
    using nlohmann::ordered_json;
    // Parses the text and dumps it again, which gives back the same text only if the layout
    // matches. ordered_json keeps the keys as stored; a sorting type could differ by order alone.
    // Leftovers after the closing brace would make the parse throw.
    const auto expectDumpLayout = [this] {
        const std::string text = InternalAppData::SaveGame();
        EXPECT_EQ(text, ordered_json::parse(text).dump(2));
        return ordered_json::parse(text);
    };
    Chest* quoted = MakeChest("say \"hi\"\t\\ \xc3\xbc");
    // Makes the first document longer than the second, so a buffer that was not cut back would
    // leave an old tail behind the new text.
    quoted->label = std::string(300, 'x');
    quoted->gems = {1, 2, 3};
    Handler().Save();
    EXPECT_EQ(expectDumpLayout()["say \"hi\"\t\\ \xc3\xbc"]["label"], std::string(300, 'x'));

    quoted->label = "short";
    quoted->gems.clear();
    MakeChest("c-2")->coins = 7;
    Handler().Save();
    const ordered_json doc = expectDumpLayout();
    ASSERT_EQ(doc.size(), 2u);
    // The chest made first is also first in the document, so begin() reaches it without repeating
    // the escaped key.
    EXPECT_EQ(doc.begin().value()["label"], "short");
    EXPECT_EQ(doc["c-2"]["coins"], 7);

    quoted->GetObject().SetActive(false);
    Handler().Save();
    EXPECT_EQ(expectDumpLayout().size(), 2u); // inactive objects still count
}

// ---------------------------------------------------------------- loading

TEST_F(SaveHandlerTest, RoundTripRestoresSavedFieldsOnly)
{
    Chest* chest = MakeChest("c-1");
    chest->coins = 40;
    chest->weight = 2.25f;
    chest->label = "south";
    chest->locked = true;
    chest->gems = {7, 8, 9};
    chest->spot = {1, 2, 3};
    chest->lid = Lid::Open;
    Handler().Save();

    // Every saved field is moved away from its stored value, so a field that Load() skipped would
    // fail below. `notSaved` is changed as well and must keep the 5.
    chest->coins = 0;
    chest->weight = 0;
    chest->label.clear();
    chest->locked = false;
    chest->gems.clear();
    chest->spot = {};
    chest->lid = Lid::Closed;
    chest->notSaved = 5;
    Handler().Load();

    EXPECT_EQ(chest->coins, 40);
    EXPECT_FLOAT_EQ(chest->weight, 2.25f);
    EXPECT_EQ(chest->label, "south");
    EXPECT_TRUE(chest->locked);
    EXPECT_EQ(chest->gems, (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(chest->spot, (engine::Vec3{1, 2, 3}));
    EXPECT_EQ(chest->lid, Lid::Open);
    EXPECT_EQ(chest->notSaved, 5);
    EXPECT_FALSE(log.Contains(LogLevel::Info, "Failed to load saved field"));

    // Loading is announced at the end of the frame, not inside Load().
    EXPECT_TRUE(chest->afterLoads.empty());
    Step();
    EXPECT_EQ(chest->afterLoads, std::vector<bool>{false});
    // A second frame shows that the notification is delivered once per load and not repeated.
    Step();
    EXPECT_EQ(chest->afterLoads.size(), 1u);
}

TEST_F(SaveHandlerTest, LoadWithoutSaveGameAppliesNothingAndStillNotifies)
{
    Chest* chest = MakeChest("c-1");
    chest->coins = 4;
    auto* listener = Make("Listener")->AddComponent<LoadListener>();
    // The listener is neither savable nor active, yet it must still hear about the load.
    listener->GetObject().SetActive(false);

    Handler().Load();
    Step();

    EXPECT_EQ(chest->coins, 4);
    // The argument is true because no save game was found; after a load that had a document it is
    // false.
    EXPECT_EQ(chest->afterLoads, std::vector<bool>{true});
    EXPECT_EQ(listener->calls, std::vector<bool>{true});
}

TEST_F(SaveHandlerTest, FieldThatCannotBeRestoredIsReportedAndTheOthersApply)
{
    Chest* chest = MakeChest("c-1");
    chest->gems = {4};
    chest->label = "kept";
    // Three fields fail in different ways: "coins" has the wrong kind of value, "label" is missing
    // and "spot" has two numbers instead of three. The empty "gems" counts as a success, which is
    // why three reports are expected and not four.
    InternalAppData::SetSaveGame(R"({"c-1": {"coins": "many", "weight": 3, "gems": [], "spot": [1, 2],
                                         "locked": true, "lid": 1}})");

    Handler().Load();

    EXPECT_TRUE(log.Contains(LogLevel::Info, "Failed to load saved field: coins\ncannot convert a string to an integer"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Failed to load saved field: label\nno value is stored"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Failed to load saved field: spot\n"));
    EXPECT_EQ(log.Count(LogLevel::Info, "Failed to load saved field"), 3);
    EXPECT_EQ(chest->coins, 0);
    EXPECT_EQ(chest->label, "kept");
    EXPECT_FLOAT_EQ(chest->weight, 3.0f);
    EXPECT_TRUE(chest->locked);
    EXPECT_EQ(chest->lid, Lid::Open);
    // An empty array leaves the list as it was.
    EXPECT_EQ(chest->gems, std::vector<int>{4});
    Step();
    // Failed fields do not turn this into a failed load: listeners are still told, and told that a
    // save game existed.
    EXPECT_EQ(chest->afterLoads, std::vector<bool>{false});
}

struct ConversionCase {
    const char* field;
    const char* stored;   // JSON
    const char* expected; // the field's value after the load, as JSON
    bool refused;         // reported with the failure message
};

// Lets failures print the case as field and stored text instead of raw bytes. GoogleTest finds it
// through the argument's namespace, so it must stay in the same namespace as ConversionCase.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.field << " <- " << c.stored; }

class SavedValueConversion : public SaveHandlerTest, public testing::WithParamInterface<ConversionCase> {};

TEST_P(SavedValueConversion, FollowsTheStandardConversion)
{
    const ConversionCase& c = GetParam();
    Chest* chest = MakeChest("c");
    // Start values that differ from the defaults, so a refused conversion is seen to leave the
    // field alone: -1, "before" and [5]. The other fields start from their defaults, so for them a
    // refusal shows as 0, 0.0, false or zeros.
    chest->coins = -1;
    chest->label = "before";
    chest->gems = {5};
    // Gives for example {"c": {"coins": 2.5}}. The fields not named here have no stored value and
    // are reported too, so the check at the end must look for the message of this one field.
    InternalAppData::SetSaveGame(std::string(R"({"c": {")") + c.field + "\": " + c.stored + "}}");
    Handler().Load();

    const engine::FieldInfo* f = Chest::StaticType().FindField(c.field);
    ASSERT_NE(f, nullptr);
    // Reads the field through its type description and writes it as JSON, so one comparison serves
    // every kind of field.
    EXPECT_EQ(engine::WriteValue(f->type, f->address(static_cast<engine::Object*>(chest))).dump(), c.expected);
    EXPECT_EQ(log.Contains(LogLevel::Info, std::string("Failed to load saved field: ") + c.field), c.refused);
}

// Some values are picked so that plain truncation would show. 4294967297 is 2^32 + 1 and would
// wrap to 1, the open lid, so 0 proves the refusal. 9223372036854775807 would be cut to -1, the
// value `coins` already has, so there only the refusal flag tells. 1e39 is a valid double but
// beyond a float. Vectors and lists are taken whole or not at all.
INSTANTIATE_TEST_SUITE_P(
    Values, SavedValueConversion,
    testing::Values(ConversionCase{"coins", "2.5", "2", false}, // ties go to the even neighbour
                    ConversionCase{"coins", "3.5", "4", false},
                    ConversionCase{"coins", "-7", "-7", false},
                    ConversionCase{"coins", "3000000000", "-1", true}, // out of range
                    ConversionCase{"coins", "true", "-1", true},
                    ConversionCase{"coins", "null", "-1", true},
                    ConversionCase{"coins", "[1]", "-1", true},
                    ConversionCase{"coins", "1e39", "-1", true},
                    ConversionCase{"coins", "9223372036854775807", "-1", true},
                    ConversionCase{"weight", "4", "4.0", false},
                    ConversionCase{"weight", "1e39", "0.0", true}, // would be infinite
                    ConversionCase{"lid", "4294967297", "0", true},
                    ConversionCase{"spot", "[1, 2, 1e300]", "[0.0,0.0,0.0]", true},
                    ConversionCase{"label", "12", "\"12\"", false},
                    ConversionCase{"label", "false", "\"false\"", false},
                    ConversionCase{"label", "{\"a\": 1}", "\"before\"", true},
                    ConversionCase{"locked", "1", "true", false},
                    ConversionCase{"locked", "0.0", "false", false},
                    ConversionCase{"locked", "\"True\"", "true", false},
                    ConversionCase{"locked", "\"yes\"", "false", true},
                    ConversionCase{"lid", "1", "1", false},
                    ConversionCase{"lid", "\"Sideways\"", "0", true},
                    ConversionCase{"gems", "[3, 4.0]", "[3,4]", false},
                    ConversionCase{"gems", "[]", "[5]", false}, // an empty array changes nothing
                    ConversionCase{"gems", "[3, \"x\"]", "[5]", true}, // not half-written
                    ConversionCase{"spot", "[1, 2, 3]", "[1.0,2.0,3.0]", false}));

// A document that does not parse, or is not an object of objects, ends the
// load: nothing is applied, no one is notified, the stored text stays.
class BrokenSaveDocument : public SaveHandlerTest, public testing::WithParamInterface<const char*> {};

TEST_P(BrokenSaveDocument, EndsTheLoadAndLeavesTheTextAlone)
{
    Chest* chest = MakeChest("c-1");
    chest->coins = 8;
    const std::string text = GetParam();
    InternalAppData::SetSaveGame(text);

    Handler().Load();
    // Goes beyond the end of the frame in which a successful load would have notified, so the
    // empty list means no notification is coming.
    Step(2);

    EXPECT_EQ(chest->coins, 8);
    EXPECT_TRUE(chest->afterLoads.empty());
    EXPECT_EQ(InternalAppData::SaveGame(), text);
    ASSERT_EQ(log.Count(LogLevel::Error, "Could not load the save game: "), 1);
    // The bound covers the whole message with its prefix. A parse error can quote the text it
    // stopped at, and the long unterminated string among the cases is there to test this.
    for (const auto& e : log.entries)
        EXPECT_LE(e.message.size(), 260u) << "only the start of the description is logged";
}

// The texts fail at different stages: some do not parse, while the array and the one with "other"
// are valid JSON of the wrong shape. In the latter "c-1" is fine on its own, yet its 3 coins must
// not be applied, so the shape is checked in full before any field is written.
INSTANTIATE_TEST_SUITE_P(Texts, BrokenSaveDocument,
                         testing::Values("{\"c-1\": {\"coins\": 3}", // cut short
                                         "not json at all",
                                         "{\"c-1\": {\"coins\": 1e400}}", // beyond a double
                                         "[{\"coins\": 3}]",
                                         "{\"c-1\": {\"coins\": 3}, \"other\": 4}",
                                         "{\"c-1\": {\"coins\": 3}, \"x\": \"" /* long and unterminated */
                                         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                                         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                                         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"));

TEST_F(SaveHandlerTest, ParseErrorNamesWhereTheTextBreaks)
{
    InternalAppData::SetSaveGame("{\n  \"c-1\": {\n    \"coins\": 3,\n  }\n}");
    Handler().Load();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not load the save game: line 4"));
}

TEST_F(SaveHandlerTest, ClearSaveGameStoresTheEmptyText)
{
    InternalAppData::SetSaveGame("{}");
    SaveHandler::ClearSaveGame();
    // The key stays in the store with empty text as its value; clearing does not remove it.
    EXPECT_TRUE(engine::PreferenceStore::Shared().HasKey("SaveGame"));
    EXPECT_EQ(InternalAppData::SaveGame(), "");
}

// ---------------------------------------------------------------- auto-save

TEST_F(SaveHandlerTest, AutoSaveRunsOnRealTimeWhateverTheTimeScale)
{
    Chest* chest = MakeChest("c-1");
    Handler();
    world.time.timeScale = 0; // a paused game still auto-saves
    Step();                   // first frame: the 2 s wait starts
    ASSERT_TRUE(Handler().AutoSaveRunning());

    clock.Advance(1.9);
    Step();
    EXPECT_EQ(chest->beforeSaveCalls, 0);
    EXPECT_EQ(AutoSaveMessages(), 0);

    // Brings the wait to 1.9 + 0.1 = 2.0 s, the configured interval.
    clock.Advance(0.1);
    Step();
    EXPECT_EQ(chest->beforeSaveCalls, 1);
    EXPECT_EQ(AutoSaveMessages(), 1);
    EXPECT_TRUE(Stored().contains("c-1"));

    // A long stall is one wait, not several: one save, then the next interval
    // counts from that save.
    clock.Advance(7.0);
    Step();
    EXPECT_EQ(chest->beforeSaveCalls, 2);
    clock.Advance(1.9);
    Step();
    EXPECT_EQ(chest->beforeSaveCalls, 2);
    clock.Advance(0.2);
    Step();
    EXPECT_EQ(chest->beforeSaveCalls, 3);
    EXPECT_EQ(AutoSaveMessages(), 3);
}

TEST_F(SaveHandlerTest, FrameCountAloneDoesNotTriggerTheWait)
{
    // 60 frames of 1/60 s come to one second of real time: below the 2 s
    // interval however many frames there are.
    Chest* chest = MakeChest("c-1");
    Handler();
    // 400 frames of 1/240 s are about 1.67 s, still under the 2 s interval. Another 100 bring it
    // to about 2.08 s, past the first interval but far from the second, so exactly one save is
    // due.
    clock.SetStep(1.0 / 240.0);
    Step(400);
    EXPECT_EQ(chest->beforeSaveCalls, 0);
    Step(100);
    EXPECT_EQ(chest->beforeSaveCalls, 1);
}

TEST_F(SaveHandlerTest, AutoSaveMessageFollowsTheConfiguration)
{
    // Has to come before Handler(), so that the handler starts with this interval and with the
    // message off. The save is then visible in the hook count alone.
    config.Write({{"autoSaveInterval", 1}, {"logAutoSave", false}});
    Chest* chest = MakeChest("c-1");
    Handler();
    Step();
    clock.Advance(1.0);
    Step();
    EXPECT_EQ(chest->beforeSaveCalls, 1);
    EXPECT_EQ(AutoSaveMessages(), 0);
}

TEST_F(SaveHandlerTest, PauseSavesAndEndsThePeriodicSaves)
{
    Chest* chest = MakeChest("c-1");
    chest->coins = 1;
    Handler();
    Step();
    // Halfway through the 2 s wait, so the pause arrives while a periodic save is still pending.
    clock.Advance(1.0);
    Step();

    world.NotifyPause(true);
    EXPECT_EQ(chest->beforeSaveCalls, 1);
    EXPECT_EQ(Stored()["c-1"]["coins"], 1);
    // Resuming neither saves nor starts the periodic saves again: the hook count stays at 1 from
    // here through the 20 s below.
    world.NotifyPause(false);
    Step();
    EXPECT_FALSE(Handler().AutoSaveRunning());

    // Well past the first interval's end, and several intervals more.
    clock.Advance(20.0);
    Step(3);
    EXPECT_EQ(chest->beforeSaveCalls, 1);

    // Later pauses and the quit still save, without the auto-save message.
    chest->coins = 2;
    world.NotifyPause(true);
    EXPECT_EQ(Stored()["c-1"]["coins"], 2);
    chest->coins = 3;
    world.NotifyQuit();
    EXPECT_EQ(Stored()["c-1"]["coins"], 3);
    // One save for each of the two pauses and one for the quit; the resume in between adds none.
    EXPECT_EQ(chest->beforeSaveCalls, 3);
    EXPECT_EQ(AutoSaveMessages(), 0);
}

TEST_F(SaveHandlerTest, QuitSavesAndCancelsThePendingWait)
{
    Chest* chest = MakeChest("c-1");
    Handler();
    Step();
    world.NotifyQuit();
    EXPECT_EQ(chest->beforeSaveCalls, 1);
    // Well past the 2 s the wait had left at most, so a wait that survived the quit would have
    // saved a second time.
    clock.Advance(5.0);
    Step();
    EXPECT_EQ(chest->beforeSaveCalls, 1);
    EXPECT_EQ(AutoSaveMessages(), 0);
}

// Saving needs none of the configuration's values: without one, the pause,
// quit and periodic saves run on the defaults (10 s, no log line).
TEST_F(SaveHandlerTest, MissingConfigurationSavesWithTheDefaultsAndSaysSoOnce)
{
    // Undoes what SetUp() wrote. Both caches must be emptied too, or the configuration already
    // read could still be found after its file is gone.
    fs::remove(config.root / "Configurations" / "SaveGameConfig.json");
    engine::Resources::UnloadAll();
    ConfigHandler::ClearCache();
    Chest* chest = MakeChest("c-1");

    Handler();
    Step();
    EXPECT_TRUE(Handler().AutoSaveRunning());
    chest->coins = 1;
    // This direct save raises the hook count to 1, so the later counts of 1 and 2 stand for no
    // periodic save and one periodic save.
    Handler().Save();
    EXPECT_EQ(Stored()["c-1"]["coins"], 1);

    clock.Advance(9.0);
    Step();
    EXPECT_EQ(chest->beforeSaveCalls, 1); // not yet: the default interval is 10 s
    clock.Advance(1.5);
    Step();
    EXPECT_EQ(chest->beforeSaveCalls, 2);
    EXPECT_EQ(AutoSaveMessages(), 0);

    chest->coins = 2;
    world.NotifyPause(true);
    EXPECT_EQ(Stored()["c-1"]["coins"], 2);
    Step();
    EXPECT_FALSE(Handler().AutoSaveRunning());
    chest->coins = 3;
    world.NotifyQuit();
    EXPECT_EQ(Stored()["c-1"]["coins"], 3);

    // Direct, periodic, pause and quit saves have all run by now, so a count of one shows that the
    // missing configuration is not reported again with each of them.
    EXPECT_EQ(log.Count(LogLevel::Warning, "there is no SaveGameConfig"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "Could not load configuration of type `SaveGameConfig`"), 1);
}

// ---------------------------------------------------------------- configuration

struct ValidationCase {
    nlohmann::json fields;
    float autoSaveInterval;
    float resolveGuidsFrequency;
};

class SaveGameConfigValidation : public testing::TestWithParam<ValidationCase> {};

TEST_P(SaveGameConfigValidation, ClampsOnLoad)
{
    ConfigFolder folder;
    folder.Write(GetParam().fields);
    SaveGameConfig* c = ConfigHandler::FetchConfig<SaveGameConfig>();
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->autoSaveInterval, GetParam().autoSaveInterval);
    EXPECT_FLOAT_EQ(c->resolveGuidsFrequency, GetParam().resolveGuidsFrequency);
}

// The lower limits are 1 and 0.1: 0.5 and -3 are raised to 1, 0.01 and 0 to 0.1, and values
// exactly on the limit stay. A field absent from the file keeps its default, 10 or 5, as the last
// two cases show.
INSTANTIATE_TEST_SUITE_P(
    Values, SaveGameConfigValidation,
    testing::Values(ValidationCase{{{"autoSaveInterval", 0.5}, {"resolveGuidsFrequency", 0.01}}, 1.0f, 0.1f},
                    ValidationCase{{{"autoSaveInterval", -3}, {"resolveGuidsFrequency", 0}}, 1.0f, 0.1f},
                    ValidationCase{{{"autoSaveInterval", 1}, {"resolveGuidsFrequency", 0.1}}, 1.0f, 0.1f},
                    ValidationCase{{{"autoSaveInterval", 45.5}}, 45.5f, 5.0f},
                    ValidationCase{nlohmann::json::object(), 10.0f, 5.0f}));

TEST(SaveGameConfigAsset, ShipsWithTheDefaults)
{
    engine::Resources::SetRoot(fs::path(MINER_ASSETS_DIR) / "resources");
    ConfigHandler::ClearCache();
    // Set up before the fetch so that it catches whatever loading reports. A missing file is
    // logged as an error, so the empty log below shows that the values come from an asset that was
    // really read.
    engine::MemoryLogSink log;
    SaveGameConfig* c = ConfigHandler::FetchConfig<SaveGameConfig>();
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->autoSaveInterval, 10.0f);
    EXPECT_FALSE(c->logAutoSave);
    EXPECT_TRUE(c->enabled);
    EXPECT_TRUE(c->autoStartGuidResolver);
    EXPECT_FLOAT_EQ(c->resolveGuidsFrequency, 5.0f);
    EXPECT_TRUE(log.entries.empty());
    // Drops the shipped configuration, so a later test does not get it from the cache.
    ConfigHandler::ClearCache();
}

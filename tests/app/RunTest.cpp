// The real executable, run headless on the real content.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

fs::path WorkDir(const std::string& name)
{
    const fs::path dir = fs::path(MINER_TEST_WORK_DIR) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the game with `args` and a data folder of its own; its exit code.
int RunGame(const std::string& args, const fs::path& dir)
{
    const std::string command = std::string("\"") + MINER_EXECUTABLE + "\" --headless --data-dir \"" +
                                (dir / "data").string() + "\" " + args + " > \"" + (dir / "log.txt").string() +
                                "\" 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(Executable, SameSeedAndInputGiveTheSameDumpByteForByte)
{
    const fs::path dir = WorkDir("same");
    {
        std::ofstream script(dir / "walk.txt");
        script << "# walk, stop, walk again\n0.5 hold element MoveButton 1.5\n3 press element MoveButton\n"
                  "5 release element MoveButton\n";
    }
    std::string dumps[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path run = dir / ("run" + std::to_string(i));
        fs::create_directories(run);
        ASSERT_EQ(RunGame("--seconds 8 --seed 11 --input \"" + (dir / "walk.txt").string() + "\" --dump-state \"" +
                          (run / "state.json").string() + "\"",
                      run),
                  0)
            << Read(run / "log.txt");
        dumps[i] = Read(run / "state.json");
    }
    ASSERT_FALSE(dumps[0].empty());
    EXPECT_EQ(dumps[0], dumps[1]);
    const auto doc = nlohmann::json::parse(dumps[0]);
    EXPECT_EQ(doc["format"], 1);
    EXPECT_EQ(doc["frame"], 480);
}

TEST(Executable, BadArgumentsAndScriptsStopTheRunNamingTheFault)
{
    const fs::path dir = WorkDir("bad");
    {
        std::ofstream script(dir / "bad.txt");
        script << "0 press element MoveButton\n1 jump element MoveButton\n";
    }
    std::ofstream(dir / "huge.txt") << "0 press element MoveButton\n";
    fs::resize_file(dir / "huge.txt", (16 << 20) + 1);
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {"--frames ten", "--frames: expected a whole number"},
        {"--input \"" + (dir / "bad.txt").string() + "\"", "bad.txt:2:3: unknown action \"jump\""},
        {"--input \"" + (dir / "missing.txt").string() + "\"", "missing.txt: cannot be read"},
        {"--input \"" + dir.string() + "\"", "bad: is a folder, not a file"},
        {"--input \"" + (dir / "huge.txt").string() + "\"", "--input: " + (dir / "huge.txt").string() +
                                                              ": is larger than 16 MiB, the most an input script may be"},
        {"--assets \"" + (dir / "none").string() + "\"", "--assets: \"" + (dir / "none").string() + "\" is not a folder"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunGame(c.args, dir), 2) << c.args;
        const std::string log = Read(dir / "log.txt");
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
    }
    EXPECT_FALSE(fs::exists(dir / "data")) << "a refused run touches no progress";
}

// A picture or a dump that is not written fails the run: refused before it
// starts when its folder is not there, exit code 1 when writing fails at the end.
TEST(Executable, OutputsThatCannotBeWrittenFailTheRun)
{
    const fs::path dir = WorkDir("unwritable");
    EXPECT_EQ(RunGame("--frames 2 --dump-state \"" + (dir / "no/such/folder/state.json").string() + "\"", dir), 2);
    EXPECT_NE(Read(dir / "log.txt").find("--dump-state: the folder of"), std::string::npos) << Read(dir / "log.txt");
    EXPECT_EQ(RunGame("--frames 2 --screenshot \"0:" + (dir / "no/a.png").string() + "\"", dir), 2);
    EXPECT_NE(Read(dir / "log.txt").find("--screenshot: the folder of"), std::string::npos) << Read(dir / "log.txt");
    EXPECT_FALSE(fs::exists(dir / "data")) << "a refused run touches no progress";

    // Links into a folder that is not there pass the check and fail when written.
    fs::create_symlink(dir / "gone" / "state.json", dir / "state.json");
    fs::create_symlink(dir / "gone" / "a.png", dir / "a.png");
    EXPECT_EQ(RunGame("--frames 2 --dump-state \"" + (dir / "state.json").string() + "\"", dir), 1);
    EXPECT_NE(Read(dir / "log.txt").find("--dump-state: cannot write"), std::string::npos) << Read(dir / "log.txt");
    EXPECT_EQ(RunGame("--frames 2 --size 36x64 --screenshot \"0:" + (dir / "a.png").string() + "\" --screenshot \"1:" +
                          (dir / "b.png").string() + "\"",
                      dir),
              1);
    EXPECT_NE(Read(dir / "log.txt").find("--screenshot: cannot write"), std::string::npos) << Read(dir / "log.txt");
    EXPECT_TRUE(fs::exists(dir / "b.png")) << "the other picture is still saved";
}

// Content that does not load fails a headless run: it plays on to its end,
// exits 1, and its last line counts the errors and shows the first. Warnings
// (a script event that finds no element) leave the run a success.
TEST(Executable, ErrorsLoggedDuringAHeadlessRunFailIt)
{
    const fs::path dir = WorkDir("errors");
    const struct {
        const char* name;
        void (*breakCopy)(const fs::path& assets);
        std::string first; // in the first error
    } cases[] = {
        {"model", [](const fs::path& a) { fs::remove(a / "models/Amethyst.bin"); }, "models/Amethyst.gltf"},
        {"template", [](const fs::path& a) { fs::remove(a / "templates/Money.json"); }, "templates/Money.json"},
        {"sound", [](const fs::path& a) { fs::remove(a / "sounds/cart.ogg"); }, "cart.ogg: cannot be decoded"},
        {"sprite", [](const fs::path& a) { fs::remove(a / "sprites/ui/round_button.png"); }, "round_button.png"},
        {"reference",
         [](const fs::path& a) {
             std::string ui = Read(a / "scenes/UI.json");
             const std::string from = "\"mainMovementButton\": { \"component\": 61 }";
             ASSERT_NE(ui.find(from), std::string::npos);
             ui.replace(ui.find(from), from.size(), "\"mainMovementButton\": { \"component\": 6199 }");
             std::ofstream(a / "scenes/UI.json", std::ios::binary) << ui;
         },
         "has id 6199"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path run = dir / c.name;
        fs::create_directories(run);
        fs::copy(MINER_ASSETS_SOURCE, run / "assets", fs::copy_options::recursive);
        c.breakCopy(run / "assets");
        const std::string dump = (run / "end.json").string();
        EXPECT_EQ(RunGame("--frames 30 --assets \"" + (run / "assets").string() + "\" --dump-state \"" + dump + "\"",
                          run),
                  1);
        const std::string log = Read(run / "log.txt");
        EXPECT_TRUE(fs::exists(dump)) << "the run went on to its end";
        int errors = 0;
        for (size_t at = log.find("[error] "); at != std::string::npos; at = log.find("[error] ", at + 1))
            ++errors;
        ASSERT_GT(errors, 0) << log;
        const std::string last = log.substr(log.rfind('\n', log.size() - 2) + 1);
        const std::string count = errors == 1 ? "1 error was logged" : std::to_string(errors) + " errors were logged";
        EXPECT_NE(last.find(count + "; the first: "), std::string::npos) << last;
        EXPECT_NE(last.find(c.first), std::string::npos) << last;
        const std::string firstError = log.substr(log.find("[error] ") + 8);
        EXPECT_EQ(last.substr(last.find("the first: ") + 11), firstError.substr(0, firstError.find('\n') + 1));
    }

    std::ofstream(dir / "lost.txt") << "0.1 tap element NoSuchButton\n";
    EXPECT_EQ(RunGame("--frames 30 --input \"" + (dir / "lost.txt").string() + "\"", dir), 0);
    const std::string log = Read(dir / "log.txt");
    EXPECT_NE(log.find("[warning] "), std::string::npos) << log;
    EXPECT_EQ(log.find("logged; the first"), std::string::npos) << log;
}

// The bot plays the real content to the last pickaxe kind within twenty
// simulated minutes, and what it leaves in the store is what the next run
// starts from.
TEST(Executable, AutoplayReachesDiamondAndTheStoreAgreesWithTheDump)
{
    const fs::path dir = WorkDir("autoplay");
    ASSERT_EQ(RunGame("--autoplay --seconds 1200 --seed 3 --dump-state \"" + (dir / "end.json").string() + "\"", dir), 0)
        << Read(dir / "log.txt");
    const auto end = nlohmann::json::parse(Read(dir / "end.json"));
    EXPECT_EQ(end["pickaxe"]["kind"], "Diamond") << end.dump(2);
    EXPECT_EQ(end["stored"]["PickaxeIndex"], 3);
    EXPECT_EQ(end["stored"]["CurrentMoney"], static_cast<int>(end["money"].get<double>()));
    const std::string log = Read(dir / "log.txt");
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log.substr(0, 4000);

    // A second run on the same store starts where the first ended.
    ASSERT_EQ(RunGame("--frames 10 --dump-state \"" + (dir / "next.json").string() + "\"", dir), 0);
    const auto next = nlohmann::json::parse(Read(dir / "next.json"));
    EXPECT_EQ(next["stored"], end["stored"]);
    EXPECT_EQ(next["pickaxe"], end["pickaxe"]);
    EXPECT_EQ(next["money"], end["money"]);
}

// An input file drives the real game through the tutorial's four steps.
TEST(Executable, AnInputFilePlaysTheTutorialToItsEnd)
{
    const fs::path dir = WorkDir("tutorial");
    const std::string script = std::string(MINER_TEST_DATA_DIR) + "/app/data/tutorial.txt";
    ASSERT_EQ(RunGame("--seconds 30 --input \"" + script + "\" --dump-state \"" + (dir / "end.json").string() + "\"",
                      dir),
              0)
        << Read(dir / "log.txt");
    const auto end = nlohmann::json::parse(Read(dir / "end.json"));
    EXPECT_EQ(end["tutorial"]["stage"], 4) << end.dump(2);
    EXPECT_EQ(end["tutorial"]["finished"], true);
    EXPECT_EQ(end["pickaxe"]["top"], 1) << "the purchase that ends it";
    const std::string log = Read(dir / "log.txt");
    EXPECT_EQ(log.find("Input script line"), std::string::npos) << "every event found its element";
    // The content of the first minutes is complete: nothing is made up on the
    // way (such as an override the arrow's template does not hold).
    EXPECT_EQ(log.find("[warning]"), std::string::npos) << log.substr(0, 4000);
}

// The game opens on its start panel, which takes every touch: a finger on
// the movement button (or the space bar) does nothing until PLAY is tapped,
// and runs the miner after it.
TEST(Executable, TheStartPanelHoldsTheGameUntilPlayIsTapped)
{
    const fs::path dir = WorkDir("start");
    struct Case {
        const char* name;
        const char* script;
        const char* state;
        bool moves;
    };
    // On the 720 x 1280 picture, from the top left: (360, 1080) is the movement
    // button's centre, (360, 850) PLAY's.
    const Case cases[] = {
        {"no-play", "0.5 hold point 360 1080 1.5\n", "Intro", false},
        {"play", "0.5 tap element PlayButton\n1 hold point 360 1080 1\n", "InGame", true},
        {"play-by-point", "0.5 tap point 360 850\n1 hold point 360 1080 1\n", "InGame", true},
        {"space-before-play", "0.5 hold key Space 1.5\n", "Intro", false},
        {"space-after-play", "0.5 tap element PlayButton\n1 hold key Space 1\n", "InGame", true},
    };
    for (const Case& c : cases) {
        const fs::path run = dir / c.name;
        fs::create_directories(run);
        std::ofstream(run / "input.txt") << c.script;
        ASSERT_EQ(RunGame("--seconds 2.5 --input \"" + (run / "input.txt").string() + "\" --dump-state \"" +
                              (run / "end.json").string() + "\"",
                          run),
                  0)
            << c.name << "\n" << Read(run / "log.txt");
        const auto end = nlohmann::json::parse(Read(run / "end.json"));
        EXPECT_EQ(end["gameState"], c.state) << c.name;
        const auto& p = end["miner"]["position"];
        const double travelled = std::hypot(p[0].get<double>() - 0.0, p[2].get<double>() - 12.0);
        EXPECT_EQ(travelled > 0.5, c.moves) << c.name << ": " << p.dump();
    }
}

// A scripted screen point lands where the dump says the movement button is,
// on the screen size asked for (headless, with no picture, too): the button
// is held through the UI and the miner runs.
TEST(Executable, ScriptedPointOnTheButtonWhereTheDumpPutsItRunsTheMiner)
{
    const struct {
        std::string size;
        int width, height;
    } cases[] = {{"", 720, 1280}, {"--size 360x640", 360, 640}, {"--size 1080x1920", 1080, 1920}};
    for (const auto& [size, width, height] : cases) {
        SCOPED_TRACE(size);
        const fs::path dir = WorkDir("point");
        const std::string play = "0.25 tap element PlayButton\n";
        {
            std::ofstream script(dir / "play.txt");
            script << play;
        }
        ASSERT_EQ(RunGame(size + " --seconds 1 --input \"" + (dir / "play.txt").string() + "\" --dump-state \"" +
                              (dir / "start.json").string() + "\"",
                          dir),
                  0)
            << Read(dir / "log.txt");
        const auto start = nlohmann::json::parse(Read(dir / "start.json"));
        EXPECT_EQ(start["screen"], nlohmann::json({{"width", width}, {"height", height}}));
        const auto& rect = start["moveButton"]["rect"];
        ASSERT_TRUE(rect.is_array()) << start.dump(2);
        ASSERT_GT(rect[2].get<double>(), 0);
        const double x = rect[0].get<double>() + rect[2].get<double>() / 2;
        const double y = rect[1].get<double>() + rect[3].get<double>() / 2;
        {
            std::ofstream script(dir / "press.txt");
            script << play << "1 press point " << x << " " << y << "\n";
        }
        fs::remove_all(dir / "data");
        ASSERT_EQ(RunGame(size + " --seconds 2 --input \"" + (dir / "press.txt").string() + "\" --dump-state \"" +
                              (dir / "end.json").string() + "\"",
                          dir),
                  0)
            << Read(dir / "log.txt");
        const auto end = nlohmann::json::parse(Read(dir / "end.json"));
        EXPECT_EQ(end["moveButton"]["held"], true) << end.dump(2);
        EXPECT_EQ(end["miner"]["moving"], true) << end.dump(2);
        EXPECT_NE(end["miner"]["position"], start["miner"]["position"]);
    }
}

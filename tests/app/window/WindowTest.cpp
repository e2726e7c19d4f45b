// The game in a real window: a virtual X server (Xvfb), the real executable
// on it, and real pointer events from xdotool. The game's state is read while
// it runs from its state dump (SIGUSR1 writes it, see docs/state-dump.md),
// which also says where the movement button is drawn, so nothing here knows
// the UI's layout. Pictures of the window are taken from the X server
// (ImageMagick's import). Without Xvfb, xdotool or import the program skips
// (exit code 77).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/GraphicsContext.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

// Generous: a loaded two-core machine, or the sanitizer build.
constexpr auto START = 90s; // until the window is up and the scenes are loaded
constexpr auto WAIT = 30s;  // for any other change
// The window's size when it opens (it fits the virtual screen unscaled).
constexpr int WIDTH = 360;
constexpr int HEIGHT = 640;
// The start panel's button, when the game opens on one.
constexpr const char* PLAY = "PlayButton";

bool OnPath(const std::string& tool)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((fs::path(dir) / tool).c_str(), X_OK) == 0)
            return true;
    return false;
}

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a command line through the shell: whether it exited 0, and what it
// printed (with its errors, unless `errors` is false).
bool Run(const std::string& command, std::string* output = nullptr, bool errors = true)
{
    FILE* p = ::popen((command + (errors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
    if (!p)
        return false;
    std::string text;
    char buf[256];
    while (size_t n = std::fread(buf, 1, sizeof buf, p))
        text.append(buf, n);
    const int status = ::pclose(p);
    if (output)
        *output = text;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A process of the test's own, which dies with the test. `log` gets its output;
// `inheritFd` stays open in it.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& log, int inheritFd = -1)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string logPath = log.string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        if (inheritFd >= 0)
            ::fcntl(inheritFd, F_SETFD, 0);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Ends a process of ours: the signal, then SIGKILL if it has not gone within
// `grace`. Its exit code, or -1 when it had to be killed or died of a signal.
int Stop(pid_t pid, int signal, std::chrono::milliseconds grace)
{
    ::kill(pid, signal);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(20ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The virtual X server every test draws on; it picks a free display number.
struct XServer {
    pid_t pid = -1;
    std::string display;

    bool Start(const fs::path& dir, std::string& error)
    {
        int fds[2];
        if (::pipe(fds) != 0) {
            error = "no pipe";
            return false;
        }
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
        pid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten",
                     "tcp", "-noreset"},
                    dir / "xvfb.log", fds[1]);
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos && ::poll(&p, 1, 30000) > 0) {
            char c[16];
            const ssize_t n = ::read(fds[0], c, sizeof c);
            if (n <= 0)
                break;
            number.append(c, static_cast<size_t>(n));
        }
        ::close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            error = "Xvfb did not start: " + Read(dir / "xvfb.log");
            return false;
        }
        display = ":" + number.substr(0, number.find('\n'));
        return true;
    }

    ~XServer()
    {
        if (pid > 0)
            Stop(pid, SIGTERM, 10000ms);
    }
};

fs::path workRoot;
std::string rootWindow; // the X server's root window, which can take the focus

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

Vec3 MinerPosition(const json& state)
{
    const json& p = state["miner"]["position"];
    return {p[0].get<double>(), p[1].get<double>(), p[2].get<double>()};
}

double Distance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

bool Running(const json& s) { return s["moveButton"]["held"] == true && s["miner"]["moving"] == true; }
bool Standing(const json& s) { return s["moveButton"]["held"] == false && s["miner"]["moving"] == false; }

// What a picture of the window must show: something drawn over the whole
// window (not black, not one flat colour).
::testing::AssertionResult Drawn(const engine::PixelImage& picture)
{
    if (picture.Empty())
        return ::testing::AssertionFailure() << "no picture";
    size_t lit = 0;
    std::set<int> colours;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* px = picture.At(x, y);
            if (std::max({px[0], px[1], px[2]}) > 24)
                ++lit;
            colours.insert((px[0] >> 4) << 8 | (px[1] >> 4) << 4 | (px[2] >> 4));
        }
    const double litShare = static_cast<double>(lit) / (static_cast<double>(picture.width) * picture.height);
    if (litShare < 0.9 || colours.size() < 8)
        return ::testing::AssertionFailure() << litShare * 100 << "% of the pixels lit, " << colours.size()
                                             << " colours";
    return ::testing::AssertionSuccess();
}

// The game in its window, with a data folder of its own.
class Game {
public:
    explicit Game(const std::string& name) : dir(workRoot / name), stateFile(dir / "state.json")
    {
        fs::remove_all(dir);
        fs::create_directories(dir);
        pid = Spawn({MINER_EXECUTABLE, "--size", std::to_string(WIDTH) + "x" + std::to_string(HEIGHT), "--data-dir",
                     (dir / "data").string(), "--dump-state", stateFile.string()},
                    dir / "log.txt");
    }
    ~Game()
    {
        if (pid > 0)
            Stop(pid, SIGKILL, 5000ms);
    }

    std::string Log() const { return Read(dir / "log.txt"); }
    bool Alive() const { return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0; }

    // Finds the window and waits until the UI and the miner are up; false
    // (the test failed) if they do not come.
    bool Open()
    {
        const auto deadline = std::chrono::steady_clock::now() + START;
        while (window.empty()) {
            std::string out;
            if (Run("xdotool search --onlyvisible --pid " + std::to_string(pid), &out, false) && !out.empty())
                window = out.substr(0, out.find('\n'));
            else if (!Alive() || std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the game's window did not open:\n" << Log();
                return false;
            }
            else
                std::this_thread::sleep_for(100ms);
        }
        json s = WaitFor(
            [](const json& s) {
                return s["moveButton"].is_object() && s["moveButton"]["rect"][2].get<double>() > 0 &&
                       s["miner"].is_object();
            },
            "the movement button and the miner", START);
        // A start panel's button is clicked, as a player would, once it has
        // settled where it pops out to.
        if (s.is_object() && s["buttons"].contains(PLAY)) {
            json last;
            s = WaitFor(
                [&last](const json& s) {
                    const json rect = s["buttons"].contains(PLAY) ? s["buttons"][PLAY]["rect"] : json();
                    const bool settled = !rect.is_null() && rect == last;
                    last = rect;
                    return settled;
                },
                "the start panel's button to settle");
            Click(s["buttons"][PLAY]["rect"]);
            s = WaitFor([](const json& s) { return !s["buttons"].contains(PLAY); }, "the start panel to go");
        }
        return !s.is_null() && !::testing::Test::HasFailure();
    }

    // The state as of now (SIGUSR1 has the game write it between two frames);
    // null (and the test failed) when it does not come.
    json State()
    {
        std::error_code ec;
        fs::remove(stateFile, ec);
        ::kill(pid, SIGUSR1);
        const auto deadline = std::chrono::steady_clock::now() + WAIT;
        while (std::chrono::steady_clock::now() < deadline && Alive()) {
            // The file is written while it is read: a part does not parse.
            json doc = json::parse(Read(stateFile), nullptr, false);
            if (!doc.is_discarded())
                return doc;
            std::this_thread::sleep_for(20ms);
        }
        ADD_FAILURE() << (Alive() ? "no state dump came" : "the game is gone") << ":\n" << Log();
        return nullptr;
    }

    // The state once `ready` holds of it, or the last one (and the test failed).
    json WaitFor(const std::function<bool(const json&)>& ready, const std::string& what,
                 std::chrono::seconds patience = WAIT)
    {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        json s;
        do {
            s = State();
            if (s.is_null())
                return s;
            if (ready(s))
                return s;
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < deadline);
        ADD_FAILURE() << "waited in vain for " << what << "; the last state:\n" << s.dump(2);
        return s;
    }

    // The pointer to the middle of a rectangle of the dump (left, top, width, height).
    void PointAt(const json& rect)
    {
        const long x = std::lround(rect[0].get<double>() + rect[2].get<double>() / 2);
        const long y = std::lround(rect[1].get<double>() + rect[3].get<double>() / 2);
        X("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
    }
    void Click(const json& rect)
    {
        PointAt(rect);
        X("click 1");
    }
    // The pointer goes down in the middle of the movement button as `state` has it.
    void PressButton(const json& state)
    {
        PointAt(state["moveButton"]["rect"]);
        X("mousedown 1");
    }
    void ReleasePointer() { X("mouseup 1"); }

    // An xdotool command, which must work.
    void X(const std::string& args)
    {
        std::string out;
        EXPECT_TRUE(Run("xdotool " + args, &out)) << "xdotool " << args << ": " << out;
    }

    // The window as the X server shows it.
    engine::PixelImage Picture(const std::string& name)
    {
        const fs::path file = dir / (name + ".png");
        std::string out;
        engine::PixelImage picture;
        if (!Run("import -window " + window + " png:" + file.string(), &out)) {
            ADD_FAILURE() << "import: " << out;
            return picture;
        }
        std::string error;
        EXPECT_TRUE(engine::ReadImage(file.string(), picture, &error)) << error;
        return picture;
    }

    // Asks the game to quit (as closing it does) and checks that it quit well.
    void Quit()
    {
        const int code = Stop(pid, SIGTERM, std::chrono::duration_cast<std::chrono::milliseconds>(WAIT));
        pid = -1;
        const std::string log = Log();
        EXPECT_EQ(code, 0) << log;
        EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
    }

    // The miner runs from a press of the button until it is let go.
    void RunAndStop()
    {
        json s = State();
        ASSERT_TRUE(Standing(s)) << s.dump(2);
        const Vec3 start = MinerPosition(s);
        PressButton(s);
        s = WaitFor([&](const json& s) { return Running(s) && Distance(MinerPosition(s), start) > 0.5; },
                    "the miner to run while the button is held");
        const Vec3 running = MinerPosition(s);
        std::this_thread::sleep_for(300ms);
        s = State();
        EXPECT_TRUE(Running(s)) << s.dump(2);
        EXPECT_GT(Distance(MinerPosition(s), running), 0.0) << "still held, still running";

        ReleasePointer();
        s = WaitFor(Standing, "the miner to stop when the button is let go");
        const Vec3 stopped = MinerPosition(s);
        std::this_thread::sleep_for(500ms);
        s = State();
        EXPECT_TRUE(Standing(s)) << s.dump(2);
        EXPECT_LT(Distance(MinerPosition(s), stopped), 1e-3) << s.dump(2);
    }

    const fs::path dir;
    const fs::path stateFile;
    pid_t pid = -1;
    std::string window;
};

} // namespace

TEST(GameWindow, HoldingTheButtonRunsTheMinerAndLettingGoStopsHim)
{
    Game game("run");
    ASSERT_TRUE(game.Open());
    game.RunAndStop();
    // Again: the button is not left in a state of its own.
    game.RunAndStop();
    game.Quit();
}

// The app going away while a finger holds the button: the hold ends at once
// (the release never comes to this window), the miner stops and stays still
// when the app comes back with the pointer still down; the button works again.
TEST(GameWindow, GoingAwayWhileTheButtonIsHeldStopsTheMiner)
{
    Game game("away");
    ASSERT_TRUE(game.Open());
    const struct {
        const char* what;
        std::string away, back;
    } cases[] = {
        {"the focus goes to another window", "windowfocus " + rootWindow, "windowfocus " + game.window},
        {"the window is hidden (minimised)", "windowunmap " + game.window, "windowmap " + game.window},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json s = game.State();
        ASSERT_TRUE(Standing(s)) << s.dump(2);
        game.PressButton(s);
        game.WaitFor(Running, "the miner to run while the button is held");

        game.X(c.away);
        s = game.WaitFor(Standing, "the hold to end when the app goes away");
        const Vec3 stopped = MinerPosition(s);
        std::this_thread::sleep_for(400ms);
        s = game.State();
        EXPECT_TRUE(Standing(s)) << s.dump(2);
        EXPECT_LT(Distance(MinerPosition(s), stopped), 1e-3) << s.dump(2);

        game.X(c.back);
        std::this_thread::sleep_for(400ms);
        s = game.State();
        EXPECT_TRUE(Standing(s)) << "the pointer is still down, but its hold ended:\n" << s.dump(2);
        EXPECT_LT(Distance(MinerPosition(s), stopped), 1e-3) << s.dump(2);
        EXPECT_TRUE(Drawn(game.Picture("back"))) << "drawing again once back";

        game.ReleasePointer(); // the late release reaches nothing
        std::this_thread::sleep_for(200ms);
        game.RunAndStop();
        if (::testing::Test::HasFailure())
            break; // the next case would start from a broken state
    }
    game.Quit();
}

// Resizing the window: it keeps drawing at the new size, the UI is laid out
// anew and the button is pressed where it now is.
TEST(GameWindow, ResizedWindowKeepsDrawingAndItsButtonWorks)
{
    Game game("resize");
    ASSERT_TRUE(game.Open());
    engine::PixelImage before = game.Picture("before");
    EXPECT_EQ(before.width, WIDTH);
    EXPECT_EQ(before.height, HEIGHT);
    EXPECT_TRUE(Drawn(before));

    const struct {
        int width, height;
    } sizes[] = {{540, 720}, {300, 400}, {640, 360}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        game.X("windowsize " + game.window + " " + std::to_string(size.width) + " " + std::to_string(size.height));
        game.WaitFor(
            [&](const json& s) { return s["screen"]["width"] == size.width && s["screen"]["height"] == size.height; },
            "the screen to take the window's new size");
        // A frame or two at the new size before the picture.
        std::this_thread::sleep_for(300ms);
        const engine::PixelImage after = game.Picture("after-" + std::to_string(size.width));
        EXPECT_EQ(after.width, size.width);
        EXPECT_EQ(after.height, size.height);
        EXPECT_TRUE(Drawn(after));
        game.RunAndStop();
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_TRUE(game.Alive());
    game.Quit();
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!OnPath(tool)) {
            std::printf("Skipped: %s is not installed here (scripts/setup.sh installs it)\n", tool);
            return 77;
        }
    workRoot = fs::path(MINER_TEST_WORK_DIR) / std::to_string(::getpid());
    fs::remove_all(workRoot);
    fs::create_directories(workRoot);
    XServer x;
    std::string error;
    if (!x.Start(workRoot, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The game and xdotool go to that server, and nowhere else.
    ::setenv("DISPLAY", x.display.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
    std::string root;
    if (!Run("xdotool search --maxdepth 0 --name ''", &root, false) || root.empty()) {
        std::fprintf(stderr, "no root window on %s: %s\n", x.display.c_str(), root.c_str());
        return 1;
    }
    rootWindow = root.substr(0, root.find('\n'));
    const int result = RUN_ALL_TESTS();
    if (result == 0)
        fs::remove_all(workRoot);
    return result;
}

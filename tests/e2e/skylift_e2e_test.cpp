// Runs the real skylift binary and checks its exit codes, messages and log.

#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "local_http_server.h"
#include "run_program.h"

namespace {

using e2e::Child;
using e2e::Environment;
using e2e::Finish;
using e2e::FinishWithin;
using e2e::ReadFile;
using e2e::Result;

const std::string kFixtures = SKY_E2E_FIXTURES;

// Only builds the path and creates nothing. The process id keeps test processes running side by
// side apart, while the same leaf gives the same path within one process: in process 4711,
// "demo.log" ends as skylift_e2e_4711_demo.log.
std::string TempPath(const std::string& leaf) {
    return testing::TempDir() + "skylift_e2e_" + std::to_string(getpid()) + "_" + leaf;
}

// The environment of a run: ours, with settings and the run logs kept out of $HOME, the
// information lines on the terminal (the checks read them there), and these overrides.
std::vector<std::string> RunEnvironment(const std::vector<std::string>& overrides) {
    std::vector<std::string> all{"SKYLIFT_DATA_DIR=" + TempPath("data"),
                                 "XDG_STATE_HOME=" + TempPath("state"), "SKYLIFT_LOG=info"};
    // The test's own overrides win over the defaults above.
    for (const auto& o : overrides) {
        const std::string key = o.substr(0, o.find('='));
        std::erase_if(all, [&](const std::string& kv) { return kv.substr(0, kv.find('=')) == key; });
        all.push_back(o);
    }
    return Environment(all);
}

// Starts argv[0] (a path) with our environment and these overrides.
Child SpawnProgram(std::vector<std::string> argv, const std::vector<std::string>& envOverrides) {
    return e2e::SpawnProgram(std::move(argv), RunEnvironment(envOverrides));
}

Child Spawn(const std::vector<std::string>& args, const std::vector<std::string>& envOverrides) {
    std::vector<std::string> argv{SKYLIFT_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return SpawnProgram(std::move(argv), envOverrides);
}

Result RunSkylift(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return Finish(Spawn(args, env));
}

// Runs the game in a mount namespace of its own (as the mapped root of a user namespace), after
// the shell commands `setup` ran there: system folders can be hidden and folders made read-only
// without touching the machine.
const char kUnshare[] = "/usr/bin/unshare";
bool PrivateMountsWork() {
    static const bool works = [] {
        if (access(kUnshare, X_OK) != 0) return false;
        return Finish(SpawnProgram({kUnshare, "-rm", "true"}, {})).exitCode == 0;
    }();
    return works;
}

Result RunWithPrivateMounts(const std::string& setup, const std::vector<std::string>& args,
                            const std::vector<std::string>& env) {
    std::vector<std::string> argv{kUnshare,      "-rm", "sh", "-ec", setup + "\nexec \"$0\" \"$@\"",
                                  SKYLIFT_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return Finish(SpawnProgram(std::move(argv), env));
}

// The pixels of a PNG as RGBA, top row first; empty when it cannot be read.
std::vector<uint8_t> ReadPng(const std::string& path, int* width, int* height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    *width = int(image.width);
    *height = int(image.height);
    return pixels;
}

size_t Count(const std::string& text, const std::string& fragment) {
    size_t n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}

// One row of the table below. The env entries have the form NAME=value, and the output fragments
// may appear in any order.
struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    int exitCode;
    std::vector<std::string> output;  ///< fragments the output must hold
};

// Names the case in ctest's list instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Holds no state; it only ties the test body to the table of cases.
class Cli : public testing::TestWithParam<Case> {};

TEST_P(Cli, ExitCodeAndMessage) {
    const Case& c = GetParam();
    Result r = RunSkylift(c.args, c.env);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    for (const auto& fragment : c.output)
        EXPECT_NE(r.output.find(fragment), std::string::npos) << "missing: " << fragment << "\n" << r.output;
}

const std::string kHeadless = "--headless";
// A real window without a display (SDL's offscreen driver). Mesa's software driver keeps
// allocations until exit, which LeakSanitizer would report as leaks inside the driver.
const std::vector<std::string> kWindowed = {"SDL_VIDEODRIVER=offscreen", "ASAN_OPTIONS=detect_leaks=0"};

INSTANTIATE_TEST_SUITE_P(
    Skylift, Cli,
    testing::Values(
        Case{"Help",
             {"--help"},
             {},
             0,
             {"Usage: skylift", "--headless", "--input FILE", "--record-input FILE", "--end-state FILE"}},
        Case{"Version", {"--version"}, {}, 0, {"skylift " SKY_VERSION}},
        Case{"UnknownOption", {"--bogus"}, {}, 2, {"unknown option \"--bogus\"", "skylift --help"}},
        Case{"BadNumber", {kHeadless, "--frames", "-3"}, {}, 2, {"--frames: \"-3\" is not a whole number"}},
        Case{"MissingValue", {kHeadless, "--scene"}, {}, 2, {"--scene needs a value"}},
        Case{"BadAdsMode", {kHeadless, "--ads", "loud"}, {}, 2, {"--ads: \"loud\" is not an ads mode"}},
        Case{"BackKeyWithoutAdsEndsAtOnce",
             {kHeadless, "--ads", "none", "--frames", "100", "--input", kFixtures + "/scripts/back_key.txt"},
             {},
             0,
             {"advertising is off for this run", "AdsManager: closing the app", "ran 6 frames"}},
        Case{"FlagWithValue", {"--headless=yes"}, {}, 2, {"--headless takes no value"}},
        Case{"SceneNameWithPath", {kHeadless, "--scene", "../etc"}, {}, 2, {"is not a scene name"}},
        Case{"ScreenshotNeedsWindow",
             {kHeadless, "--screenshot", "x.png"},
             {},
             2,
             {"--screenshot needs a window"}},
        Case{"MissingScene",
             {kHeadless, "--scene", "Nowhere", "--frames", "1"},
             {},
             2,
             {"no scene \"Nowhere\""}},
        Case{"BrokenScene",
             {kHeadless, "--scene", "Broken", "--frames", "1"},
             {"SKYLIFT_ASSET_DIR=" + kFixtures + "/assets"},
             2,
             {"cannot load scene \"Broken\"",
              "scenes/Broken.json:/objects/1: \"position\": expected an array of 3"}},
        Case{"MissingAssetDir",
             {kHeadless, "--frames", "1"},
             {"SKYLIFT_ASSET_DIR=" + kFixtures + "/nowhere"},
             2,
             {"content folder", "not found"}},
        Case{"DefaultSceneIsMainMenuWhenPresent",
             {kHeadless, "--frames", "3"},
             {"SKYLIFT_ASSET_DIR=" + kFixtures + "/menu_assets"},
             0,
             {"loaded scene \"MainMenu\"", "ran 3 frames"}},
        Case{"BadInputScript",
             {kHeadless, "--scene", "Demo", "--frames", "5", "--input", kFixtures + "/scripts/bad_input.txt"},
             {},
             2,
             {"bad_input.txt: line 4: unknown key \"Banana\""}},
        Case{"MissingInputScript",
             {kHeadless, "--scene", "Demo", "--input", kFixtures + "/scripts/none.txt"},
             {},
             2,
             {"none.txt: cannot open the file"}},
        Case{"RecordInputWhereNoFileCanBe",
             {kHeadless, "--scene", "Demo", "--frames", "1", "--record-input", "/nonexistent/dir/keys.txt"},
             {},
             2,
             {"--record-input: /nonexistent/dir/keys.txt: cannot create the file"}},
        Case{"EndStateWhereNoFileCanBe",
             {kHeadless, "--scene", "Demo", "--frames", "1", "--end-state", "/nonexistent/dir/state.txt"},
             {},
             1,
             {"--end-state: cannot write \"/nonexistent/dir/state.txt\"", "ran 1 frames"}},
        Case{"InputScriptPlays",
             {kHeadless, "--scene", "Demo", "--frames", "40", "--input",
              kFixtures + "/scripts/good_input.txt"},
             {},
             0,
             {"input script line 5: ", "ran 40 frames"}},
        Case{
            "LevelOutsideTheList", {kHeadless, "--level", "25"}, {}, 2, {"--level 25: there is no level 25"}},
        Case{"LevelNotANumber",
             {kHeadless, "--level", "two"},
             {},
             2,
             {"--level: \"two\" is not a level number"}},
        Case{"LevelWithCampaign",
             {kHeadless, "--level", "1", "--campaign"},
             {},
             2,
             {"--level and --campaign"}},
        Case{"AlbumSetsUpItsOwnRun",
             {"--album", "shots", "--headless"},
             {},
             2,
             {"--album cannot go with --headless"}},
        Case{"ViewsNeedTheAlbum", {"--views", "city"}, {}, 2, {"--views chooses views of the album"}},
        Case{"AlbumViewUnknown",
             {"--album", "shots", "--views", "city,moon"},
             {},
             2,
             {"the album has no view \"moon\" (its views: airfield, city,"}},
        Case{"LevelWithAnotherScene",
             {kHeadless, "--level", "1", "--scene", "MainMenu"},
             {},
             2,
             {"--level opens the game scene"}},
        Case{"AutopilotPlaysTheGameScene",
             {kHeadless, "--autopilot", "--scene", "Demo"},
             {},
             2,
             {"the autopilot plays the game scene"}},
        // No display to open, whether SDL is told which driver to use or left to pick one (it
        // would fall back to a driver that shows nothing).
        Case{"NoWindow",
             {"--scene", "Demo", "--frames", "1"},
             {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"},
             2,
             {"cannot open a window: no display"}},
        Case{"NoDisplayIsNoSilentOffscreenRun",
             {"--scene", "Demo", "--frames", "1"},
             {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="},
             2,
             {"cannot open a window: no display"}},
        // The font ships with the content: a content folder without it is refused at once.
        Case{"ContentWithoutItsFont",
             {"--scene", "Broken", "--frames", "1"},
             {"SDL_VIDEODRIVER=offscreen", "ASAN_OPTIONS=detect_leaks=0",
              "SKYLIFT_ASSET_DIR=" + kFixtures + "/assets"},
             2,
             {"the font " + kFixtures + "/assets/fonts/DejaVuSans.ttf cannot be opened", "is incomplete"}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(SkyliftRun, HeadlessDemoWritesItsLog) {
    const std::string log = TempPath("demo.log");
    std::remove(log.c_str());
    // 60 steps of 0.0166667 s make 1.000002 s of game time, just past one second, so exactly one
    // Spinner report is due. With 0.0166666 the sum would be 0.999996 s and the report would be
    // missing.
    Result r = RunSkylift({"--headless", "--scene", "Demo", "--frames", "60", "--fixed-dt", "0.0166667",
                           "--seed", "7", "--log", log});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::string text = ReadFile(log);
    EXPECT_NE(text.find("seed 7"), std::string::npos) << text;
    EXPECT_NE(text.find("[info] demo: Beacon starts blinking"), std::string::npos) << text;
    EXPECT_NE(text.find("[info] demo: Spinner report 1, turned to"), std::string::npos) << text;
    EXPECT_EQ(text.find("demo: Spinner report 2"), std::string::npos)
        << "one report per second of game time\n"
        << text;
    EXPECT_NE(text.find("ran 60 frames"), std::string::npos) << text;
    std::remove(log.c_str());
}

// A run started on a level writes only what its marker writes: the tutorial is not marked over.
TEST(SkyliftRun, LevelOptionStartsTheLevel) {
    const std::string log = TempPath("level.log"), data = TempPath("level_data");
    // The folder must start empty: a settings file left by an earlier run could already hold
    // either of the entries checked below.
    std::filesystem::remove_all(data);
    Result r = RunSkylift({"--headless", "--level", "1", "--frames", "20", "--log", log},
                          {"SKYLIFT_DATA_DIR=" + data});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::string text = ReadFile(log), settings = ReadFile(data + "/settings.json");
    EXPECT_NE(text.find("starting level 1"), std::string::npos) << text;
    EXPECT_EQ(text.find("[error]"), std::string::npos) << text;
    EXPECT_NE(settings.find("\"lastPlayedLevel\": 1"), std::string::npos) << settings;
    // Means something only because the check above has shown that the settings file was written.
    EXPECT_EQ(settings.find("TutorialOver"), std::string::npos) << settings;
    std::remove(log.c_str());
    std::filesystem::remove_all(data);
}

// What the keyboard did in a run, recorded, replays to the very state the run ended in: the
// autopilot's ten seconds in the rings of level 1, then the same frames from the script alone.
TEST(SkyliftRun, ARecordedRunReplaysToTheSameEndState) {
    const std::string keys = TempPath("recorded.txt"), flown = TempPath("flown.txt"),
                      replayed = TempPath("replayed.txt");
    Result r = RunSkylift({"--headless", "--level", "1", "--seed", "3", "--frames", "600", "--autopilot",
                           "--pilot-device", "keyboard", "--record-input", keys, "--end-state", flown});
    EXPECT_EQ(r.exitCode, 1) << "not won in ten seconds\n" << r.output;
    const std::string script = ReadFile(keys);
    EXPECT_NE(script.find("# Replay, from the settings the run started with: skylift --headless --seed 3 "
                          "--level 1 --input FILE\n"),
              std::string::npos)
        << script;
    EXPECT_NE(script.find(" key_down "), std::string::npos) << script;
    EXPECT_NE(script.find("\n# 600 frames\n"), std::string::npos) << script;

    r = RunSkylift({"--headless", "--level", "1", "--seed", "3", "--frames", "600", "--input", keys,
                    "--end-state", replayed});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::string end = ReadFile(flown);
    EXPECT_NE(end.find("frame 600\nscene Game\nlevel 1 playing\nhelicopter "), std::string::npos) << end;
    EXPECT_EQ(ReadFile(replayed), end);
    for (const auto& f : {keys, flown, replayed}) std::remove(f.c_str());
}

// The chase of level 5 with GO pressed and the helicopter never flying: the car gets away at
// about frame 1200. The run goes on well past the frame (about 3800) at which the car would have
// reached its last detector, whose bound LevelSuccess once turned the failure into a win.
TEST(SkyliftRun, ALostChaseStaysLost) {
    const std::string log = TempPath("chase.log"), data = TempPath("chase_data");
    std::filesystem::remove_all(data);
    Result r = RunSkylift({"--headless", "--level", "5", "--frames", "6000", "--input",
                           kFixtures + "/scripts/go.txt", "--data-dir", data, "--log", log});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::string text = ReadFile(log), settings = ReadFile(data + "/settings.json");
    EXPECT_NE(text.find("level 5 is lost"), std::string::npos) << text;
    EXPECT_EQ(text.find("Chase complete"), std::string::npos) << text;
    EXPECT_EQ(settings.find("LevelsStar5"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("\"Coins\""), std::string::npos) << settings;
    EXPECT_NE(settings.find("\"lastPlayedLevel\": 5"), std::string::npos) << "RETRY replays it\n" << settings;
    std::remove(log.c_str());
    std::filesystem::remove_all(data);
}

// A house ad whose picture does not decode: SDL's error text for it, kept per thread on the
// network thread, is freed as that thread ends (under the sanitizers a leak would fail the run).
TEST(SkyliftRun, ABrokenHouseAdPictureLeavesNothingBehind) {
    const std::string png = ReadFile(kFixtures + "/../../assets/ads/house_rotor_rush.png");
    ASSERT_GT(png.size(), 64u);
    std::mutex mutex;
    std::string pictureUrl;
    adstest::LocalHttpServer server([&](const std::string& path) {
        std::lock_guard lock(mutex);
        if (path == "/house.json")
            return adstest::Reply::Text(R"({"adsUnits": [{"imgurl": ")" + pictureUrl +
                                        R"(", "adurl": "https://example.com"}]})");
        // The header is sound, the data after it is not.
        if (path == "/broken.png")
            return adstest::Reply::Text(png.substr(0, 33) + std::string(64, '\x13'), "image/png");
        return adstest::Reply::Status(404);
    });
    {
        std::lock_guard lock(mutex);
        pictureUrl = server.Url("/broken.png");
    }
    const std::string document = server.Url("/house.json");
    Result r;
    // The menu's frames run as fast as they can; enough of them for the pictures to arrive.
    for (int frames = 1500; frames <= 24000; frames *= 4) {
        r = RunSkylift({"--headless", "--ads", "none", "--frames", std::to_string(frames), "--data-dir",
                        TempPath("broken_picture")},
                       {"SKYLIFT_HOUSE_ADS_URL=" + document});
        if (r.output.find("cannot be decoded") != std::string::npos) break;
    }
    std::filesystem::remove_all(TempPath("broken_picture"));
    EXPECT_NE(r.output.find("the picture cannot be decoded"), std::string::npos) << r.output;
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("LeakSanitizer"), std::string::npos) << r.output;
}

// A first run: the autopilot flies into the tutorial, waits it out and wins level 0. It plays
// on fresh progress and leaves the player's settings alone, unless given a folder of its own.
TEST(SkyliftRun, AutopilotWinsLevelZeroAndSavesNothing) {
    // Must name the same folder that RunEnvironment sets by default, because the first run passes
    // no folder of its own.
    const std::string settings = TempPath("data") + "/settings.json";
    std::filesystem::remove_all(TempPath("data"));
    Result r = RunSkylift({"--headless", "--autopilot", "--seed", "3"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The leading newline ties the text to the start of a line.
    EXPECT_NE(r.output.find("\nlevel 0: won, 3 stars, "), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(settings));

    const std::string own = TempPath("autopilot_data");
    std::filesystem::remove_all(own);
    // The default SKYLIFT_DATA_DIR is still set for this run, so finding the settings in this
    // folder also shows that the option wins over the variable.
    r = RunSkylift({"--headless", "--autopilot", "--seed", "3", "--data-dir", own});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(ReadFile(own + "/settings.json").find("\"LevelsStar0\""), std::string::npos);
    std::filesystem::remove_all(own);
}

TEST(SkyliftRun, TermSignalStopsCleanly) {
    const std::string log = TempPath("signal.log");
    std::remove(log.c_str());
    // No frame limit is given, so the child plays on until the signal arrives.
    Child child = Spawn({"--headless", "--scene", "Demo", "--log", log}, {});
    // Must stop the test here: kill with pid -1 would signal every process the user is allowed to
    // signal.
    ASSERT_GE(child.pid, 0);
    // Wait until the loop runs (a hang guard, not a speed check), then ask it to stop.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (ReadFile(log).find("demo: Spinner report 1") == std::string::npos &&
           std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Sent even when the wait above timed out, so that Finish is not left waiting for a child that
    // was never asked to stop.
    kill(child.pid, SIGTERM);
    Result r = Finish(child);
    EXPECT_EQ(r.exitCode, 128 + SIGTERM) << r.output;
    // The exit code alone would also fit a child killed outright by the signal; this line in the
    // log shows that the program handled it.
    EXPECT_NE(ReadFile(log).find("stopped by signal 15"), std::string::npos) << ReadFile(log);
    std::remove(log.c_str());
}

// With no sound device the terminal shows our log only: neither ALSA's nor OpenAL's own error
// lines, and the fallback to silence once.
TEST(SkyliftRun, NoSoundDeviceLeavesOnlyOurLine) {
    std::vector<std::string> env = kWindowed;
    env.insert(env.end(), {"ALSOFT_CONF=" + kFixtures + "/audio/no-device.conf", "ALSOFT_LOGLEVEL="});
    Result r = RunSkylift({"--scene", "Demo", "--frames", "2"}, env);
    // Stops on a failed run, whose error output would only confuse the line checks below.
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("ALSA lib"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("AL lib"), std::string::npos) << r.output;
    std::istringstream lines(r.output);
    int fallback = 0;
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 tests just the start of the line. As stderr shares the pipe, lines
        // printed by the libraries themselves would be caught here too.
        EXPECT_EQ(line.rfind("[", 0), 0u) << "not a line of our log: " << line;
        fallback += line.find("no sound device could be opened") != std::string::npos;
    }
    EXPECT_EQ(fallback, 1) << r.output;
}

// F12 writes the frame to the pictures folder (made when missing) under a time-stamped name.
TEST(SkyliftRun, F12SavesAScreenshotToThePicturesFolder) {
    const std::string pictures = TempPath("pictures") + "/Shots";
    const std::string log = TempPath("f12.log");
    std::filesystem::remove_all(TempPath("pictures"));
    std::remove(log.c_str());
    std::vector<std::string> env = kWindowed;
    env.push_back("XDG_PICTURES_DIR=" + pictures);
    Result r = RunSkylift({"--scene", "Demo", "--frames", "30", "--resolution", "640x360", "--log", log,
                           "--input", kFixtures + "/scripts/f12.txt"},
                          env);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::filesystem::path> shots;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(pictures, ec)) shots.push_back(e.path());
    ASSERT_EQ(shots.size(), 1u) << r.output;
    const std::string name = shots[0].filename().string();
    EXPECT_TRUE(name.rfind("skylift-", 0) == 0 && name.ends_with(".png")) << name;
    EXPECT_EQ(ReadFile(shots[0]).substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_NE(ReadFile(log).find("screenshot saved to " + shots[0].string()), std::string::npos)
        << ReadFile(log);
    std::filesystem::remove_all(TempPath("pictures"));
    std::remove(log.c_str());
}

// The real game with the keyboard alone: the script walks the menu, the hangar and the options
// screen (see its comments), and what it chose is in the settings file when the run ends.
TEST(SkyliftRun, KeyboardAloneSetsTheOptions) {
    const std::string data = TempPath("keyboard");
    std::filesystem::remove_all(data);
    Result r = RunSkylift({"--headless", "--ads", "none", "--frames", "445", "--data-dir", data, "--input",
                           kFixtures + "/../scenes/input/menus_keyboard.txt"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::string settings = ReadFile(data + "/settings.json");
    for (const char* entry :
         {"\"EngineVolume\": 90", "\"EffectsVolume\": 80", "\"MusicVolume\": 80", "\"GraphicsQuality\": 2",
          "\"Fullscreen\": 1", "\"LeftHandMode\": 0", "\"Sounds\": 0", "\"FrameRateLimit\": 30"})
        EXPECT_NE(settings.find(entry), std::string::npos) << "missing " << entry << "\n" << settings;
    std::filesystem::remove_all(data);
}

// A crash (here a signal sent from outside, which reaches the same handler) leaves a report in
// the data folder; the next start mentions it once and the one after says nothing.
TEST(SkyliftRun, CrashLeavesAReportTheNextStartMentionsOnce) {
    struct Case {
        int signal;
        const char* name;
    };
    for (const Case& c : {Case{SIGSEGV, "SIGSEGV"}, Case{SIGABRT, "SIGABRT"}}) {
        SCOPED_TRACE(c.name);
        const std::string data = TempPath(std::string("crash_") + c.name);
        const std::string log = data + ".log";
        std::filesystem::remove_all(data);
        std::remove(log.c_str());
        Child child = Spawn({"--headless", "--scene", "Demo", "--data-dir", data, "--log", log}, {});
        ASSERT_GE(child.pid, 0);
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (ReadFile(log).find("demo: Spinner report 1") == std::string::npos &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(child.pid, c.signal);
        Result crashed = Finish(child);
        EXPECT_EQ(crashed.exitCode, 128 + c.signal) << crashed.output;
        // Reports are kept with the run logs, in the state folder.
        const std::string reports = TempPath("state") + "/skylift";
        EXPECT_NE(
            crashed.output.find(std::string("skylift: crashed (") + c.name + "); a report is in " + reports),
            std::string::npos)
            << crashed.output;

        const std::string report = ReadFile(reports + "/crash.txt");
        const std::string signalLine = "signal: " + std::to_string(c.signal) + " (" + c.name + ")";
        for (const std::string& fragment : {std::string("version: skylift " SKY_VERSION " (commit "),
                                            signalLine, std::string("back-trace:\n"), std::string("(main+"),
                                            "sent by: process " + std::to_string(getpid()) + "\n"})
            EXPECT_NE(report.find(fragment), std::string::npos) << "missing: " << fragment << "\n" << report;
        // A signal sent by a process carries no faulting address.
        EXPECT_EQ(report.find("address:"), std::string::npos) << report;

        // The next start says so in the log and, with a window, once on screen.
        const std::string mention = "the previous run crashed with signal " + signalLine.substr(8);
        const std::string notice = "on screen: Skylift closed unexpectedly last time. A report is in ";
        Result next = RunSkylift({"--scene", "Demo", "--frames", "20", "--data-dir", data}, kWindowed);
        EXPECT_EQ(next.exitCode, 0) << next.output;
        EXPECT_EQ(Count(next.output, mention), 1u) << next.output;
        EXPECT_EQ(Count(next.output, notice), 1u) << next.output;
        EXPECT_FALSE(std::filesystem::exists(reports + "/crash.txt"));

        Result after = RunSkylift({"--scene", "Demo", "--frames", "2", "--data-dir", data}, kWindowed);
        EXPECT_EQ(after.output.find("previous run crashed"), std::string::npos) << after.output;
        EXPECT_EQ(after.output.find(notice), std::string::npos) << after.output;
        std::filesystem::remove_all(reports);
        std::filesystem::remove_all(data);
        std::remove(log.c_str());
    }
}

// The terminal shows warnings and errors only, unless asked for more; every run keeps its log,
// with information lines, in the state folder beside the logs of the four runs before it.
TEST(SkyliftRun, QuietTerminalAndTheLogsOfTheLastRuns) {
    const std::string state = TempPath("state_quiet");
    std::filesystem::remove_all(state);
    for (int run = 1; run <= 6; ++run) {
        Result r =
            RunSkylift({"--headless", "--scene", "Demo", "--frames", "5", "--seed", std::to_string(run)},
                       {"SKYLIFT_LOG=", "XDG_STATE_HOME=" + state});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.output.find("[info]"), std::string::npos) << r.output;
    }
    const std::string logs = state + "/skylift/";
    for (int back = 0; back < 5; ++back) {
        const std::string text =
            ReadFile(logs + (back == 0 ? "skylift.log" : "skylift." + std::to_string(back) + ".log"));
        EXPECT_NE(text.find(", seed " + std::to_string(6 - back)), std::string::npos) << back << ": " << text;
        EXPECT_NE(text.find("[info] loaded scene \"Demo\""), std::string::npos) << text;
    }
    EXPECT_FALSE(std::filesystem::exists(logs + "skylift.5.log"));

    for (const auto& [args, env] :
         {std::pair<std::vector<std::string>, std::string>{{"--verbose"}, "SKYLIFT_LOG="},
          {{}, "SKYLIFT_LOG=info"}}) {
        std::vector<std::string> all{"--headless", "--scene", "Demo", "--frames", "5"};
        all.insert(all.end(), args.begin(), args.end());
        Result r = RunSkylift(all, {env, "XDG_STATE_HOME=" + state});
        EXPECT_NE(r.output.find("[info] loaded scene \"Demo\""), std::string::npos) << env << "\n"
                                                                                    << r.output;
    }
    std::filesystem::remove_all(state);
}

// A file named on the command line that is a FIFO nothing reads would block the run for good, at
// its start or at its end: each is refused at once with the reason, and the run fails.
TEST(SkyliftRun, OutputToAPipeNobodyReadsIsRefused) {
    const struct {
        const char* option;
        bool windowed;
        const char* message;
    } cases[] = {
        {"--log", false, "cannot write the log file \"FIFO\": it is a pipe that nothing reads"},
        {"--record-input", false,
         "--record-input: FIFO: cannot create the file: it is a pipe that nothing reads"},
        {"--end-state", false, "--end-state: cannot write \"FIFO\": it is a pipe that nothing reads"},
        {"--screenshot", true, "screenshot FIFO cannot be written: it is a pipe that nothing reads"},
    };
    const std::string fifo = TempPath("output.fifo");
    for (const auto& c : cases) {
        std::remove(fifo.c_str());
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::vector<std::string> args{"--scene", "Demo", "--frames", "2", c.option, fifo};
        if (!c.windowed) args.insert(args.begin(), "--headless");
        Result r = FinishWithin(Spawn(args, c.windowed ? kWindowed : std::vector<std::string>{}), 120);
        EXPECT_NE(r.exitCode, 0) << c.option << "\n" << r.output;
        std::string message = c.message;
        message.replace(message.find("FIFO"), 4, fifo);
        EXPECT_NE(r.output.find(message), std::string::npos) << c.option << "\n" << r.output;
    }
    std::remove(fifo.c_str());
}

// The texts are drawn with the font the content ships, not one of the system's: with the
// system's font folder hidden, a line of Latin, Cyrillic and Greek letters is still drawn.
TEST(SkyliftRun, TextIsDrawnWithTheSystemFontsHidden) {
    if (!PrivateMountsWork()) GTEST_SKIP() << "no private mount namespace here (unshare -rm)";
    const std::string shot = TempPath("lettering.png");
    std::remove(shot.c_str());
    std::vector<std::string> env = kWindowed;
    env.push_back("SKYLIFT_ASSET_DIR=" + kFixtures + "/font_assets");
    Result r = RunWithPrivateMounts(
        "if [ -d /usr/share/fonts ]; then mount -t tmpfs none /usr/share/fonts; fi\n"
        "test ! -e /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        {"--scene", "Lettering", "--frames", "3", "--resolution", "800x450", "--screenshot", shot}, env);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    int w = 0, h = 0;
    const std::vector<uint8_t> pixels = ReadPng(shot, &w, &h);
    ASSERT_EQ(w, 800);
    // White letters on black (with no text the picture is black).
    size_t white = 0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        white += pixels[i] > 200 && pixels[i + 1] > 200 && pixels[i + 2] > 200;
    EXPECT_GT(white, size_t(w * h) / 200) << "white pixels: " << white;
    EXPECT_EQ(r.output.find("drawn as '?'"), std::string::npos) << r.output;
    std::remove(shot.c_str());
}

// The album draws the same pictures on every run, and each shows something (not one colour):
// a level in the storm held over the sea (rain, rings, HUD) and the hangar reached by a tap.
TEST(SkyliftRun, AlbumIsTheSameOnEveryRun) {
    const std::vector<std::string> views = {"storm-sea", "hangar"};
    std::vector<std::vector<std::string>> files(2);
    for (int run = 0; run < 2; ++run) {
        const std::string dir = TempPath("album" + std::to_string(run));
        std::filesystem::remove_all(dir);
        Result r =
            RunSkylift({"--album", dir, "--resolution", "320x200", "--views", "storm-sea,hangar"}, kWindowed);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("album: 2 of 2 pictures in " + dir), std::string::npos) << r.output;
        for (const std::string& view : views)
            files[size_t(run)].push_back(ReadFile(dir + "/" + view + ".png"));
        if (run == 1) continue;
        for (const std::string& view : views) {
            int w = 0, h = 0;
            const std::vector<uint8_t> pixels = ReadPng(dir + "/" + view + ".png", &w, &h);
            ASSERT_EQ(w, 320) << view;
            ASSERT_EQ(h, 200) << view;
            std::map<uint32_t, size_t> colours;
            for (size_t i = 0; i + 3 < pixels.size(); i += 4)
                ++colours[uint32_t(pixels[i]) << 16 | uint32_t(pixels[i + 1]) << 8 | pixels[i + 2]];
            size_t commonest = 0;
            for (const auto& [colour, n] : colours) commonest = std::max(commonest, n);
            EXPECT_GT(colours.size(), 100u) << view;
            EXPECT_LT(commonest, size_t(w * h) / 2) << view;
        }
    }
    for (size_t i = 0; i < views.size(); ++i) {
        EXPECT_FALSE(files[0][i].empty()) << views[i];
        EXPECT_TRUE(files[0][i] == files[1][i]) << views[i] << " differs between two runs";
    }
    for (int run = 0; run < 2; ++run) std::filesystem::remove_all(TempPath("album" + std::to_string(run)));
}

// A data folder that cannot be written is said on screen once, and the game goes on.
TEST(SkyliftRun, ReadOnlyDataFolderIsSaidOnScreenOnce) {
    if (!PrivateMountsWork()) GTEST_SKIP() << "no private mount namespace here (unshare -rm)";
    const std::string data = TempPath("read_only");
    std::filesystem::remove_all(data);
    // A folder the game used before (its lock file is there): only saving fails.
    ASSERT_EQ(RunSkylift({"--headless", "--frames", "2", "--data-dir", data}).exitCode, 0);
    Result r = RunWithPrivateMounts(
        "mount --bind '" + data + "' '" + data + "'\nmount -o remount,bind,ro '" + data + "'",
        {"--frames", "60", "--ads", "none", "--data-dir", data}, kWindowed);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Count(r.output, "on screen: Progress cannot be saved: the folder " + data +
                                  " cannot be written (Read-only file system)"),
              1u)
        << r.output;
    EXPECT_NE(r.output.find("ran 60 frames"), std::string::npos) << r.output;
    std::filesystem::remove_all(data);
}

}  // namespace

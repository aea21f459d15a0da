// skylift: reads the command line, opens the window (or runs headless), loads the first scene
// and runs the loop until the window closes, --frames runs out, or SIGINT / SIGTERM arrives.
//
// Exit codes: 0 a finished run; 1 a run that failed at its end (the screenshot, an autopilot
// level not won with 3 stars); 2 a bad command line, an input script, scene or font that cannot
// be read, or no window; 128 + signal number after SIGINT / SIGTERM (the run still closes
// cleanly).

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Album.h"
#include "BuildInfo.h"
#include "EndState.h"
#include "IconArt.h"
#include "ScreenNotice.h"
#include "ScreenshotKey.h"
#include "adsdk/BuildSettings.h"
#include "adsdk/DesktopAds.h"
#include "audio/AudioSystem.h"
#include "autopilot/AutopilotRun.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/OutputFile.h"
#include "core/Random.h"
#include "data/DataError.h"
#include "flow/GameManager.h"
#include "flow/LevelLaunch.h"
#include "input/Gamepads.h"
#include "input/InputDevice.h"
#ifdef SKYLIFT_HAS_WINDOW
#include "input/ControllerMappings.h"
#include "render/Font.h"
#endif
#include "loop/Engine.h"
#include "loop/FramePacing.h"
#include "loop/InputScript.h"
#include "menu/MainMenuUiManager.h"
#include "menu/OptionsScreen.h"
#include "physics/PhysicsWorld.h"
#include "render/Window.h"
#include "store/SettingsStore.h"
#include "system/CrashReport.h"
#include "system/MainThread.h"
#include "system/OpenAddress.h"
#include "system/PicturesFolder.h"
#include "system/StateFolder.h"
#include "ui/Navigation.h"
#include "ui/UiSystem.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr double kDefaultFrameTime = 1.0 / 60;
// The run logs kept in the state folder: this run's and the ones before it.
constexpr int kRunLogsKept = 5;

const char kUsage[] =
    "Usage: skylift [options]\n"
    "\n"
    "  --headless            no window, no GPU, no sound; fixed frame time\n"
    "  --scene NAME          first scene (default: MainMenu)\n"
    "  --level N             open the game scene with level N started, as if its marker had been\n"
    "                        touched (the tutorial counts as over for this run)\n"
    "  --frames N            stop after N frames (exit code 0)\n"
    "  --fixed-dt SECONDS    frame time of a fixed-step run (default 1/60; windowed runs use real time\n"
    "                        unless this is given)\n"
    "  --data-dir DIR        where settings are saved (default $SKYLIFT_DATA_DIR, $XDG_DATA_HOME/skylift\n"
    "                        or ~/.local/share/skylift)\n"
    "  --input FILE          replay an input script (lines of FRAME ACTION ARGS)\n"
    "  --record-input FILE   write the keys and pointer events of this run as an input script\n"
    "  --end-state FILE      write the state the run ends in (frame, level and outcome, the\n"
    "                        helicopter's pose, mission counters, stars, coins) for replays\n"
    "  --log FILE            append the log to FILE as well (information and above)\n"
    "  --verbose             print information on the terminal too, not only warnings and errors\n"
    "  --windowed            open in a window (default)\n"
    "  --fullscreen          open full screen\n"
    "  --resolution WxH      window size (default 1280x720)\n"
    "  --screenshot FILE     write the last frame as a PNG at the end of the run\n"
    "  --seed N              seed the random numbers (default: a random seed, written to the log)\n"
    "  --autopilot           the autopilot flies the level in play (or flies to the next level to win\n"
    "                        and plays it), prints \"level N: won, S stars, T s, in view P%\" (or lost /\n"
    "                        timed out) and ends; exit code 0 only for 3 stars. P: the share of frames\n"
    "                        with the objective, within 250 m and ahead, in view clear of the HUD\n"
    "                        and of the helicopter itself\n"
    "  --campaign            the autopilot plays every level from 0 in order, one line each, then a\n"
    "                        summary; exit code 0 only when all are won with 3 stars. Both start from\n"
    "                        fresh progress and save nothing, unless --data-dir names a folder\n"
    "  --pilot-device DEVICE the autopilot plays through one device only: touch (default), keyboard\n"
    "                        or controller\n"
    "  --ads MODE            advertising: on (default), fail (every load fails), none (no ads),\n"
    "                        slow (ads load after a long wait)\n"
    "  --album DIR           render the album, a fixed set of views of the game, as DIR/NAME.png at\n"
    "                        the --resolution given (the same pictures on every run), and end\n"
    "  --views NAME,...      only these views of the album\n"
    "  --help                show this text\n"
    "  --version             show the version and the commit it was built from\n"
    "\n"
    "Environment: SKYLIFT_ASSET_DIR overrides the content folder; SKYLIFT_LOG=info or debug prints\n"
    "more; see skylift(6) for the others, the controls and the files (the log of the last runs is\n"
    "in $XDG_STATE_HOME/skylift, by default ~/.local/state/skylift).\n"
    "Exit codes: 0 done, 1 failed at the end of the run (or an autopilot level not won with 3 stars),\n"
    "2 bad options, content or no window,\n"
    "128+N stopped by signal N.\n";

struct Options {
    bool headless = false;
    std::string scene;  ///< empty: the default scene
    std::optional<uint64_t> frames;
    std::optional<double> fixedDt;
    std::string dataDir, inputFile, logFile, screenshot, recordInput, endState;
    bool windowed = false, fullscreen = false;
    int width = 1280, height = 720;
    std::optional<uint64_t> seed;
    std::optional<int32_t> level;
    bool autopilot = false, campaign = false;
    std::optional<skylift::autopilot::PilotDevice> pilotDevice;
    std::string ads = "on";
    bool help = false, version = false, verbose = false;
    std::string album;  ///< the album's folder; empty: a plain run
    std::vector<std::string> views;
    /// Every option given, as written (for the options that exclude each other).
    std::vector<std::string> given;
};

struct UsageError {
    std::string message;
};

template <class T>
bool ParseNumber(std::string_view text, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        return sky::ParseDecimal(text, &out);
    } else {
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && end == text.data() + text.size();
    }
}

bool IsSceneName(std::string_view name) {
    if (name.empty() || name.size() > 128) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-'))
            return false;
    return true;
}

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::optional<std::string> inlineValue;
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg.resize(eq);
        }
        auto flag = [&]() {
            if (inlineValue) throw UsageError{arg + " takes no value"};
        };
        auto value = [&]() -> std::string {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= argc) throw UsageError{arg + " needs a value"};
            return argv[++i];
        };
        auto bad = [&](const std::string& v, const char* what) {
            return UsageError{arg + ": \"" + v + "\" is not " + what};
        };
        o.given.push_back(arg);

        if (bool* f = arg == "--help" || arg == "-h" ? &o.help
                      : arg == "--version"           ? &o.version
                      : arg == "--headless"          ? &o.headless
                      : arg == "--windowed"          ? &o.windowed
                      : arg == "--fullscreen"        ? &o.fullscreen
                      : arg == "--autopilot"         ? &o.autopilot
                      : arg == "--campaign"          ? &o.campaign
                      : arg == "--verbose"           ? &o.verbose
                                                     : nullptr) {
            flag();
            *f = true;
        } else if (arg == "--scene") {
            o.scene = value();
            if (!IsSceneName(o.scene)) throw bad(o.scene, "a scene name (letters, digits, '_' and '-')");
        } else if (arg == "--frames") {
            std::string v = value();
            uint64_t n = 0;
            if (!ParseNumber(v, n)) throw bad(v, "a whole number of frames");
            o.frames = n;
        } else if (arg == "--fixed-dt") {
            std::string v = value();
            double dt = 0;
            if (!ParseNumber(v, dt) || !std::isfinite(dt) || dt <= 0 || dt > 1)
                throw bad(v, "a frame time in seconds (above 0, at most 1)");
            o.fixedDt = dt;
        } else if (arg == "--level") {
            std::string v = value();
            int32_t n = 0;
            if (!ParseNumber(v, n) || n < 0) throw bad(v, "a level number (0 or more)");
            o.level = n;
        } else if (arg == "--seed") {
            std::string v = value();
            uint64_t seed = 0;
            if (!ParseNumber(v, seed)) throw bad(v, "a whole number");
            o.seed = seed;
        } else if (arg == "--pilot-device") {
            std::string v = value();
            skylift::autopilot::PilotDevice device{};
            if (!skylift::autopilot::ParsePilotDevice(v, &device))
                throw bad(v, "a device (touch, keyboard or controller)");
            o.pilotDevice = device;
        } else if (arg == "--ads") {
            o.ads = value();
            if (o.ads != "on" && o.ads != "fail" && o.ads != "none" && o.ads != "slow")
                throw bad(o.ads, "an ads mode (on, fail, none or slow)");
        } else if (arg == "--resolution") {
            std::string v = value();
            size_t x = v.find_first_of("xX");
            int w = 0, h = 0;
            if (x == std::string::npos || !ParseNumber(std::string_view(v).substr(0, x), w) ||
                !ParseNumber(std::string_view(v).substr(x + 1), h) || w < 320 || h < 200 || w > 16384 ||
                h > 16384)
                throw bad(v, "a size WxH from 320x200 to 16384x16384");
            o.width = w;
            o.height = h;
        } else if (arg == "--views") {
            std::string v = value();
            for (size_t start = 0; start <= v.size();) {
                size_t comma = std::min(v.find(',', start), v.size());
                if (comma == start) throw bad(v, "a list of view names (NAME,NAME,...)");
                o.views.push_back(v.substr(start, comma - start));
                start = comma + 1;
            }
        } else if (std::string* path = arg == "--data-dir"       ? &o.dataDir
                                       : arg == "--album"        ? &o.album
                                       : arg == "--input"        ? &o.inputFile
                                       : arg == "--log"          ? &o.logFile
                                       : arg == "--screenshot"   ? &o.screenshot
                                       : arg == "--record-input" ? &o.recordInput
                                       : arg == "--end-state"    ? &o.endState
                                                                 : nullptr) {
            *path = value();
            if (path->empty()) throw UsageError{arg + " needs a non-empty value"};
        } else {
            throw UsageError{"unknown option \"" + std::string(argv[i]) + "\""};
        }
    }
    if (o.windowed && o.fullscreen) throw UsageError{"--windowed and --fullscreen exclude each other"};
    if (o.level && !o.scene.empty() && o.scene != "Game")
        throw UsageError{"--level opens the game scene; it cannot go with --scene " + o.scene};
    if (o.level && o.campaign) throw UsageError{"--level and --campaign exclude each other"};
    if ((o.autopilot || o.campaign) && !o.scene.empty() && o.scene != "Game")
        throw UsageError{"the autopilot plays the game scene; it cannot go with --scene " + o.scene};
    if (o.pilotDevice && !o.autopilot && !o.campaign)
        throw UsageError{"--pilot-device chooses the autopilot's device; it needs --autopilot or --campaign"};
    if (o.headless && !o.screenshot.empty())
        throw UsageError{"--screenshot needs a window; it cannot go with --headless"};
    if (!o.views.empty() && o.album.empty())
        throw UsageError{"--views chooses views of the album; it needs --album DIR"};
    for (const std::string& view : o.views) {
        const std::vector<std::string> known = skylift::AlbumViewNames();
        if (std::find(known.begin(), known.end(), view) == known.end()) {
            std::string list;
            for (const std::string& name : known) list += (list.empty() ? "" : ", ") + name;
            throw UsageError{"--views: the album has no view \"" + view + "\" (its views: " + list + ")"};
        }
    }
    if (!o.album.empty()) {
        // The album sets up every view itself; only the size, the log and the window go with it.
        for (const std::string& option : o.given)
            if (option != "--album" && option != "--views" && option != "--resolution" && option != "--log" &&
                option != "--verbose" && option != "--windowed")
                throw UsageError{"--album cannot go with " + option};
    }
    return o;
}

// SIGINT / SIGTERM only set this; the loop sees it, stops, and the run closes as usual.
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void OnStopSignal(int signalNumber) { gStopSignal = signalNumber; }

void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The settings store is open for the whole run and closed (flushed) on every way out of
// main, after the engine has torn the scene down, so writes made at removal reach the disk.
class StoreSession {
public:
    /// A session that is not `saved` keeps every setting in memory, starting from none.
    StoreSession(const std::string& dataDir, bool saved) {
        if (!saved) return;
        std::string dir = dataDir.empty() ? sky::DefaultDataDir() : dataDir;
        open_ = sky::SettingsStore::Get().Open(dir);
        if (!open_)
            sky::LogError("cannot open the settings store in \"" + dir + "\"; settings will not be saved");
    }
    ~StoreSession() {
        if (open_) sky::SettingsStore::Get().Close();
    }
    /// Saves what changed, for a run whose session is never closed (a page).
    void Flush() {
        if (open_) sky::SettingsStore::Get().Flush();
    }
    StoreSession(const StoreSession&) = delete;
    StoreSession& operator=(const StoreSession&) = delete;

private:
    bool open_ = false;
};

// ======== Systems: every module that plugs into the loop is added here, in loop order ========
// (the pads' frame start, then the window: its PollEvents feeds Input before anything reads it).
// Returns an error text when the run cannot go on.
std::string AddSystems(sky::Engine& engine, const Options& o, sky::InputScript& script,
                       sky::InputRecorder& recorder, std::unique_ptr<sky::ads::DesktopAds>& ads) {
    // Before the window: each frame of the pads begins before the window feeds its events.
    sky::AddGamepadFrames(engine);
    if (!o.headless) {
#ifdef SKYLIFT_HAS_WINDOW
        sky::WindowOptions window;
        window.width = o.width;
        window.height = o.height;
        window.fontFile = engine.AssetDir() + "/" + sky::kUiFontFile;
        window.iconSize = 64;
        window.iconRgba = skylift::DrawIconRgba(window.iconSize);
        // The command line wins over the options screen's saved choice.
        bool savedFullscreen = false;
        window.fullscreen =
            o.fullscreen ||
            (!o.windowed && skylift::OptionsScreen::SavedFullscreen(&savedFullscreen) && savedFullscreen);
        std::string error;
        auto system = sky::CreateWindowSystem(window, &error);
        if (!system) return "cannot open a window: " + error;
        engine.AddSystem(std::move(system));
        // The frames are kept (read back before they are shown) only when one is to be saved.
        sky::SetFrameCapture(!o.screenshot.empty());
#else
        return "this build has no window support; run with --headless";
#endif
    }
    // Hints name the controls of the device the player used last.
    sky::AddInputDeviceTracking(engine);
    sky::AddPhysics(engine);
    // Notices from other threads reach the game at the start of each frame; the ads' screen
    // reads input before the UI does, and draws after it.
    sky::AddMainThreadQueue(engine);
    sky::ads::DesktopAdsConfig adsConfig;
    sky::ads::ParseAdsMode(o.ads, &adsConfig.mode);
    // The album's pictures hold no ads: they would come and go with the worker thread's timing.
    if (!o.album.empty()) adsConfig.mode = sky::ads::AdsMode::None;
    adsConfig.catalogue = sky::ads::Build().catalogueAddress.empty() ? engine.AssetDir() + "/ads"
                                                                     : sky::ads::Build().catalogueAddress;
    ads = std::make_unique<sky::ads::DesktopAds>(engine, adsConfig);
    ads->Install();
    sky::ads::AddAdsScreenInput(engine, ads->Screen());
    auto* ui = engine.FindSystem<sky::UiSystem>();
    if (!ui) ui = sky::AddUi(engine);
    // Keyboard and controller reach the screens' controls; its highlight draws over the UI.
    sky::AddNavigation(engine);
    script.SetWidgetHook([ui, &recorder](const std::string& name, bool down) {
        recorder.Widget(name, down);
        return down ? ui->PressWidget(name) : ui->ReleaseWidget(name);
    });
#ifdef SKYLIFT_HAS_WINDOW
    if (!o.headless) {
        // The UI lays out for the window's size, now and after every resize.
        sky::Vec2 size = sky::WindowSize();
        ui->SetWindowSize(int(size.x), int(size.y));
        sky::SubscribeWindowResize([ui](sky::Vec2 s) { ui->SetWindowSize(int(s.x), int(s.y)); });
    }
#endif
    // Headless runs mix into a loopback device whose output is dropped: same game, no sound.
    sky::AddAudio(engine, o.headless);
    sky::ads::AddAdsScreenDrawing(engine, ads->Screen());
#ifdef SKYLIFT_HAS_WINDOW
    // Notices over everything else; F12 reads the finished frame (3D view and UI) before they
    // are drawn and it is shown.
#ifndef __EMSCRIPTEN__
    // (In a browser F12 is the browser's own, and a picture would land in the page's memory.)
    if (!o.headless) engine.AddSystem(skylift::CreateScreenshotKey());
#endif
    if (!o.headless) engine.AddSystem(skylift::CreateScreenNotices());
    // Last: the frame is shown after the 3D view and the UI are drawn.
    if (!o.headless) engine.AddSystem(sky::CreatePresentSystem());
#endif
    return "";
}

// The content folder: $SKYLIFT_ASSET_DIR, else the installed content beside the binary
// (<prefix>/share/skylift for <prefix>/bin/skylift, wherever the prefix is), else the sources'
// assets/ of a binary run from its build folder.
std::string AssetDir() {
    const char* env = std::getenv("SKYLIFT_ASSET_DIR");
    if (env && *env) return env;
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::filesystem::path installed = (self.parent_path() / SKY_INSTALLED_ASSETS).lexically_normal();
        if (std::filesystem::is_directory(installed / "scenes", ec)) return installed.string();
    }
    return SKY_ASSET_DIR;
}

uint64_t RandomSeed() {
    std::random_device device;
    uint64_t seed = (uint64_t(device()) << 32) ^ device();
    return seed ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The first lines of a recorded script: what made the run, and how to replay it the same.
std::string RecordingHeader(const Options& o, const std::string& scene, uint64_t seed,
                            std::optional<double> fixedFrameTime) {
    char frameTime[32] = "";
    if (fixedFrameTime) std::snprintf(frameTime, sizeof frameTime, "%.17g", *fixedFrameTime);
    std::string replay = "skylift --headless --seed " + std::to_string(seed);
    if (fixedFrameTime && *fixedFrameTime != kDefaultFrameTime)
        replay += std::string(" --fixed-dt ") + frameTime;
    replay += o.level ? " --level " + std::to_string(*o.level) : " --scene " + scene;
    return "Recorded by skylift " SKY_VERSION " (commit " + std::string(skylift::BuildCommit()) + "), " +
           (fixedFrameTime ? std::string("frame time ") + frameTime + " s"
                           : std::string("real frame times")) +
           ".\n" + "Replay, from the settings the run started with: " + replay + " --input FILE";
}

// Writes the end state of the run; false (logged) when the file cannot be written.
bool WriteEndState(const std::string& path, const std::string& text) {
    std::string error;
    if (sky::WriteOutputFile(path, text, &error)) return true;
    sky::LogError("--end-state: cannot write \"" + sky::EscapeForLog(path) + "\": " + error);
    return false;
}

#ifdef SKYLIFT_HAS_WINDOW
// Whether the game is paused by the player (or by losing the focus): the loop then draws only
// a few frames a second.
bool GamePaused(const sky::Engine& engine) {
    const skylift::GameManager* game = skylift::GameManager::instance;
    return game && game->isGamePaused && engine.TimeScale() == 0;
}
#endif

// What a run holds while its frames run. Members go in reverse order: the input recorder first,
// then the engine it watches, the ads its scene used, the settings store last (writes made at
// removal still reach the disk). In a browser the frames go on after Run() has returned (see
// loop/FramePacing.h), so there the session is never destroyed: the page ends without it.
struct Session {
    explicit Session(Options options) : o(std::move(options)) {}

    /// One frame; false once the run is over.
    bool Frame(double dt);
    /// What the run ends with, once its last frame has run.
    int Finish();

    const Options o;
    sky::InputScript script;
    std::optional<StoreSession> store;
    // Outlives the engine: ad objects the scene holds stay valid to the end.
    std::unique_ptr<sky::ads::DesktopAds> ads;
    std::optional<sky::Engine> engine;
    sky::InputRecorder recorder;
    skylift::AutopilotRun* run = nullptr;
    uint64_t framesRun = 0;
};

bool Session::Frame(double dt) {
    if (gStopSignal || (o.frames && framesRun >= *o.frames)) return false;
#ifdef SKYLIFT_HAS_WINDOW
    if (!o.headless && sky::WindowQuitRequested()) return false;
#endif
    recorder.BeforeFrame();
    script.BeforeFrame(engine->GetInput());
    engine->RunFrame(dt);
    if (framesRun == 0 && o.level) skylift::FinishLevelLaunch(*engine);
    ++framesRun;
    return !engine->QuitRequested();
}

int Session::Finish() {
    // In a browser nothing is torn down after this (the page stays): what changed is saved now.
    if (!sky::LoopReturns()) store->Flush();
    bool written = true;
    if (std::string error; !recorder.Finish(framesRun, &error)) {
        sky::LogError("--record-input: " + error);
        written = false;
    }
    if (!o.endState.empty() && !WriteEndState(o.endState, skylift::EndStateText(*engine, framesRun)))
        written = false;
    if (gStopSignal) {
        sky::LogWarning("stopped by signal " + std::to_string(int(gStopSignal)) + " after " +
                        std::to_string(framesRun) + " frames");
        return 128 + int(gStopSignal);
    }
    sky::LogInfo("ran " + std::to_string(framesRun) + " frames");
    if (!written) return kExitFailed;
#ifdef SKYLIFT_HAS_WINDOW
    if (!o.screenshot.empty() && !sky::SaveScreenshot(o.screenshot)) return kExitFailed;
#endif
    // An autopilot run fails unless every level it played was won with 3 stars.
    if (run) return run->Conclude();
    return kExitOk;
}

int Run(const Options& options) {
    auto session = std::make_unique<Session>(options);
    const Options& o = session->o;
    InstallStopSignals();
    if (o.verbose && sky::TerminalLevel() != sky::LogLevel::Debug) sky::SetTerminalLevel(sky::LogLevel::Info);
    std::string logError;
    if (!o.logFile.empty() && !sky::SetLogFile(o.logFile, &logError)) {
        std::fprintf(stderr, "skylift: cannot write the log file \"%s\": %s\n",
                     sky::EscapeForLog(o.logFile).c_str(), logError.c_str());
        return kExitUsage;
    }
    // Every run keeps its log beside the logs of the last few, and crash reports go there too.
    const std::string stateDir = sky::StateFolder();
    if (stateDir.empty()) {
        sky::LogWarning("no state folder (neither XDG_STATE_HOME nor HOME is set): this run keeps no log");
    } else if (!sky::StartRunLog(stateDir, kRunLogsKept, &logError)) {
        sky::LogWarning("cannot keep the log of this run in " + stateDir + ": " + logError);
    }
    // A start-up error is said in a message box too when nobody may read the terminal.
    auto fail = [&o](const std::string& message) {
        sky::LogError(message);
#ifdef SKYLIFT_HAS_WINDOW
        if (!o.headless) sky::ShowStartupError(message);
#endif
        return kExitUsage;
    };

    const std::string assetDir = AssetDir();
    std::error_code ec;
    if (!std::filesystem::is_directory(assetDir, ec))
        return fail("content folder \"" + assetDir + "\" not found (set SKYLIFT_ASSET_DIR)");
#ifdef SKYLIFT_HAS_WINDOW
    // Every text on screen needs the font the content ships; without it nothing could be read.
    if (std::string error; !o.headless && !sky::Font::Check(assetDir + "/" + sky::kUiFontFile, &error))
        return fail(error + " (the content folder \"" + assetDir + "\" is incomplete)");
#endif
    const bool autopilot = o.autopilot || o.campaign;
    const bool album = !o.album.empty();
    const std::string scene = autopilot || o.level ? "Game" : !o.scene.empty() ? o.scene : "MainMenu";

    sky::InputScript& script = session->script;
    if (!o.inputFile.empty()) {
        std::string error;
        if (!script.Load(o.inputFile, &error)) return fail("input script: " + error);
    }

    // The album seeds every view itself, with 1.
    const uint64_t seed = o.seed ? *o.seed : album ? 1 : RandomSeed();
    sky::Random::Global().Seed(seed);
    sky::LogInfo("skylift " SKY_VERSION " (commit " + std::string(skylift::BuildCommit()) + "), seed " +
                 std::to_string(seed) + (o.headless ? ", headless" : ""));
    sky::LogInfo("content from \"" + assetDir + "\"");

    // An autopilot run neither reads nor changes the player's progress, unless told where to.
    session->store.emplace(o.dataDir, !album && (!autopilot || !o.dataDir.empty()));
    // A report left by a crash of the last run is mentioned once, in the log and on screen;
    // this run may leave its own. Reports used to be kept in the data folder.
    const std::string dataDir = o.dataDir.empty() ? sky::DefaultDataDir() : o.dataDir;
    const std::string reportDir = stateDir.empty() ? dataDir : stateDir;
    sky::MoveCrashReports(dataDir, reportDir);
    const std::string crashReport = sky::TakeOverCrashReport(reportDir);
    sky::InstallCrashHandler(reportDir,
                             "skylift " SKY_VERSION " (commit " + std::string(skylift::BuildCommit()) + ")");
#ifdef SKYLIFT_HAS_WINDOW
    // The desktop shell ties the window to the launcher entry (its icon and name) by this class.
    setenv("SDL_VIDEO_X11_WMCLASS", SKY_APP_ID, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", SKY_APP_ID, 0);
    // Extra controller mappings beside the settings file, read when the window opens.
    if (!o.headless) sky::UseControllerMappings(dataDir);
#endif
    // The publisher this build names: the account of the menu's more-games link, and the page
    // that market: addresses open here, where no app store answers them.
    sky::SetMarketAddress(SKY_PUBLISHER_PAGE);
    skylift::MainMenuUiManager::buildAccountName = SKY_PUBLISHER_ACCOUNT;
    // The saved frame-rate limit holds from the first frame (the window's vsync depends on it).
    skylift::OptionsScreen::ApplySavedFrameRate();
    sky::Engine& engine = session->engine.emplace(sky::Engine::Config{assetDir, 0.02f, 1.0f / 3.0f});
    engine.SetSceneList({"MainMenu", "Game"});
    engine.SetDrawn(!o.headless);
    if (std::string error = AddSystems(engine, o, script, session->recorder, session->ads); !error.empty())
        return fail(error);
        // The album is a desktop tool: the page has no folder to write pictures into.
#if defined(SKYLIFT_HAS_WINDOW) && !defined(__EMSCRIPTEN__)
    if (album) return skylift::RunAlbum(engine, o.album, o.views);
#endif

    const std::string scenePath = engine.AssetPath("scenes", scene, ".json");
    if (!std::filesystem::exists(scenePath, ec))
        return fail("no scene \"" + scene + "\" (" + scenePath + " not found)");
    try {
        engine.LoadSceneNow(scene);
    } catch (const sky::DataError& e) {
        return fail("cannot load scene \"" + scene + "\": " + e.what());
    }
    sky::LogInfo("loaded scene \"" + scene + "\"");
    if (o.level) {
        std::string error;
        if (!skylift::PrepareLevelLaunch(engine, *o.level, &error)) {
            std::fprintf(stderr, "skylift: --level %d: %s\nTry 'skylift --help'.\n", int(*o.level),
                         error.c_str());
            return kExitUsage;
        }
        sky::LogInfo("starting level " + std::to_string(*o.level));
    }
    // Headless runs (and windowed ones given --fixed-dt) advance by a fixed frame time and run
    // as fast as they can; a windowed run measures the real time between frames and is paced.
    std::optional<double> fixedFrameTime;
    if (o.headless || o.fixedDt) fixedFrameTime = o.fixedDt.value_or(kDefaultFrameTime);
    if (!o.recordInput.empty()) {
        std::string error;
        if (!session->recorder.Start(o.recordInput, engine.GetInput(),
                                     RecordingHeader(o, scene, seed, fixedFrameTime), &error))
            return fail("--record-input: " + error);
    }
    if (autopilot)
        session->run = skylift::StartAutopilotRun(
            engine, o.campaign, !o.headless, o.pilotDevice.value_or(skylift::autopilot::PilotDevice::Touch));
    if (!o.headless) {
        if (!crashReport.empty())
            skylift::ShowNotice("Skylift closed unexpectedly last time. A report is in " +
                                sky::ShortenHome(crashReport));
        // Progress that cannot be saved is said on screen once, whenever it shows.
        skylift::WatchSaving();
    }

    sky::LoopPlatform platform;
#ifdef SKYLIFT_HAS_WINDOW
    if (!o.headless) {
        platform = sky::WindowLoopPlatform();
        platform.state = [&engine, windowState = platform.state] {
            sky::PacingState state = windowState();
            state.paused = GamePaused(engine);
            return state;
        };
    }
#endif
    // The loop is the platform's: here it returns after the last frame; in a browser the page's
    // animation frames run it after this has returned, so the session is then kept for them.
    Session* s = sky::LoopReturns() ? session.get() : session.release();
    return sky::RunLoopThen(
        fixedFrameTime, platform, [s](double dt) { return s->Frame(dt); }, [s] { return s->Finish(); });
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "skylift: %s\nTry 'skylift --help'.\n", e.message.c_str());
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    if (options.version) {
        std::printf("skylift %s (commit %s)\n", SKY_VERSION, skylift::BuildCommit());
        return kExitOk;
    }
    try {
        return Run(options);
    } catch (const std::exception& e) {
        sky::LogError(std::string("fatal: ") + e.what());
        return kExitFailed;
    }
}

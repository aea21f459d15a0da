#include "Album.h"

#include <optional>

#include "core/Math.h"

#ifdef SKYLIFT_HAS_WINDOW
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/Log.h"
#include "core/Random.h"
#include "data/DataError.h"
#include "flow/CollectableStar.h"
#include "flow/GameManager.h"
#include "flow/HeliLink.h"
#include "flow/LevelHandler.h"
#include "flow/LevelLaunch.h"
#include "loop/Engine.h"
#include "physics/Rigidbody.h"
#include "render/Camera.h"
#include "render/RenderSettings.h"
#include "render/Window.h"
#include "store/SettingsStore.h"
#include "ui/UiSystem.h"
#include "view/LevelIntro.h"
#endif

namespace skylift {

namespace {

// Every view runs at this frame time, from the same seed.
constexpr double kFrameTime = 1.0 / 60;
constexpr uint64_t kSeed = 1;

enum class Shot {
    Game,   ///< the game's own camera
    Chase,  ///< the album's camera behind the helicopter, turned with its heading
    Fixed,  ///< the album's camera at a place of its own
};

struct Pose {
    sky::Vec3 position{0};
    float yaw = 0;  ///< degrees, 0 faces north (+z), 90 east
};

// One picture. A view starts its scene afresh (a level as if its marker had been touched,
// its briefing closed with GO unless it is the picture), may hold the helicopter still at a
// place of its own, taps widgets by name, may win the level, then runs `seconds` of game time
// and keeps the last frame. To add a view, add an entry to the table in Views().
struct View {
    const char* name;
    const char* scene = "Game";
    int level = -1;         ///< -1: free flight
    bool briefing = false;  ///< keep the level's briefing up
    bool firstRun = false;  ///< progress of a first start (the tutorial not done)
    std::optional<Pose> heli{};
    Shot shot = Shot::Chase;
    /// Chase: the camera's offset in the helicopter's heading frame (x right, y up, z ahead).
    /// Fixed: the camera's world position.
    sky::Vec3 camera{0, 5.5f, -15};
    /// Chase: pitch (down) and yaw relative to the heading. Fixed: the camera's Euler angles.
    sky::Vec3 look{12, 0, 0};
    std::vector<const char*> taps{};
    bool win = false;
    float seconds = 3;
};

const std::vector<View>& Views() {
    static const std::vector<View> views = {
        {.name = "airfield", .firstRun = true, .shot = Shot::Game},
        {.name = "city", .heli = Pose{{215, 60, 215}, 45}, .camera = {0, 8, -20}, .look = {16, 0, 0}},
        {.name = "hospital", .heli = Pose{{300, 34, 268}, 0}, .camera = {0, 12, -18}, .look = {30, 0, 0}},
        {.name = "harbour",
         .level = 13,
         .heli = Pose{{975, 24, -500}, 160},
         .camera = {0, 7, -18},
         .look = {14, 0, 0}},
        {.name = "container-yard",
         .level = 4,
         .heli = Pose{{640, 24, -580}, 110},
         .camera = {0, 8, -18},
         .look = {18, 0, 0}},
        {.name = "lake-house-fire",
         .level = 3,
         .heli = Pose{{-255, 20, 400}, -110},
         .camera = {6, 6, -16},
         .look = {12, -12, 0}},
        {.name = "storm-sea", .level = 10, .heli = Pose{{1110, 13, 760}, 10}},
        {.name = "canyon", .level = 19, .camera = {0, 6, -16}, .look = {10, 0, 0}},
        {.name = "military-base",
         .heli = Pose{{-790, 45, -860}, 230},
         .camera = {0, 8, -20},
         .look = {16, 0, 0}},
        {.name = "main-menu", .scene = "MainMenu", .shot = Shot::Game},
        {.name = "hangar", .scene = "MainMenu", .shot = Shot::Game, .taps = {"HangarButton"}},
        {.name = "briefing", .level = 13, .briefing = true, .shot = Shot::Game, .seconds = 1},
        {.name = "success", .level = 1, .shot = Shot::Game, .win = true},
    };
    return views;
}

}  // namespace

std::vector<std::string> AlbumViewNames() {
    std::vector<std::string> names;
    for (const View& v : Views()) names.push_back(v.name);
    return names;
}

#ifdef SKYLIFT_HAS_WINDOW

namespace {

// The album's own camera: over every camera of the game, placed after everything has moved.
class AlbumCamera : public sky::Component {
public:
    const View* view = nullptr;

    void OnLateFrame() override {
        sky::Transform& self = GetTransform();
        if (view->shot == Shot::Fixed) {
            self.SetPosition(view->camera);
            self.SetEulerAngles(view->look);
            return;
        }
        const GameManager* gm = GameManager::instance;
        const sky::Object* heli = gm ? gm->_player.Get() : nullptr;
        if (!heli) return;
        const sky::Transform& t = heli->GetTransform();
        const sky::Vec3 forward = t.TransformDirection(sky::Vec3(0, 0, 1));
        const float heading = glm::degrees(std::atan2(forward.x, forward.z));
        const sky::Quat turn = sky::EulerToQuat(sky::Vec3(0, heading, 0));
        self.SetPosition(t.Position() + turn * view->camera);
        self.SetEulerAngles(sky::Vec3(view->look.x, heading + view->look.y, view->look.z));
    }
};

// Puts the helicopter at the view's place, in the air with its rotors turning, and keeps it
// there: a body that is not pushed, moved back before every frame.
void HoldHelicopter(const Pose& pose, bool first) {
    const GameManager* gm = GameManager::instance;
    sky::Object* heli = gm ? gm->_player.Get() : nullptr;
    if (!heli) return;
    // In the air, whatever it stood on before the move.
    HeliLeaveGround(*gm);
    if (first) HeliIdleStart(*gm);
    heli->GetTransform().SetPositionAndRotation(pose.position, sky::EulerToQuat(sky::Vec3(0, pose.yaw, 0)));
    if (auto* body = heli->GetComponent<sky::Rigidbody>()) {
        body->SetKinematic(true);
        body->SetVelocity(sky::Vec3(0));
        body->SetAngularVelocity(sky::Vec3(0));
    }
    // The game's camera rig follows at once, as it does when a level puts the helicopter at
    // its start.
    if (first)
        if (sky::Object* rig = gm->_followCamera.Get())
            rig->GetTransform().SetPositionAndRotation(heli->GetTransform().Position(),
                                                       heli->GetTransform().Rotation());
}

// Fresh progress for each view: nothing of the last one carries over.
void ResetProgress(bool firstRun) {
    sky::SettingsStore& store = sky::SettingsStore::Get();
    for (const std::string& key : store.Keys()) store.DeleteKey(key);
    if (!firstRun) store.SetInt("TutorialOver", 1);
    ResetLevelLaunch();
    sky::SetTimeScale(1);
    sky::ResetSky();
    sky::Random::Global().Seed(kSeed);
}

bool Shoot(sky::Engine& engine, const View& view, const std::string& path) {
    ResetProgress(view.firstRun);
    engine.LoadSceneNow(view.scene);
    if (view.level >= 0) {
        std::string error;
        if (!PrepareLevelLaunch(engine, view.level, &error)) {
            sky::LogError("album view \"" + std::string(view.name) + "\": " + error);
            return false;
        }
    }
    bool holding = false;
    auto frame = [&] {
        if (holding) HoldHelicopter(*view.heli, false);
        engine.RunFrame(kFrameTime);
        // The level's look at its objective is skipped, as a key press skips it.
        if (view.level >= 0)
            if (auto* intro = engine.FindComponent<LevelIntro>(); intro && intro->Showing()) intro->Skip();
    };
    engine.RunFrame(kFrameTime);
    if (view.level >= 0) FinishLevelLaunch(engine);

    sky::UiSystem* ui = sky::UiSystem::Find();
    auto tap = [&](const char* widget) {
        if (!ui || !ui->PressWidget(widget)) {
            sky::LogWarning("album view \"" + std::string(view.name) + "\": no widget \"" + widget +
                            "\" to tap");
            return;
        }
        frame();
        ui->ReleaseWidget(widget);
        frame();
    };
    if (view.level >= 1 && !view.briefing) tap("GoButton");
    for (const char* widget : view.taps) tap(widget);
    if (view.heli) {
        HoldHelicopter(*view.heli, true);
        holding = true;
    }
    if (view.shot != Shot::Game) {
        // Under the game's camera rig, so that the game takes it for its own camera and not
        // for a cut-scene's (which would idle the controls and the read-outs).
        const GameManager* gm = GameManager::instance;
        sky::Object* rig = gm ? gm->_followCamera.Get() : nullptr;
        sky::Object* object = engine.CreateObject("AlbumCamera", rig ? &rig->GetTransform() : nullptr);
        auto* camera = object->AddComponent<sky::Camera>();
        camera->fieldOfView = 60;
        camera->farClip = 2600;
        camera->priority = 1000;
        object->AddComponent<AlbumCamera>()->view = &view;
    }
    // Won with three stars: the helicopter passes through the gold star (which pays its coin),
    // every ring counts as flown (a ring level's gate), and the level is won as a landing on
    // its finish pad wins it.
    if (view.win)
        if (LevelHandler* level = GameManager::CurrentLevel()) {
            if (auto* star = level->GetObject().GetComponentInChildren<CollectableStar>()) {
                const Pose at{star->GetTransform().Position(), 0};
                HoldHelicopter(at, true);
                for (int i = 0; i < 3; ++i) {
                    HoldHelicopter(at, false);
                    engine.RunFrame(kFrameTime);
                }
            }
            level->allCheckpointsAchieved = true;
            level->LevelSuccess();
        }

    const int frames = std::max(1, int(std::lround(view.seconds / kFrameTime)));
    for (int i = 1; i < frames; ++i) frame();
    sky::SetFrameCapture(true);
    frame();
    const bool saved = sky::SaveScreenshot(path);
    sky::SetFrameCapture(false);
    return saved;
}

}  // namespace

int RunAlbum(sky::Engine& engine, const std::string& dir, const std::vector<std::string>& names) {
    std::vector<const View*> chosen;
    for (const View& v : Views())
        if (names.empty() || std::find(names.begin(), names.end(), v.name) != names.end())
            chosen.push_back(&v);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir, ec)) {
        sky::LogError("the album's folder \"" + dir + "\" cannot be made");
        return 2;
    }
    int failed = 0;
    for (const View* view : chosen) {
        const std::string path = (std::filesystem::path(dir) / (std::string(view->name) + ".png")).string();
        bool ok = false;
        try {
            ok = Shoot(engine, *view, path);
        } catch (const sky::DataError& e) {
            sky::LogError("album view \"" + std::string(view->name) + "\": " + e.what());
        }
        if (ok)
            sky::LogInfo("album: " + path);
        else
            ++failed;
    }
    std::printf("album: %zu of %zu pictures in %s\n", chosen.size() - size_t(failed), chosen.size(),
                dir.c_str());
    return failed ? 1 : 0;
}

#endif

}  // namespace skylift

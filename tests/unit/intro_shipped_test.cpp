// Where to go, on the shipped content: each level's current objective from its start, the
// look at it that opens the level after GO (skipped by any key or tap, the controls resting
// meanwhile), the later look at a new objective out of sight, and the HUD's rectangles that
// the in-view measure and these looks judge the picture by, laid out by the HUD itself.

#include <cmath>

#include "flow_fixture.h"
#include "hud/ViewCover.h"
#include "input/Gamepads.h"
#include "missions/CurrentObjective.h"
#include "missions/CutSceneCameraDelay.h"
#include "missions/WaterTank.h"
#include "physics/Rigidbody.h"
#include "render/Camera.h"
#include "ui/RectTransform.h"
#include "ui/UiSystem.h"
#include "view/LevelIntro.h"
#include "world_boxes.h"

namespace {

using skylift::CurrentObjective;
using skylift::LevelIntro;
using skylift::Objective;
using Kind = skylift::Objective::Kind;
using sky::Vec2;
using sky::Vec3;

constexpr Vec2 kScreen{1280, 720};

class WhereToGo : public flowtest::FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        UseShippedContent();
        sky::AddUi(*engine);
        store().SetInt("TutorialOver", 1);
    }
    /// Level n started as its marker starts it, GO pressed, and run up to its opening look; in
    /// the game scene as loaded, or (`again`) in place of the level in play.
    LevelIntro* Start(int n, bool again = false) {
        if (again && level()) {
            sky::Destroy(&level()->GetObject());
            Frames(1);
        } else {
            Load("Game");
        }
        engine->FindComponent<skylift::LevelManager>()->StartLevel(n);
        hud().GoBtn();
        auto* intro = engine->FindComponent<LevelIntro>();
        for (int i = 0; intro && i < 100 && !intro->Opened(); ++i) Frames(1);
        return intro;
    }
    sky::Camera* Screen() const { return sky::Camera::ScreenCamera(); }
    std::string ScreenName() const { return Screen() ? Screen()->GetObject().Name() : ""; }
    /// Holds the helicopter still at a place and heading.
    void HoldHeli(Vec3 at, float heading) {
        heli().SetPositionAndRotation(at, sky::EulerToQuat(Vec3(0, heading, 0)));
        if (auto* body = heli().GetObject().GetComponent<sky::Rigidbody>()) body->SetVelocity(Vec3(0));
    }
};

TEST_F(WhereToGo, EveryLevelStartsWithAnObjectiveOfItsMission) {
    Load("Game");
    const std::vector<std::string> list = engine->FindComponent<skylift::LevelManager>()->_levelPrefabs;
    const std::vector<int> levels = worldtest::ExistingLevels(list);
    ASSERT_GE(levels.size(), 10u);
    for (int n : levels) {
        SCOPED_TRACE("level " + std::to_string(n));
        LevelIntro* intro = Start(n, true);
        ASSERT_NE(intro, nullptr) << "the level shows where to go";
        const skylift::LevelHandler& l = *level();
        const Kind expected = l.checkPointLevel               ? Kind::Ring
                              : l.chaseLevel || l.policeChase ? Kind::Vehicle
                              : l.isTankChase                 ? Kind::Target
                              : l.rescueMission               ? Kind::PickPoint
                              : l.waterTank                   ? Kind::Water
                              : l.saveContainers              ? Kind::Container
                                                              : Kind::Pad;  // ship and oxygen
        const Objective goal = CurrentObjective();
        ASSERT_TRUE(goal);
        EXPECT_EQ(goal.kind, expected);
        EXPECT_TRUE(goal.object->ActiveInHierarchy());

        // The opening look: a cut-scene camera of the level, 2 to 4 s long, has the screen.
        ASSERT_TRUE(intro->Showing());
        const auto* delay = intro->shotCamera->GetComponent<skylift::CutSceneCameraDelay>();
        ASSERT_NE(delay, nullptr);
        EXPECT_GE(delay->duration, 2);
        EXPECT_LE(delay->duration, 4);
        EXPECT_EQ(&Screen()->GetObject(), intro->shotCamera.Get());
    }
}

TEST_F(WhereToGo, TheOpeningLookShowsTheObjectiveAndHandsBackBehindTheHelicopter) {
    LevelIntro* intro = Start(1);
    ASSERT_TRUE(intro && intro->Showing());
    EXPECT_TRUE(skylift::CutSceneCameraOn()) << "the controls rest while it plays";
    const float seconds = intro->shotCamera->GetComponent<skylift::CutSceneCameraDelay>()->duration;
    const Vec3 start = heli().Position();
    bool shown = false;
    int frames = 0;
    for (; frames < 300 && intro->Showing(); ++frames) {
        Frames(1);
        shown =
            shown || (intro->Showing() && skylift::InPicture(*Screen(), CurrentObjective().point, kScreen));
    }
    EXPECT_TRUE(shown) << "the objective comes into the picture";
    EXPECT_NEAR(frames * 0.02f, seconds, 0.1f) << "for the camera's duration";
    EXPECT_EQ(ScreenName(), "Main Camera") << "then the chase view is back";
    EXPECT_LT(glm::length(heli().Position() - start), 3) << "the helicopter waited for it";
}

TEST_F(WhereToGo, AnyKeyButtonOrTapSkipsTheLook) {
    enum class Device { Key, Tap, Pad };
    auto press = [&](Device d, bool down) {
        switch (d) {
            case Device::Key:
                engine->GetInput().QueueKey(sky::Key::W, down);
                break;
            case Device::Tap:
                engine->GetInput().QueuePointer(
                    {1, down ? sky::PointerPhase::Down : sky::PointerPhase::Up, Vec2(960, 300)});
                break;
            case Device::Pad:
                if (down) sky::Gamepads::Get().Connect(7, "Test pad");
                sky::Gamepads::Get().SetButton(7, sky::GamepadButton::A, down);
                break;
        }
    };
    for (Device d : {Device::Key, Device::Tap, Device::Pad}) {
        SCOPED_TRACE(int(d));
        LevelIntro* intro = Start(1);
        ASSERT_TRUE(intro && intro->Showing());
        // From the first frame of the look on.
        press(d, true);
        Frames(1);
        EXPECT_FALSE(intro->Showing());
        EXPECT_EQ(ScreenName(), "Main Camera");
        press(d, false);
        Frames(1);
        sky::Gamepads::Get().Clear();
    }
}

// The key that pressed GO, still held, leaves the look playing; a key already held when GO went
// (the player flying on) skips it at once, and so does the confirm key pressed again.
TEST_F(WhereToGo, HeldKeysSkipTheLookButNotTheOneThatPressedGo) {
    struct Case {
        const char* name;
        sky::Key held;
        bool skips;
    };
    for (const Case& c : {Case{"Enter held from GO", sky::Key::Enter, false},
                          Case{"forward held through GO", sky::Key::Up, true},
                          Case{"climb held through GO", sky::Key::W, true}}) {
        SCOPED_TRACE(c.name);
        Load("Game");
        engine->FindComponent<skylift::LevelManager>()->StartLevel(1);
        engine->GetInput().QueueKey(c.held, true);
        Frames(1);
        hud().GoBtn();
        auto* intro = engine->FindComponent<LevelIntro>();
        for (int i = 0; intro && i < 100 && !intro->Opened(); ++i) Frames(1);
        ASSERT_TRUE(intro && intro->Opened());
        Frames(2);
        EXPECT_EQ(intro->Showing(), !c.skips);
        if (!c.skips) {
            engine->GetInput().QueueKey(c.held, false);
            Frames(2);
            EXPECT_TRUE(intro->Showing()) << "letting go of it is no skip";
            engine->GetInput().QueueKey(c.held, true);
            Frames(1);
            EXPECT_FALSE(intro->Showing()) << "pressing it again is";
        }
        engine->GetInput().QueueKey(c.held, false);
        Frames(1);
    }
}

// Level 3: the tank filled at the lake, the fire becomes the objective. Hovering with the fire
// out of sight, a short look at it plays; with it in sight, none.
TEST_F(WhereToGo, ANewObjectiveOutOfSightGetsALook) {
    for (bool facingIt : {false, true}) {
        SCOPED_TRACE(facingIt ? "facing the fire" : "facing away");
        LevelIntro* intro = Start(3);
        ASSERT_TRUE(intro);
        intro->Skip();
        auto* bucket = engine->FindComponent<skylift::WaterTank>();
        ASSERT_NE(bucket, nullptr);
        const Vec3 water(-470, 12, 500);
        const Vec3 fire = engine->Find("Fire")->GetTransform().Position();
        const Vec3 toFire = fire - water;
        const float heading = glm::degrees(std::atan2(toFire.x, toFire.z)) + (facingIt ? 0 : 180);
        HoldHeli(water, heading);
        hud().waterfillCount = 50;
        bucket->filling = true;
        Frames(60);
        ASSERT_EQ(CurrentObjective().kind, Kind::Water) << "filling";
        EXPECT_FALSE(intro->Showing());

        hud().waterfillCount = 100;
        bucket->filling = false;
        bool looked = false;
        int frames = 0;
        for (; frames < 200; ++frames) {
            HoldHeli(water, heading);
            bucket->filling = false;
            Frames(1);
            looked = looked || intro->Showing();
            if (looked && !intro->Showing()) break;
        }
        EXPECT_EQ(CurrentObjective().kind, Kind::Fire);
        EXPECT_EQ(looked, !facingIt);
        if (looked) {
            EXPECT_NEAR(frames * 0.02f, intro->lookSeconds, 0.2f);
        }
    }
}

// The rectangles come from the HUD as it is laid out: a point under the minimap is covered, and
// clear once the minimap is moved away or hidden.
TEST_F(WhereToGo, TheViewIsJudgedByTheHudAsItIsLaidOut) {
    Start(1)->Skip();
    Frames(1);
    const sky::Camera& camera = *Screen();
    sky::Object* minimap = engine->Find("Minimap");
    ASSERT_NE(minimap, nullptr);
    const sky::CanvasScaling scaling(kScreen);
    auto under = [&] {
        // The world point 80 m down the camera's ray through the minimap's centre.
        const Vec2 px = scaling.ToWindow(sky::RectTransform::RectOf(*minimap, scaling).Center());
        const Vec2 ndc(px.x / kScreen.x * 2 - 1, 1 - px.y / kScreen.y * 2);
        const glm::mat4 inverse =
            glm::inverse(camera.ProjectionMatrix(kScreen.x / kScreen.y) * camera.ViewMatrix());
        glm::vec4 near = inverse * glm::vec4(ndc, -1, 1), far = inverse * glm::vec4(ndc, 1, 1);
        const Vec3 a = Vec3(near) / near.w, b = Vec3(far) / far.w;
        return a + glm::normalize(b - a) * 80.0f;
    };
    auto clear = [&](Vec3 p) {
        return skylift::InClearView(camera, p, kScreen, skylift::ViewCover({kScreen}).front());
    };
    const Vec3 p = under();
    ASSERT_TRUE(skylift::InPicture(camera, p, kScreen));
    EXPECT_FALSE(clear(p)) << "under the minimap";

    auto* rect = minimap->GetComponent<sky::RectTransform>();
    const Vec2 was = rect->anchoredPosition;
    rect->anchoredPosition.y -= 500;
    EXPECT_TRUE(clear(p)) << "the minimap moved down and away";
    rect->anchoredPosition = was;
    EXPECT_FALSE(clear(p));
    minimap->SetActive(false);
    EXPECT_TRUE(clear(p)) << "the minimap hidden";
}

}  // namespace

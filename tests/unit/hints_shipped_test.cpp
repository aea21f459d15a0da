// What the shipped game tells a player who is stuck: the big map marks every level's present
// objective.

#include <cmath>

#include "flow_fixture.h"
#include "helicopter/HelicopterController.h"
#include "hud/ControlNames.h"
#include "hud/MapOverlay.h"
#include "hud/ObjectiveLine.h"
#include "input/InputDevice.h"
#include "missions/CurrentObjective.h"
#include "missions/OxygenCylinderPickPoint.h"
#include "missions/PickPointHandler.h"
#include "physics/Rigidbody.h"
#include "render/WorldText.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "ui/UiSystem.h"
#include "view/LevelIntro.h"
#include "world_boxes.h"

namespace {

using namespace skylift;
using sky::Vec2;
using sky::Vec3;

class Hints : public flowtest::FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        UseShippedContent();
        sky::AddUi(*engine);
        store().SetInt("TutorialOver", 1);
        Load("Game");
    }
    void TearDown() override {
        sky::ResetLastInputDevice();
        FlowFixture::TearDown();
    }
    /// Level n in place of the one in play, GO pressed and its opening look skipped.
    void Start(int n) {
        if (level()) {
            sky::Destroy(&level()->GetObject());
            Frames(1);
        }
        engine->FindComponent<LevelManager>()->StartLevel(n);
        hud().GoBtn();
        auto* intro = engine->FindComponent<LevelIntro>();
        for (int i = 0; intro && i < 100 && !intro->Opened(); ++i) Frames(1);
        Tap(sky::Key::Space);
        Frames(2);
    }
    void Tap(sky::Key key, int frames = 1) {
        engine->GetInput().QueueKey(key, true);
        Frames(frames);
        engine->GetInput().QueueKey(key, false);
    }
    /// Holds the descent until the helicopter is down (at most `frames`).
    void SetDown(int frames) {
        engine->GetInput().QueueKey(sky::Key::S, true);
        for (int i = 0; i < frames && !Heli().IsOnGround; ++i) Frames(1);
        engine->GetInput().QueueKey(sky::Key::S, false);
        Frames(1);
    }
    void Hold(Vec3 at, int frames) {
        for (int i = 0; i < frames; ++i) {
            heli().SetPosition(at);
            if (auto* body = heli().GetObject().GetComponent<sky::Rigidbody>()) body->SetVelocity(Vec3(0));
            Frames(1);
        }
    }
    std::string Line() const { return engine->FindComponent<ObjectiveLine>()->missionText->text; }
    HelicopterController& Heli() const { return *gm().Helicopter(); }
};

TEST_F(Hints, TheBigMapMarksThePresentObjectiveOfEveryLevel) {
    const std::vector<int> levels =
        worldtest::ExistingLevels(engine->FindComponent<LevelManager>()->_levelPrefabs);
    ASSERT_GE(levels.size(), 10u);
    for (int n : levels) {
        SCOPED_TRACE("level " + std::to_string(n));
        Start(n);
        // A level put the map away as it started.
        engine->Find("HUD/GamePlayUI/Minimap")->GetComponent<sky::Button>()->onClick.Invoke();
        Frames(20);
        const MapOverlay& map = *engine->Find("BigMap/Frame")->GetComponent<MapOverlay>();
        const Objective goal = CurrentObjective();
        ASSERT_TRUE(goal);
        const Vec2 half = map.view->Rect().Size() * 0.5f;
        const Vec2 want = map.MapPoint(goal.point) * half;
        bool marked = false;
        for (const auto& icon : map.iconLayer->GetObject().Children())
            if (icon->ActiveSelf() && icon->GetComponent<sky::Image>()->color == map.targetColor &&
                glm::length(icon->GetComponent<sky::RectTransform>()->anchoredPosition - want) < map.iconSize)
                marked = true;
        EXPECT_TRUE(marked) << "no mission target on the map at the objective";
    }
}

}  // namespace

// The shipped game scene's HUD as a player meets it: every group in its corner at 4:3, 16:9
// and 21:9 in both hand layouts, hints over their controls, pause and the minimap during the
// tutorial, the minimap's turning marker and icons, the full-screen map, the out-of-fuel card,
// the fuel budget, the first two levels' rings, every level's step and star lines, the tutorial's
// wording, and the menu's left-hand switch.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/SceneFile.h"
#include "flow/CollectableStar.h"
#include "flow_fixture.h"
#include "helicopter/FuelManager.h"
#include "hud/ControlNames.h"
#include "hud/GamePlayUiManager.h"
#include "hud/HintFollow.h"
#include "hud/MapOverlay.h"
#include "hud/MissionSteps.h"
#include "hud/RewardedVideoButton.h"
#include "hud/TutorialManager.h"
#include "input/InputDevice.h"
#include "missions/Checkpoint.h"
#include "physics/Collider.h"
#include "reflect/Reflect.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "ui/Toggle.h"
#include "ui/UiSystem.h"

using namespace sky;
using namespace skylift;

namespace {

// Counts calls to the stub below for the whole test run, so a test that reads it has to set it
// back to zero first, as the out-of-fuel test does.
int gVideosAsked = 0;

// Stands in for the rewarded-video service.
class HudTestVideo : public Component {
public:
    void ShowRewardedVideoAd() { ++gVideosAsked; }
};

// Registration ties the class and its method to strings. The out-of-fuel test needs both: it gives
// the refuel button the type name as its serviceType and builds the component through
// reflect::FindType.
SKY_REGISTER(HudTestVideo) { r.Method("ShowRewardedVideoAd", &HudTestVideo::ShowRewardedVideoAd); }

// Runs the HUD tests on the shipped content with a UI system attached. SetUp loads no scene, so
// each test first writes the saved keys it cares about, then loads, and from there works through
// object names, button events and canvas rectangles.
class ShippedHud : public flowtest::FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        UseShippedContent();
        ui = AddUi(*engine);
    }

    /// By name, or by path (active objects only) when it holds a '/'.
    Object* Any(const std::string& name) const {
        // Short names such as "Player" or "CloseButton" are reached by path to say which one is
        // meant. As a path finds active objects only, "BigMap/Frame/CloseButton" can be looked up
        // only once the map is open; a plain name also reaches objects that are switched off.
        return name.find('/') == std::string::npos ? Obj(name) : engine->Find(name);
    }
    // The name must lead to an object, since the pointer is used at once. The rectangle is in
    // canvas units under the present scaling, so one taken before a SetWindowSize call does not
    // describe the layout after it.
    CanvasRect RectOfObj(const std::string& name) const {
        return RectTransform::RectOf(*Any(name), ui->Scaling());
    }
    // Invokes the button's event directly, with no pointer position involved. A passing click
    // therefore says nothing about whether the button could be seen or reached; the tests check
    // that with Shown.
    void Click(const std::string& name) { Any(name)->GetComponent<Button>()->onClick.Invoke(); }
    FuelManager& fuel() const { return *hud().fuelManagerObj.Get(); }
    /// Empties the gauge at once: the last segment is all but used up.
    void RunDry() {
        // Segments run down from fuelPoints.size() - 1 to 0, so index 0 is the last one. Its fill
        // falls towards 1 in steps of 0.005, and 1.004 is less than one step away, so the next
        // tick of the gauge uses it up.
        fuel().currentIndex = 0;
        fuel().currentFillAmount = 1.004f;
        Frames(3);
    }

    UiSystem* ui = nullptr;
};

enum class Corner { TopLeft, TopCentre, TopRight, BottomLeft, BottomRight };

// Lies within the region of that size at the corner (the top centre: around the middle).
bool InCorner(const CanvasRect& r, Corner corner, Vec2 canvas, Vec2 region) {
    CanvasRect box;
    // The canvas has its origin at the bottom left with y pointing up. On a canvas of 1920 x 1080
    // with a region of 720 x 560, the top right box runs from (1200, 520) to (1920, 1080), and the
    // top left one from (0, 520) to (720, 1080).
    switch (corner) {
        case Corner::TopLeft:
            box = {{0, canvas.y - region.y}, {region.x, canvas.y}};
            break;
        case Corner::TopCentre:
            box = {{canvas.x / 2 - region.x / 2, canvas.y - region.y},
                   {canvas.x / 2 + region.x / 2, canvas.y}};
            break;
        case Corner::TopRight:
            box = {{canvas.x - region.x, canvas.y - region.y}, canvas};
            break;
        case Corner::BottomLeft:
            box = {{0, 0}, region};
            break;
        case Corner::BottomRight:
            box = {{canvas.x - region.x, 0}, {canvas.x, region.y}};
            break;
    }
    // The whole rectangle has to lie in the box, not just its centre. The 0.01 of slack absorbs
    // float rounding from the scaling, so a control flush with the screen edge still passes.
    return r.min.x >= box.min.x - 0.01f && r.min.y >= box.min.y - 0.01f && r.max.x <= box.max.x + 0.01f &&
           r.max.y <= box.max.y + 0.01f;
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap: with a
// ending at x = 100 and b starting there, 100 < 100 fails and the result is false.
bool Overlap(const CanvasRect& a, const CanvasRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

std::string Describe(const CanvasRect& r) {
    std::ostringstream s;
    s << "(" << r.min.x << ", " << r.min.y << ") - (" << r.max.x << ", " << r.max.y << ")";
    return s.str();
}

TEST_F(ShippedHud, EveryGroupStaysInItsCornerAtEveryScreenShape) {
    struct Control {
        const char* name;
        Corner corner, swapped;
        Vec2 region;
    };
    const Vec2 corner(720, 560), top(900, 270), missionButton(720, 720);
    const Control controls[] = {
        {"Readouts", Corner::TopLeft, Corner::TopLeft, corner},
        {"ObjectivePanel", Corner::TopLeft, Corner::TopLeft, corner},
        {"FuelGauge", Corner::TopCentre, Corner::TopCentre, top},
        {"LowFuel", Corner::TopCentre, Corner::TopCentre, top},
        {"TankHealth", Corner::TopCentre, Corner::TopCentre, top},
        {"CapturePanel", Corner::TopCentre, Corner::TopCentre, top},
        {"WaterPanel", Corner::TopCentre, Corner::TopCentre, top},
        {"FirePanel", Corner::TopCentre, Corner::TopCentre, top},
        {"ContainerPanel", Corner::TopCentre, Corner::TopCentre, top},
        {"PauseButton", Corner::TopRight, Corner::TopRight, corner},
        {"Minimap", Corner::TopRight, Corner::TopRight, corner},
        {"Joystick", Corner::BottomLeft, Corner::BottomRight, corner},
        {"LiftButtons", Corner::BottomRight, Corner::BottomLeft, corner},
        {"LadderButton", Corner::BottomRight, Corner::BottomRight, missionButton},
        {"WaterButton", Corner::BottomRight, Corner::BottomRight, missionButton},
        {"MissileButton", Corner::BottomRight, Corner::BottomRight, missionButton},
        {"MagnetButton", Corner::BottomRight, Corner::BottomRight, missionButton},
    };
    // Groups that are on screen together must not cover one another.
    const std::vector<std::string> together = {"Readouts",    "ObjectivePanel", "FuelGauge", "LowFuel",
                                               "PauseButton", "Minimap",        "Joystick",  "LiftButtons"};
    const std::vector<std::string> panels = {"TankHealth", "CapturePanel", "WaterPanel", "FirePanel",
                                             "ContainerPanel"};
    for (bool swapped : {false, true}) {
        if (swapped)
            store().SetInt("LeftHandMode", 0);
        else
            store().DeleteKey("LeftHandMode");
        Load("Game");
        for (Vec2 size : {Vec2(1024, 768), Vec2(1280, 720), Vec2(2520, 1080), Vec2(844, 390)}) {
            SCOPED_TRACE(std::string(swapped ? "swapped, " : "") + std::to_string(int(size.x)) + "x" +
                         std::to_string(int(size.y)));
            ui->SetWindowSize(int(size.x), int(size.y));
            const Vec2 canvas = ui->Scaling().CanvasSize();
            for (const Control& c : controls) {
                const CanvasRect r = RectOfObj(c.name);
                EXPECT_TRUE(InCorner(r, swapped ? c.swapped : c.corner, canvas, c.region))
                    << c.name << " at " << Describe(r) << " on a canvas of " << canvas.x << " x " << canvas.y;
            }
            for (size_t i = 0; i < together.size(); ++i)
                for (size_t j = i + 1; j < together.size(); ++j)
                    EXPECT_FALSE(Overlap(RectOfObj(together[i]), RectOfObj(together[j])))
                        << together[i] << " covers " << together[j];
            for (const std::string& p : panels)
                for (const char* other : {"ObjectivePanel", "Minimap", "LowFuel", "FuelGauge"})
                    EXPECT_FALSE(Overlap(RectOfObj(p), RectOfObj(other))) << p << " covers " << other;
            // A level's mission button sits between the minimap and the lift buttons, clear of both.
            for (const char* button : {"LadderButton", "WaterButton", "MissileButton", "MagnetButton"})
                for (const char* other : {"Minimap", "PauseButton", "Joystick", "LiftButtons"})
                    EXPECT_FALSE(Overlap(RectOfObj(button), RectOfObj(other)))
                        << button << " covers " << other;
        }
    }
}

TEST_F(ShippedHud, TutorialKeepsPauseAndTheMinimapAndItsHintsPointAtTheControls) {
    store().SetInt("LeftHandMode", 0);  // the swapped layout
    Load("Game");
    ui->SetWindowSize(2520, 1080);
    // Placing the helicopter on the trigger is what opens the tutorial, as flying into it would.
    // The frames after it give the trigger time to respond before the panel is asserted.
    Obj("Helicopter")->GetTransform().SetPosition(Obj("TutorialTrigger")->GetTransform().Position());
    Frames(3);
    ASSERT_TRUE(Shown("TutorialPanel"));
    EXPECT_TRUE(Shown("PauseButton")) << "the player can pause the tutorial";
    EXPECT_TRUE(Shown("Minimap")) << "the tutorial talks about it";
    EXPECT_FALSE(Shown("FuelGauge"));
    EXPECT_FALSE(Shown("ObjectivePanel")) << "the tutorial's own panel says what to do";

    // Each hint sits over the control it names, wherever the layout put that control.
    const std::pair<const char*, const char*> hints[] = {{"HintLift", "LiftButtons"},
                                                         {"HintSlide", "LiftButtons"},
                                                         {"HintStickV", "Joystick"},
                                                         {"HintStickH", "Joystick"}};
    // Follow is called by hand so that each hint can be measured whichever tutorial step is
    // showing. Comparing centres rather than fixed coordinates keeps the check valid in either
    // layout.
    for (auto [hint, control] : hints) {
        Obj(hint)->GetComponent<HintFollow>()->Follow();
        const Vec2 at = RectOfObj(hint).Center(), want = RectOfObj(control).Center();
        EXPECT_NEAR(at.x, want.x, 0.5f) << hint;
        EXPECT_NEAR(at.y, want.y, 0.5f) << hint;
    }
    // The loop above would also pass if the layout had not been swapped, since hint and control
    // would then agree on the right-hand side. This line makes sure the swap took place.
    EXPECT_LT(RectOfObj("HintLift").Center().x, ui->Scaling().CanvasSize().x / 2)
        << "the lift buttons went left";
}

// The SLIDE hint's tag stood on the CLIMB button: no hint's tag covers a control, at every
// screen shape and in both hand layouts, and the SKIP button stays clear of the minimap.
TEST_F(ShippedHud, TutorialTagsAndItsSkipButtonCoverNoControl) {
    auto overlaps = [](const CanvasRect& a, const CanvasRect& b) {
        return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
    };
    for (int leftHand : {0, 1}) {
        store().SetInt("LeftHandMode", leftHand);
        store().DeleteKey("TutorialOver");
        Load("Game");
        Obj("Helicopter")->GetTransform().SetPosition(Obj("TutorialTrigger")->GetTransform().Position());
        Frames(3);
        ASSERT_TRUE(Shown("TutorialPanel"));
        for (Vec2 size : {Vec2(1024, 768), Vec2(1280, 720), Vec2(2520, 1080)}) {
            ui->SetWindowSize(int(size.x), int(size.y));
            SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)) +
                         (leftHand ? "" : ", swapped"));
            const CanvasRect skip = RectOfObj("HUD/TutorialPanel/SkipButton");
            for (const char* control : {"Minimap", "PauseButton"})
                EXPECT_FALSE(overlaps(skip, RectOfObj(control))) << control;
            for (const char* hint : {"HintLift", "HintSlide", "HintStickV", "HintStickH"}) {
                Obj(hint)->SetActive(true);
                if (Object* group = Obj(hint)->Parent(); group && group->Name() != "HUD")
                    group->SetActive(true);
                Obj(hint)->GetComponent<HintFollow>()->Follow();
                const CanvasRect tag = RectTransform::RectOf(*Obj(hint)->Children()[0], ui->Scaling());
                for (const char* control : {"UpButton", "DownButton", "LeftButton", "RightButton", "Rim"})
                    EXPECT_FALSE(overlaps(tag, RectOfObj(control))) << hint << "'s tag over " << control;
                EXPECT_TRUE(tag.min.x >= 0 && tag.max.x <= ui->Scaling().CanvasSize().x)
                    << hint << " on screen";
            }
        }
    }
}

// SKIP on the tutorial's panel, and SKIP TUTORIAL on the pause screen in RESTART's place while
// the tutorial runs (a pad reaches it: Start, then the pause screen's highlight).
TEST_F(ShippedHud, TheTutorialIsSkippedFromItsPanelOrThePauseScreen) {
    for (bool fromPause : {false, true}) {
        SCOPED_TRACE(fromPause ? "pause screen" : "panel");
        store().DeleteKey("TutorialOver");
        Load("Game");
        EXPECT_FALSE(Obj("SkipTutorialButton")->ActiveSelf());
        Obj("Helicopter")->GetTransform().SetPosition(Obj("TutorialTrigger")->GetTransform().Position());
        Frames(3);
        ASSERT_TRUE(Shown("TutorialPanel"));
        if (fromPause) {
            Click("PauseButton");
            Frames(1);
            ASSERT_TRUE(Shown("PauseScreen"));
            EXPECT_TRUE(Shown("SkipTutorialButton"));
            EXPECT_FALSE(Shown("RestartButton"));
            Click("SkipTutorialButton");
        } else {
            Click("HUD/TutorialPanel/SkipButton");
        }
        Frames(2);
        EXPECT_FALSE(Shown("TutorialPanel"));
        EXPECT_FALSE(Shown("PauseScreen"));
        ASSERT_TRUE(Shown("ObjectiveDialogue")) << "level 0 opens on its briefing";
        GamePlayUiManager::instance->GoBtn();
        Frames(1);
        EXPECT_EQ(engine->TimeScale(), 1);
        ASSERT_NE(level(), nullptr);
        EXPECT_EQ(gm().currentLevelNumber, 0);
        EXPECT_TRUE(Shown("ObjectivePanel"));
        EXPECT_NE(Any("HUD/GamePlayUI/ObjectivePanel/Star")->GetComponent<Text>()->text.find("Gold star"),
                  std::string::npos)
            << "level 0's star is named";
        EXPECT_FALSE(Obj("SkipTutorialButton")->ActiveSelf());
        EXPECT_TRUE(Obj("RestartButton")->ActiveSelf());
    }
}

TEST_F(ShippedHud, MinimapMarkerTurnsWithTheHelicopterAndLevelObjectsHaveColoursOfTheirOwn) {
    store().SetInt("TutorialOver", 1);
    Load("Game");
    Transform& heli = Obj("Helicopter")->GetTransform();
    for (float yaw : {0.0f, 90.0f, -135.0f}) {
        heli.SetEulerAngles(Vec3(0, yaw, 0));
        Frames(1);
        float z = Any("HUD/GamePlayUI/Minimap/MapView/Player")->GetTransform().LocalEulerAngles().z;
        // A right turn (positive yaw) turns the marker clockwise, which on screen is negative.
        float diff = std::remainder(z + yaw, 360.0f);
        EXPECT_NEAR(diff, 0, 0.1f) << "yaw " << yaw;
    }

    engine->FindComponent<LevelManager>()->StartLevel(1);
    hud().GoBtn();
    Frames(20);
    const MapOverlay& map = *Obj("Minimap")->GetComponent<MapOverlay>();
    const Color player = Any("HUD/GamePlayUI/Minimap/MapView/Player/Fill")->GetComponent<Image>()->color;
    const Color kinds[] = {player, map.padColor, map.ringColor, map.targetColor, map.markerColor};
    for (size_t i = 0; i < std::size(kinds); ++i)
        for (size_t j = i + 1; j < std::size(kinds); ++j)
            EXPECT_FALSE(glm::length(glm::vec3(kinds[i].r - kinds[j].r, kinds[i].g - kinds[j].g,
                                               kinds[i].b - kinds[j].b)) < 0.3f)
                << "colours " << i << " and " << j << " look alike";
    size_t rings = 0, pads = 0, others = 0;
    for (const auto& icon : Any("HUD/GamePlayUI/Minimap/MapView/Icons")->Children()) {
        if (!icon->ActiveSelf()) continue;
        const Color c = icon->GetComponent<Image>()->color;
        const CanvasRect r = RectTransform::RectOf(*icon, ui->Scaling());
        EXPECT_TRUE(r.min.x >= RectOfObj("HUD/GamePlayUI/Minimap/MapView").min.x - 0.01f &&
                    r.max.x <= RectOfObj("HUD/GamePlayUI/Minimap/MapView").max.x + 0.01f)
            << "icons far away stay on the map's edge";
        if (c == map.ringColor)
            ++rings;
        else if (c == map.padColor)
            ++pads;
        else
            ++others;
    }
    EXPECT_EQ(rings, 8u);
    EXPECT_EQ(pads, 1u) << "the finish pad on the hospital roof";
    EXPECT_EQ(others, 1u)
        << "the level markers are hidden while a level runs; the next ring is marked as the "
           "mission target";

    // A run that is never drawn leaves the icons where they are; drawn again, they follow.
    Transform& marker = Any("HUD/GamePlayUI/Minimap/MapView/Player")->GetTransform();
    const float before = marker.LocalEulerAngles().z;
    engine->SetDrawn(false);
    heli.SetEulerAngles(Vec3(0, 45, 0));
    Frames(1);
    EXPECT_EQ(marker.LocalEulerAngles().z, before);
    engine->SetDrawn(true);
    Frames(1);
    EXPECT_NEAR(std::remainder(marker.LocalEulerAngles().z + heli.EulerAngles().y, 360.0f), 0, 0.1f);
}

TEST_F(ShippedHud, FullScreenMapOpensFromTheMinimapAndGivesItBack) {
    Load("Game");
    Click("Minimap");
    // Twenty frames of 0.02 s give 0.4 s, time for the opening animation to run out. The scale of
    // 1 checked below shows that the frame came to rest at full size.
    Frames(20);
    EXPECT_TRUE(Shown("BigMap"));
    EXPECT_TRUE(Shown("BigMapCamera"));
    EXPECT_FALSE(Shown("Minimap")) << "the opening animation ends in MapOpened";
    EXPECT_NEAR(Any("BigMap/Frame")->GetTransform().LocalScale().x, 1, 1e-4);
    Click("BigMap/Frame/CloseButton");
    Frames(20);
    EXPECT_FALSE(Shown("BigMap"));
    EXPECT_FALSE(Shown("BigMapCamera"));
    EXPECT_TRUE(Shown("Minimap"));

    // A level that starts while the map is open puts it away and brings the minimap back.
    Click("Minimap");
    Frames(20);
    engine->FindComponent<LevelManager>()->StartLevel(0);
    // A single frame has to do here, against twenty for the close button: a starting level puts
    // the map away at once instead of playing the closing animation out.
    Frames(1);
    EXPECT_FALSE(Shown("BigMap"));
    EXPECT_FALSE(Shown("BigMapCamera"));
    EXPECT_TRUE(Shown("Minimap"));
}

TEST_F(ShippedHud, OutOfFuelCardOffersWhatItCanAndPutsItAllAwayAfterARefuel) {
    Load("Game");
    RunDry();
    EXPECT_TRUE(Shown("RefillNotice"));
    EXPECT_FALSE(Shown("RefuelButton0")) << "the buttons come 6 s later";
    // 62 frames of 0.1 s make 6.2 s, just past the 6 s delay. The longer frame saves running some
    // three hundred of the usual length.
    Frames(62, 0.1);
    EXPECT_TRUE(Shown("RefuelButton0"));
    EXPECT_FALSE(Shown("RefuelButton1")) << "no rewarded-video service: no dead WATCH AD button";
    Click("RefuelButton0");
    EXPECT_FALSE(Shown("RefillNotice"));
    // ActiveSelf reads the button's own flag, so a hidden parent alone would not satisfy this. A
    // button left switched on would show as soon as the card opens next time, ahead of its delay.
    EXPECT_FALSE(Obj("RefuelButton0")->ActiveSelf());
    EXPECT_EQ(fuel().currentIndex, int32_t(fuel().fuelPoints.size()) - 1) << "a full tank";
    // Running dry ends the drain, so a refuel has to start the repeating call again as well as
    // fill the gauge.
    EXPECT_TRUE(fuel().IsInvoking("DecreaseFuelValue"));

    // With a video service the second button shows a video and refuels too.
    gVideosAsked = 0;
    // The button looks for its service by type name, so pointing it at the stub is enough to
    // redirect it. The service object is created before RunDry, so it is there when the buttons
    // are offered.
    Obj("RefuelButton1")->GetComponent<RewardedVideoButton>()->serviceType = "HudTestVideo";
    // Added as the scene reader adds components, by its registered type.
    const TypeInfo* video = reflect::FindType("HudTestVideo");
    ASSERT_NE(video, nullptr);
    engine->CreateObject("Videos")->AddComponent(video->create(), video, video->callbacks);
    RunDry();
    Frames(62, 0.1);
    ASSERT_TRUE(Shown("RefuelButton1"));
    Click("RefuelButton1");
    EXPECT_EQ(gVideosAsked, 1);
    EXPECT_FALSE(Shown("RefillNotice"));
    EXPECT_FALSE(Obj("RefuelButton1")->ActiveSelf());
    EXPECT_EQ(fuel().currentIndex, int32_t(fuel().fuelPoints.size()) - 1);
}

TEST_F(ShippedHud, TheTutorialCostsLittleFuelAndAFullTankLastsALevelAfterAWhileOfFreeFlight) {
    Load("Game");
    const FuelManager& gauge = fuel();
    // One segment lasts (R - 1) / 0.005 ticks of 0.01 s.
    const double segment = (gauge.refillTimeDuration - 1) / 0.005 * 0.01;
    // With a refillTimeDuration of 2, for example, a segment would be 1 / 0.005 = 200 ticks, or 2
    // s, and the tank that many seconds times the number of fuel points.
    const double tank = segment * double(gauge.fuelPoints.size());
    std::ifstream in(std::string(SKY_ASSET_DIR) + "/text/tutorial.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    double tutorial = 0;
    // Estimates the reading time of the shipped tutorial, line by line. Typing costs one
    // kTypeDelay per character, and the finished line then stays for 2 s if it contains "Great"
    // and 7 s otherwise.
    for (const std::string& raw : SplitLines(text.str())) {
        // Control names differ in length between input devices, so a line is expanded for all
        // three and the longest counts. The estimate is then an upper bound whichever device is in
        // use.
        size_t longest = 0;
        for (InputDevice d : {InputDevice::KeyboardMouse, InputDevice::Controller, InputDevice::Touch})
            longest = std::max(longest, ExpandControls(raw, d).size());
        tutorial +=
            double(longest) * TutorialManager::kTypeDelay + (raw.find("Great") != std::string::npos ? 2 : 7);
    }
    EXPECT_LT(tutorial, 0.5 * segment) << "level 0 opens with nearly a full tank";
    // Five minutes of free flight, then a ten-minute level.
    EXPECT_GT(tank - tutorial, 15 * 60.0) << "the gauge lasts " << tank << " s";
}

// The rings of a level in flight order, with the start point before them.
std::vector<Vec3> Course(Engine& engine, const LevelHandler& level) {
    std::vector<const Checkpoint*> rings;
    for (const Checkpoint* c : engine.ActiveScene().FindComponents<Checkpoint>()) rings.push_back(c);
    // The order in which the scene returns its checkpoints need not be the order of flight, so
    // waypointNumber decides. Unsorted, the legs tested later would join rings that do not follow
    // one another.
    std::sort(rings.begin(), rings.end(),
              [](const Checkpoint* a, const Checkpoint* b) { return a->waypointNumber < b->waypointNumber; });
    const Transform& root = level.GetTransform();
    // The start point is taken to be the last child of the level's root. A level needs at least
    // one child, and anything appended after the start point would be used as the start instead.
    std::vector<Vec3> course{root.Child(root.ChildCount() - 1)->Position()};
    for (const Checkpoint* c : rings) course.push_back(c->GetTransform().Position());
    return course;
}

// A bundle of rays from a to b, a tube of that radius: true when nothing solid is in the way.
bool ClearTube(Vec3 a, Vec3 b, float radius, std::string* blocker) {
    const Vec3 dir = glm::normalize(b - a);
    // Builds two unit vectors across the line of flight. For a vertical leg the cross product with
    // the up axis vanishes and cannot be normalized, so the x axis, which is perpendicular to it,
    // takes its place. The points a and b must differ for the same reason.
    Vec3 u = glm::cross(dir, Vec3(0, 1, 0));
    u = glm::length(u) > 1e-3f ? glm::normalize(u) : Vec3(1, 0, 0);
    const Vec3 v = glm::cross(u, dir);
    std::vector<Vec3> offsets{Vec3(0)};
    // Eight rays on the rim, 45 degrees apart, join the one down the middle. At k = 2 the offset
    // is the radius times v. With a radius of 8, neighbouring rim rays are about 6.1 apart, so the
    // tube is sampled rather than filled.
    for (int k = 0; k < 8; ++k) {
        const float t = float(k) * glm::quarter_pi<float>();
        offsets.push_back(radius * (std::cos(t) * u + std::sin(t) * v));
    }
    for (Vec3 o : offsets) {
        RaycastHit hit;
        // The ray stops at the distance from a to b, so solid things beyond the target do not
        // count. The blocker's name is written only on a hit, and the first hit ends the search.
        if (PhysicsWorld::Current()->Raycast(a + o, dir, glm::length(b - a), &hit)) {
            *blocker = hit.collider ? hit.collider->GetObject().Name() : "?";
            return false;
        }
    }
    return true;
}

TEST_F(ShippedHud, EachRingOfTheFirstLevelsIsInSightOfTheLastWithRoomAroundTheWay) {
    for (int n : {0, 1}) {
        SCOPED_TRACE("level " + std::to_string(n));
        // Loaded afresh for each level because Course gathers every checkpoint in the active
        // scene; rings left from the level before would end up in the wrong course.
        Load("Game");
        engine->FindComponent<LevelManager>()->StartLevel(n);
        hud().GoBtn();
        Obj("Helicopter")->GetTransform().SetPosition(Vec3(0, 900, 0));  // out of its own way
        Frames(2);
        const LevelHandler& l = *level();
        const std::vector<Vec3> course = Course(*engine, l);
        // One point more than the rings, for the start. A missing or surplus ring is caught here,
        // before the legs are walked.
        ASSERT_EQ(course.size(), size_t(l.totalCheckpoints) + 1);
        // Neighbouring points form the legs: i = 0 is the way from the start to ring 1, and n
        // rings give n legs. Stopping at i + 1 keeps course[i + 1] in range.
        for (size_t i = 0; i + 1 < course.size(); ++i) {
            std::string blocker;
            // Room for the rotor and a helicopter's width more on each side of the way.
            EXPECT_TRUE(ClearTube(course[i], course[i + 1], 8, &blocker))
                << "from " << (i ? "ring " + std::to_string(i) : std::string("the start")) << " to ring "
                << i + 1 << ": " << blocker << " is in the way";
        }
        // The finish pad is in sight of the last ring.
        sky::Object* pad = engine->FindWithTag("Finish");
        ASSERT_NE(pad, nullptr);
        std::string blocker;
        // Aims 3 above the pad so that the pad itself does not block the view. With a radius of 2,
        // even the lowest ray ends at least 1 above the pad's position.
        EXPECT_TRUE(ClearTube(course.back(), pad->GetTransform().Position() + Vec3(0, 3, 0), 2, &blocker))
            << blocker;
    }
    // Level 1 ends on the hospital roof's helipad.
    RaycastHit hit;
    // Relies on the loop's last pass having left level 1 loaded. The ray starts at y = 80 and can
    // reach down to -20, so the pad at 24 must be the first thing it meets.
    ASSERT_TRUE(PhysicsWorld::Current()->Raycast(Vec3(300, 80, 300), Vec3(0, -1, 0), 100, &hit));
    EXPECT_EQ(hit.collider->GetObject().Tag(), "Finish");
    EXPECT_NEAR(hit.point.y, 24, 0.5f);
}

// The objective line names each step of a level's mission (MissionSteps.h) and what earns its
// third star; level 0, which has no briefing, included.
TEST_F(ShippedHud, EveryLevelNamesEachStepOfItsMissionAndItsThirdStar) {
    Load("Game");
    const std::vector<std::string> list = engine->FindComponent<LevelManager>()->_levelPrefabs;
    ASSERT_EQ(list.size(), 25u);
    for (size_t n = 0; n < list.size(); ++n) {
        SCOPED_TRACE(list[n]);
        std::unique_ptr<Object> tree = engine->LoadTemplate(list[n]).Build(*engine);
        const auto* level = tree->GetComponent<LevelHandler>();
        ASSERT_NE(level, nullptr);
        ASSERT_EQ(level->steps.size(), StepCount(*level));
        for (size_t i = 0; i < level->steps.size(); ++i) {
            EXPECT_FALSE(level->steps[i].empty());
            for (size_t j = 0; j < i; ++j) EXPECT_NE(level->steps[i], level->steps[j]) << "steps look alike";
        }
        EXPECT_FALSE(level->starLine.empty());
        EXPECT_NE(level->starLine.find(level->ThirdStarByDistance() ? " m " : "Gold star"), std::string::npos)
            << level->starLine;
        if (!level->ThirdStarByDistance()) {
            EXPECT_FALSE(tree->GetComponentsInChildren<CollectableStar>(true).empty()) << "a star to name";
        }
    }
}

// The tutorial runs on a timer and cannot tell what the player did: none of its lines praises
// an action (a line with "Great" is a tip that goes on after a colon).
TEST_F(ShippedHud, TheTutorialPraisesNothingThatMayNotHaveHappened) {
    std::ifstream in(std::string(SKY_ASSET_DIR) + "/text/tutorial.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<std::string> lines = SplitLines(text.str());
    ASSERT_GE(lines.size(), 11u) << "every hint has its step";
    for (const std::string& line : lines) {
        for (const char* praise : {"Great!", "Great,", "Great turn", "Great flying", "Great climbing",
                                   "Well done", "Good job", "Nice", "Perfect", "Excellent"})
            EXPECT_EQ(line.find(praise), std::string::npos) << line;
        if (const size_t great = line.find("Great"); great != std::string::npos) {
            EXPECT_NE(line.find(':', great), std::string::npos) << line;
        }
    }
    EXPECT_NE(lines.back().find("gold star"), std::string::npos)
        << "level 0's star is named before it starts";
}

TEST_F(ShippedHud, MenuLeftHandSwitchShowsTheLayoutInForce) {
    store().DeleteKey("LeftHandMode");
    engine->LoadSceneNow("MainMenu");
    Frames(1);
    const Toggle* toggle = nullptr;
    engine->ActiveScene().ForEachObject(
        [&](Object& o) {
            if (o.Name() == "ControlsToggle") toggle = o.GetComponent<Toggle>();
        },
        true);
    ASSERT_NE(toggle, nullptr);
    // Without the key the game keeps the designed layout, which the switch's "on" stands for.
    EXPECT_TRUE(toggle->IsOn());
    // The graphic is checked apart from the state, since a switch can be on without showing it.
    // The reference is asserted first because the next line follows it.
    ASSERT_TRUE(toggle->graphic.Get());
    EXPECT_TRUE(toggle->graphic->ActiveSelf());
}

}  // namespace

// How chase vehicles and markers look in motion: wheels and lean, lights, the tank's turret,
// screen markers for world points, and the missile button's key.

#include "flow_fixture.h"
#include "loop/Input.h"
#include "missions/ButtonKey.h"
#include "missions/TurretAim.h"
#include "missions/VehicleLights.h"
#include "missions/VehicleMotion.h"
#include "missions/WorldPointMarker.h"
#include "render/Camera.h"
#include "render/MeshRenderer.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

using namespace sky;
using namespace skylift;

namespace {

// The base fixture's SetUp has to come first, as Load and the tests use what it prepares.
class Looks : public flowtest::FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        Load();
    }
    Object* Make(const std::string& name, Vec3 at, Transform* parent = nullptr) {
        Object* o = engine->CreateObject(name, parent);
        // Set after parenting and in world space, so a child's position is not relative to its
        // parent: the turret below is given (100, 2, 0) although its tank already stands at x =
        // 100.
        o->GetTransform().SetPosition(at);
        return o;
    }
};

TEST_F(Looks, WheelsRollForwardAndTheBodyLeansOutOfTurns) {
    Object* car = Make("Car", Vec3(0, 0, 0));
    Object* body = Make("Body", Vec3(0, 0.5f, 0), &car->GetTransform());
    Object* wheel = Make("Wheel", Vec3(1, 0.4f, 1.5f), &car->GetTransform());
    auto* motion = car->AddComponent<VehicleMotion>();
    motion->wheels = {&wheel->GetTransform()};
    motion->body = &body->GetTransform();
    motion->wheelRadius = 0.4f;
    // A frame at rest before the car moves. The test never states a speed; wheel roll and lean
    // have to come from how the car's transform changes between frames.
    Frames(1);

    // A little way straight ahead: the top of the wheel moves forward.
    car->GetTransform().SetPosition(Vec3(0, 0, 0.1f));
    Frames(1);
    const Vec3 top = wheel->GetTransform().TransformDirection(kUp);
    // 0.1 along a wheel of radius 0.4 is 0.25 rad, which brings the top forward by sin 0.25, about
    // 0.25. The step must stay short: past half a turn, about 1.26, the top would point backwards.
    EXPECT_GT(top.z, 0.05f);
    EXPECT_NEAR(glm::dot(body->GetTransform().Up(), kUp), 1, 1e-4) << "no lean on a straight";

    // A steady right turn (positive yaw): the right side comes up.
    for (int i = 0; i < 50; ++i) {
        // 0.6 degrees a frame at 0.02 s is 30 degrees per second, held for one second to let the
        // lean build up.
        car->GetTransform().SetEulerAngles(Vec3(0, 0.6f * float(i + 1), 0));
        Frames(1);
    }
    // Yaw alone leaves this vector level, so a positive y can only come from the lean.
    EXPECT_GT(body->GetTransform().Right().y, 0.02f);
    EXPECT_LE(motion->Lean(), motion->maxLean);
}

TEST_F(Looks, HeadlightBeamsShowUnderADarkSkyAndFlashersTakeTurns) {
    Object* car = Make("Car", Vec3(0));
    Object* beam = Make("Beam", Vec3(0), &car->GetTransform());
    Object* red = Make("Red", Vec3(0), &car->GetTransform());
    Object* blue = Make("Blue", Vec3(0), &car->GetTransform());
    auto* redLamp = red->AddComponent<MeshRenderer>();
    auto* blueLamp = blue->AddComponent<MeshRenderer>();
    // The colours must be set before the first frame: unlit lamps are painted black, and the
    // lights return to these values when a lamp's turn comes.
    redLamp->emissive = Color{1, 0, 0, 1};
    blueLamp->emissive = Color{0, 0, 1, 1};
    auto* lights = car->AddComponent<VehicleLights>();
    lights->beams = {beam};
    lights->flashers = {redLamp, blueLamp};
    lights->flashInterval = 0.2f;
    Frames(1);
    EXPECT_FALSE(beam->ActiveSelf()) << "daylight";
    EXPECT_EQ(lights->Lit(), 0);
    EXPECT_EQ(blueLamp->emissive, (Color{0, 0, 0, 1}));
    // Ten frames of 0.02 s are one flashInterval, enough to pass the turn from the first lamp to
    // the second.
    Frames(10);
    EXPECT_EQ(lights->Lit(), 1);
    EXPECT_EQ(blueLamp->emissive, (Color{0, 0, 1, 1}));
    EXPECT_EQ(redLamp->emissive, (Color{0, 0, 0, 1}));
    SetSky("Storm");
    // The beams follow the sky on the next frame, not inside SetSky.
    Frames(1);
    EXPECT_TRUE(beam->ActiveSelf());
}

TEST_F(Looks, TurretTurnsTowardsTheHelicopterAtItsRate) {
    Object* tank = Make("Tank", Vec3(100, 0, 0));
    tank->GetTransform().SetEulerAngles(Vec3(0, 90, 0));
    Object* turret = Make("Turret", Vec3(100, 2, 0), &tank->GetTransform());
    turret->AddComponent<TurretAim>()->turnSpeed = 90;
    heli().SetPosition(Vec3(100, 30, -100));  // behind the tank's right side, seen from above
    Frames(25);                               // 0.5 s: at most 45 degrees
    // The tank faces +x and the helicopter is towards -z, a quarter turn to the right. 25 frames x
    // 0.02 s x 90 degrees per second gives 45, halfway there.
    EXPECT_NEAR(turret->GetTransform().LocalEulerAngles().y, 45, 0.5f);
    Frames(100);
    Vec3 aim = turret->GetTransform().Forward();
    EXPECT_NEAR(aim.z, -1, 1e-3) << "facing the helicopter";
    // The helicopter is 28 units higher than the turret, yet the aim stays level.
    EXPECT_NEAR(aim.y, 0, 1e-4) << "it only turns";
}

TEST_F(Looks, ScreenMarkerSitsOverItsWorldPointAndHidesBehindTheCamera) {
    Object* cam = Make("Eye", Vec3(0, 0, 0));
    // The high priority is there to make this camera win over others in the loaded scene. It sits
    // at the origin and looks along +z.
    cam->AddComponent<Camera>()->priority = 100;
    Object* canvas = Make("Overlay", Vec3(0));
    canvas->AddComponent<Canvas>();
    Object* marker = Make("Marker", Vec3(0), &canvas->GetTransform());
    marker->AddComponent<RectTransform>()->sizeDelta = Vec2(50);
    auto* image = marker->AddComponent<Image>();
    marker->AddComponent<WorldPointMarker>();
    const CanvasScaling scaling = Canvas::CurrentScaling();
    // Worked out anew at each call, because the marker's rectangle moves between frames.
    auto centre = [&] { return RectTransform::RectOf(*marker, scaling).Center(); };

    // The marker's own transform holds the world point to follow, even though its parent is a
    // canvas. This one is straight ahead, so it belongs in the middle.
    marker->GetTransform().SetPosition(Vec3(0, 0, 50));
    Frames(1);
    EXPECT_NEAR(centre().x, scaling.CanvasSize().x / 2, 0.5f);
    EXPECT_NEAR(centre().y, scaling.CanvasSize().y / 2, 0.5f);
    EXPECT_TRUE(image->Enabled());
    marker->GetTransform().SetPosition(Vec3(10, 10, 50));
    Frames(1);
    EXPECT_GT(centre().x, scaling.CanvasSize().x / 2 + 50) << "right of the middle";
    EXPECT_GT(centre().y, scaling.CanvasSize().y / 2 + 50) << "above the middle";
    // Also on the camera's axis: projected without regard to the sign of its depth, it would land
    // in the middle of the screen, so the image has to be switched off.
    marker->GetTransform().SetPosition(Vec3(0, 0, -50));
    Frames(1);
    EXPECT_FALSE(image->Enabled()) << "behind the camera";
}

TEST_F(Looks, TheMissileKeyClicksItsButtonOnlyWhileItIsShown) {
    Object* button = Make("FireButton", Vec3(0));
    auto* b = button->AddComponent<Button>();
    int clicks = 0;
    b->onClick.AddListener([&](const MethodArg&) { ++clicks; });
    button->AddComponent<ButtonKey>();
    auto press = [&] {
        // Key down and key up get a frame each, so that both states are seen. No key is set on
        // ButtonKey, which makes Space its default.
        engine->GetInput().QueueKey(Key::Space, true);
        Frames(1);
        engine->GetInput().QueueKey(Key::Space, false);
        Frames(1);
    };
    press();
    EXPECT_EQ(clicks, 1);
    button->SetActive(false);
    press();
    EXPECT_EQ(clicks, 1);
    button->SetActive(true);
    // Shown again but not interactable, so this press tests the second condition apart from
    // visibility.
    b->SetInteractable(false);
    press();
    EXPECT_EQ(clicks, 1);
}

}  // namespace

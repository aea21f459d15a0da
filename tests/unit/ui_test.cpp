/*
 * Exercises the UI system without a window: a fixture starts an engine, attaches the UI and gives
 * it a painter that records draw calls instead of making them. Scenes come from a scene file or
 * inline JSON, and pointer events are queued and take effect when a frame runs. Widget bindings
 * call registered probe components, which append short strings to a list shared through a global
 * pointer. Tests then compare that list, the recorded draw calls and the computed rectangles with
 * exact expectations. Wrapping and best-fit tests need no engine, as they pass in a fixed-width
 * measuring function.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/Log.h"
#include "data/SceneFile.h"
#include "loop/Engine.h"
#include "reflect/Reflect.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/RawImage.h"
#include "ui/RectTransform.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextureSource.h"
#include "ui/Toggle.h"
#include "ui/UiSystem.h"

using namespace sky;

namespace {

// Points at the running fixture's list. Scene loading creates the probes by type name, so they
// have no reference to the fixture and reach its list through this global. It is null outside
// SetUp and TearDown, and notes are dropped then.
std::vector<std::string>* gNotes = nullptr;

void Note(const std::string& s) {
    if (gNotes) gNotes->push_back(s);
}

// The target of the fixture scenes' bindings: writes down every call it gets.
class Probe : public Component {
public:
    void NoteText(const std::string& s) { Note(s); }
    void Flag(bool on) { Note(std::string("flag ") + (on ? "on" : "off")); }
    // std::to_string prints a float with six decimals, so 2.5 is noted as "amount 2.500000" and
    // expectations must spell it that way.
    void Amount(float v) { Note("amount " + std::to_string(v)); }
};

// The strings are the names that scene JSON uses in its "method" entries. "Note" leads to
// NoteText, so renaming the C++ method is harmless while changing the string breaks the bindings.
SKY_REGISTER(Probe) {
    r.Method("Note", &Probe::NoteText);
    r.Method("Flag", &Probe::Flag);
    r.Method("Amount", &Probe::Amount);
}

// A joystick-like widget: writes down its pointer events with the pointer id.
class PointerProbe : public Component, public PointerHandler {
public:
    std::string label = "p";
    // Pointer position relative to this widget's own rectangle, written by OnDrag alone; a press
    // without a move leaves it unchanged.
    Vec2 lastLocal{0};
    void Say(const char* what, const PointerEventData& e) {
        // Builds lines such as "stick drag #1" or "stick up #2 cancelled". The pointer id shows
        // which finger an event belongs to, and the suffix tells a capture cut short from a normal
        // release.
        Note(label + " " + what + " #" + std::to_string(e.pointerId) + (e.cancelled ? " cancelled" : ""));
    }
    void OnPointerDown(const PointerEventData& e) override { Say("down", e); }
    void OnDrag(const PointerEventData& e) override {
        // Needs a RectTransform on the same object, as the result is used without a null check.
        lastLocal = GetObject().GetComponent<RectTransform>()->LocalPoint(e.position);
        Say("drag", e);
    }
    void OnPointerUp(const PointerEventData& e) override { Say("up", e); }
    void OnPointerClick(const PointerEventData& e) override { Say("click", e); }
    void OnEndDrag(const PointerEventData& e) override { Say("end", e); }
};

SKY_REGISTER(PointerProbe) { r.Field("label", &PointerProbe::label); }

// Stands in for a component that renders to a texture. A RawImage whose textureSource names its
// object should draw id 42.
class FakeCamera : public Component, public TextureSource {
public:
    uint32_t TextureId() const override { return 42; }
};

SKY_REGISTER(FakeCamera) {}

struct PaintCall {
    std::string kind;  // "image", "text", "texture"
    UiRect rect;
    std::string what;  // sprite, text or texture id
    // The meaning depends on kind: the fill amount for an image, the pixel size for text, and 0
    // for a texture.
    float size = 0;
};

class RecordingPainter : public UiPainter {
public:
    // Emptied by Begin, not by End, so the calls stay readable after a frame until the next one
    // starts. Pointers into it are good for just that long.
    std::vector<PaintCall> calls;  // of the last frame
    Vec2 windowSize{0};
    void Begin(Vec2 size) override {
        calls.clear();
        windowSize = size;
    }
    void DrawImage(const UiRect& rect, const UiImageStyle& style) override {
        calls.push_back({"image", rect, style.sprite, style.fillAmount});
    }
    void DrawText(const UiRect& rect, std::string_view text, float pixelSize, Color, TextAlign) override {
        calls.push_back({"text", rect, std::string(text), pixelSize});
    }
    void DrawTexture(const UiRect& rect, uint32_t id, Color) override {
        calls.push_back({"texture", rect, std::to_string(id), 0});
    }
    Vec2 MeasureText(std::string_view text, float pixelSize) override {
        // Half the pixel size per byte and one line tall: "one two" at 40 px measures 140 x 40. A
        // line feed counts as an ordinary character here, unlike in FixedMeasure.
        return {float(text.size()) * pixelSize * 0.5f, pixelSize};
    }
    void End() override {}
    // Keeps the order of drawing, so comparing the result with a list also checks what lies on top
    // of what.
    std::vector<std::string> Drawn(const std::string& kind) const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.kind == kind) out.push_back(c.what);
        return out;
    }
};

// Compares each edge with a tolerance of 0.01 px, since scaled layouts give fractions; where names
// the failing case in loops over a table.
void ExpectRect(const UiRect& r, Vec2 min, Vec2 max, const std::string& where) {
    EXPECT_NEAR(r.min.x, min.x, 0.01) << where;
    EXPECT_NEAR(r.min.y, min.y, 0.01) << where;
    EXPECT_NEAR(r.max.x, max.x, 0.01) << where;
    EXPECT_NEAR(r.max.y, max.y, 0.01) << where;
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogToStderr(false);
        // Set before the engine exists, so a component that notes something while a scene loads
        // already has a list to write to.
        gNotes = &notes;
        engine = std::make_unique<Engine>(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
        ui = AddUi(*engine);
        ui->SetPainter(&painter);
    }
    void TearDown() override {
        // The engine has to go first, while the notes and the painter still exist. Left to member
        // destruction, which runs in reverse order of declaration, the painter would die before
        // the engine whose UI was given its address.
        engine.reset();
        gNotes = nullptr;
    }
    void LoadHud() { engine->LoadSceneNow("ui_hud"); }
    // Wraps a bare array of objects as a scene named "fixture" and hands each root to the engine.
    // That name matters to tests that reset the scene between cases.
    void Build(const nlohmann::json& objects) {
        for (auto& root : BuildScene({{"objects", objects}}, "fixture", *engine))
            engine->Attach(std::move(root));
    }
    // Advances one step of a sixtieth of a second. Queued pointer events reach the widgets here,
    // and the painter is given a fresh set of calls.
    void Frame() { engine->RunFrame(1.0 / 60); }
    // Pointers are given in window pixels and queued in the input layout.
    void Pointer(int id, PointerPhase phase, Vec2 windowPixel) {
        // The conversion uses the scaling in force at the time of the call, so set the window size
        // before queueing pointers.
        engine->GetInput().QueuePointer({id, phase, ui->Scaling().InputFromWindow(windowPixel)});
    }
    // Press and release go in separate frames, so widgets see the pressed state in between. The
    // second frame also leaves the painter holding what was drawn after the release.
    void Tap(Vec2 windowPixel, int id = 0) {
        Pointer(id, PointerPhase::Down, windowPixel);
        Frame();
        Pointer(id, PointerPhase::Up, windowPixel);
        Frame();
    }
    // Centre in window pixels at the current window size; ask again after a resize or a move. The
    // name must belong to an existing object with a RectTransform. For the pause button at 1440 x
    // 1080, (1335, 15) to (1425, 105) gives (1380, 60).
    Vec2 CentreOf(const std::string& name) {
        UiRect r = engine->Find(name)->GetComponent<RectTransform>()->PixelRect();
        return (r.min + r.max) * 0.5f;
    }
    template <class T>
    T* Get(const std::string& name) {
        Object* o = engine->Find(name);
        // An absent object gives null instead of a crash, as does an object without the component
        // if GetComponent reports it that way.
        return o ? o->GetComponent<T>() : nullptr;
    }

    std::vector<std::string> notes;
    std::unique_ptr<Engine> engine;
    UiSystem* ui = nullptr;
    RecordingPainter painter;
};

using Notes = std::vector<std::string>;

// ---- Layout

TEST_F(UiTest, AnchoredRectanglesFollowTheWindowShape) {
    LoadHud();
    struct Case {
        int w, h;
        const char* widget;
        Vec2 min, max;
    };
    // Rectangles are in window pixels with y down. The scales match the smaller ratio to 1920 x
    // 1080: 1440/1920 = 0.75 against 1080/1080 = 1, so the 120-unit pause button becomes 90 px and
    // its 20-unit margin 15 px. At 2520 wide the height decides, so sizes stay the same and only
    // the anchored edges move outwards.
    const Case cases[] = {
        // 16:9 at the reference size: canvas units are pixels.
        {1920, 1080, "Hud/Pause", {1780, 20}, {1900, 140}},
        {1920, 1080, "Hud/Altitude", {20, 20}, {420, 80}},
        {1920, 1080, "Hud/Bar", {20, 1030}, {1900, 1080}},
        {1920, 1080, "Hud/Stick/Knob", {200, 780}, {300, 880}},
        // 4:3: scale 0.75 and a canvas 1920 x 1440 units; the pause button stays in its corner.
        {1440, 1080, "Hud/Pause", {1335, 15}, {1425, 105}},
        {1440, 1080, "Hud/Bar", {15, 1042.5f}, {1425, 1080}},
        {1440, 1080, "Hud/Stick", {75, 780}, {300, 1005}},
        // 21:9: scale 1 and a canvas 2520 units wide.
        {2520, 1080, "Hud/Pause", {2380, 20}, {2500, 140}},
        {2520, 1080, "Hud/Bar", {20, 1030}, {2500, 1080}},
    };
    for (const Case& c : cases) {
        ui->SetWindowSize(c.w, c.h);
        std::string where = std::string(c.widget) + " at " + std::to_string(c.w) + "x" + std::to_string(c.h);
        ExpectRect(engine->Find(c.widget)->GetComponent<RectTransform>()->PixelRect(), c.min, c.max, where);
    }

    LogCapture log;
    // A zero width must leave the size of the last case in force and log exactly one warning. The
    // capture is created first so that it sees the message.
    ui->SetWindowSize(0, 600);
    EXPECT_EQ(ui->WindowSize(), Vec2(2520, 1080)) << "a broken size is refused";
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

TEST_F(UiTest, AnchorsSwappedAtRunTimeMoveTheRectangleAndItsHitArea) {
    LoadHud();
    ui->SetWindowSize(1440, 1080);
    auto* pause = Get<RectTransform>("Hud/Pause");
    // Remembered before the anchors change, since the next lookup would give the new place.
    Vec2 rightCorner = CentreOf("Hud/Pause");
    // Left-handed play: mirror the button into the top-left corner.
    pause->anchorMin = pause->anchorMax = Vec2(0, 1);
    // Anchor (0, 1) is the top-left corner because canvas y points up, hence the negative offset.
    // At scale 0.75, 80 units are 60 px, so the 90 px button spans 60 - 45 = 15 to 60 + 45 = 105
    // on both axes.
    pause->anchoredPosition = Vec2(80, -80);
    ExpectRect(pause->PixelRect(), {15, 15}, {105, 105}, "after the swap");

    Tap(rightCorner);
    EXPECT_TRUE(notes.empty()) << "the old place no longer hits";
    Tap(CentreOf("Hud/Pause"));
    EXPECT_EQ(notes, Notes{"pause"});
}

// ---- Clicks

TEST_F(UiTest, ButtonClicksOnlyWhenPressedAndReleasedInside) {
    LoadHud();
    ui->SetWindowSize(1440, 1080);
    const Vec2 inside = CentreOf("Hud/Pause");  // 90 px wide at this size, on its icon
    // The button reaches 45 px from its centre, so 44 is just inside the corner, while the 60 px
    // of the next point lies below its bottom edge.
    const Vec2 edge = inside + Vec2(44, -44);
    const Vec2 outside = inside + Vec2(0, 60);
    struct Case {
        const char* what;
        std::vector<Vec2> path;  // down at the first point, moves, up at the last
        size_t clicks;
    };
    // A click needs both ends of the path inside; what happens in between does not matter. The
    // last case shows that a widget entered with the pointer already down gets no click.
    const Case cases[] = {
        {"tap inside", {inside, inside}, 1},
        {"tap near the edge", {edge, edge}, 1},
        {"tap outside", {outside, outside}, 0},
        {"press inside, drag out, release outside", {inside, outside, outside}, 0},
        {"press inside, out and back in", {inside, outside, inside}, 1},
        {"press outside, drag in, release inside", {outside, inside, inside}, 0},
    };
    for (const Case& c : cases) {
        notes.clear();
        Pointer(0, PointerPhase::Down, c.path.front());
        Frame();
        // Visits the inner points only, since the first is the press and the last the release. A
        // two-point path therefore sends no move at all.
        for (size_t i = 1; i + 1 < c.path.size(); ++i) {
            Pointer(0, PointerPhase::Move, c.path[i]);
            Frame();
        }
        Pointer(0, PointerPhase::Up, c.path.back());
        Frame();
        EXPECT_EQ(notes.size(), c.clicks) << c.what;
        // The capture must be gone after each release, clicked or not, or the next case would
        // start with a pointer that is still held.
        EXPECT_EQ(ui->CapturedBy(0), nullptr) << c.what;
    }
}

TEST_F(UiTest, HeldButtonReportsPressAndReleaseAroundADragOut) {
    LoadHud();
    Vec2 climb = CentreOf("Hud/Climb");
    Pointer(3, PointerPhase::Down, climb);
    Frame();
    EXPECT_TRUE(Get<Button>("Hud/Climb")->IsPressed());
    EXPECT_EQ(ui->CapturedBy(3), engine->Find("Hud/Climb"));
    // Far outside the button. The release there must still be reported to the button that was
    // pressed, as "climb up", but without a click.
    Pointer(3, PointerPhase::Move, climb + Vec2(400, -300));
    Frame();
    Pointer(3, PointerPhase::Up, climb + Vec2(400, -300));
    Frame();
    EXPECT_EQ(notes, (Notes{"climb down", "climb up"}));
    EXPECT_FALSE(Get<Button>("Hud/Climb")->IsPressed());

    // Two fingers on it: released when the last one lets go.
    notes.clear();
    // The second finger adds no further "climb down". Lifting the first gives a click but no
    // "climb up"; lifting the last gives "climb up" and then its own click, so clicks count per
    // pointer while press and release count for the button as a whole.
    Pointer(1, PointerPhase::Down, climb);
    Pointer(2, PointerPhase::Down, climb + Vec2(20, 20));
    Frame();
    Pointer(1, PointerPhase::Up, climb);
    Frame();
    EXPECT_TRUE(Get<Button>("Hud/Climb")->IsPressed());
    Pointer(2, PointerPhase::Up, climb + Vec2(20, 20));
    Frame();
    EXPECT_EQ(notes, (Notes{"climb down", "climb click", "climb up", "climb click"}));
}

TEST_F(UiTest, TwoPointersEachKeepTheirOwnWidget) {
    LoadHud();
    auto* stick = Get<PointerProbe>("Hud/Stick");
    Vec2 stickCentre = CentreOf("Hud/Stick");  // (250, 830)
    Pointer(1, PointerPhase::Down, stickCentre);
    Pointer(2, PointerPhase::Down, CentreOf("Hud/Climb"));
    Frame();
    // The window offset (50, -30) points up on the screen, so at scale 1 it arrives as (50, 30) in
    // the stick's y-up coordinates.
    Pointer(1, PointerPhase::Move, stickCentre + Vec2(50, -30));
    Frame();
    EXPECT_EQ(stick->lastLocal, Vec2(50, 30)) << "offset from the pivot, y up";
    // The thumb slides far off the stick, over the climb button: the stick keeps it.
    Pointer(1, PointerPhase::Move, CentreOf("Hud/Climb") + Vec2(-50, 0));
    Pointer(2, PointerPhase::Up, CentreOf("Hud/Climb"));
    Frame();
    Pointer(1, PointerPhase::Up, CentreOf("Hud/Climb") + Vec2(-50, 0));
    Frame();
    // Events come in the order they were queued, mixed between the two widgets. Both drags belong
    // to the stick although the second lies over the other button, and its release there brings
    // "up" and "end" but no click.
    EXPECT_EQ(notes, (Notes{"stick down #1", "climb down", "stick drag #1", "stick drag #1", "climb up",
                            "climb click", "stick up #1", "stick end #1"}));
}

TEST_F(UiTest, ToggleNotifiesWithItsNewValue) {
    LoadHud();
    auto* sound = Get<Toggle>("Hud/Sound");
    Transform* checkTransform = engine->Find("Hud")->GetTransform().Find("Sound/Check");  // inactive
    ASSERT_NE(checkTransform, nullptr);
    // Kept as a pointer because the toggle switches this object's active state, which the
    // assertions read.
    Object* check = &checkTransform->GetObject();
    Tap(CentreOf("Hud/Sound"));
    EXPECT_TRUE(sound->IsOn());
    EXPECT_TRUE(check->ActiveSelf()) << "the check mark follows";
    Tap(CentreOf("Hud/Sound"));
    EXPECT_EQ(notes, (Notes{"flag on", "flag off"}));
    EXPECT_FALSE(check->ActiveSelf());

    notes.clear();
    // The toggle is off after two taps. Passing false as the second argument turns it on silently,
    // the next call finds it already on, and only the last one changes the value with
    // notification, which leaves a single note.
    sound->SetIsOn(true, false);
    sound->SetIsOn(true);  // no change, nothing to tell
    sound->SetIsOn(false);
    EXPECT_EQ(notes, Notes{"flag off"});
}

TEST_F(UiTest, SliderFollowsThePointerAndNotifiesTheValue) {
    Build(nlohmann::json::parse(R"([
      {"name": "Probe", "id": "probe", "components": [{"type": "Probe"}]},
      {"name": "Ui", "components": [{"type": "Canvas"}], "children": [
        {"name": "Volume", "components": [
           {"type": "RectTransform", "sizeDelta": [400, 40]}, {"type": "Image"},
           {"type": "Slider", "minValue": 0, "maxValue": 10, "value": 5, "fillRect": "#fill",
            "onValueChanged": [{"target": "#probe", "method": "Amount"}]}],
         "children": [{"name": "Fill", "id": "fill", "components": [
           {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
           {"type": "Image", "raycastTarget": false}]}]}]}])"));
    auto* slider = Get<Slider>("Ui/Volume");
    auto* fill = Get<RectTransform>("Ui/Volume/Fill");
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.5f) << "set up from the value";
    // The 400-unit slider is centred in a 1920-wide window, so it spans 760 to 1160. Pixel 860
    // gives (860 - 760) / 400 = 0.25 of the range 0 to 10, hence 2.5.
    Pointer(0, PointerPhase::Down, {860, 540});  // a quarter along
    Frame();
    EXPECT_FLOAT_EQ(slider->Value(), 2.5f);
    // A move and a release may share one frame. The value is clamped to 10, and the release at the
    // same point adds no second note because nothing changed.
    Pointer(0, PointerPhase::Move, {1500, 540});  // beyond the right end
    Pointer(0, PointerPhase::Up, {1500, 540});
    Frame();
    EXPECT_FLOAT_EQ(slider->Value(), 10);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 1);
    EXPECT_EQ(notes, (Notes{"amount 2.500000", "amount 10.000000"}));
}

// ---- What is hit and drawn

TEST_F(UiTest, OnlyActiveRaycastTargetsCatchPointersAndOnlyActiveWidgetsDraw) {
    // Both buttons cover the same 400 x 400 area at the centre of the window. Over comes later
    // among the siblings, so it is drawn on top and gets the pointer first.
    const auto scene = nlohmann::json::parse(R"([
      {"name": "Probe", "id": "probe", "components": [{"type": "Probe"}]},
      {"name": "Ui", "components": [{"type": "Canvas"}], "children": [
        {"name": "Under", "components": [
           {"type": "RectTransform", "sizeDelta": [400, 400]}, {"type": "Image", "sprite": "under"},
           {"type": "Button", "onClick": [{"target": "#probe", "method": "Note", "arg": "under"}]}]},
        {"name": "Over", "components": [
           {"type": "RectTransform", "sizeDelta": [400, 400]}, {"type": "Image", "sprite": "over"},
           {"type": "Button", "onClick": [{"target": "#probe", "method": "Note", "arg": "over"}]}]}]}])");
    struct Case {
        const char* what;
        // A plain function pointer suffices, as the lambdas capture nothing and are given the
        // freshly built object.
        void (*change)(Object& over);
        const char* clicked;
        std::vector<std::string> drawn;
    };
    const Case cases[] = {
        {"as built", [](Object&) {}, "over", {"under", "over"}},
        {"over inactive", [](Object& o) { o.SetActive(false); }, "under", {"under"}},
        {"over's image disabled",
         [](Object& o) { o.GetComponent<Image>()->SetEnabled(false); },
         "under",
         {"under"}},
        {"over lets pointers through",
         [](Object& o) { o.GetComponent<Image>()->raycastTarget = false; },
         "under",
         {"under", "over"}},
    };
    for (const Case& c : cases) {
        // Uses the name that Build gives its scenes, so each case starts from a new copy and the
        // previous change does not carry over.
        engine->ResetScene("fixture");
        Build(scene);
        notes.clear();
        c.change(*engine->Find("Ui/Over"));
        Tap({960, 540});
        EXPECT_EQ(notes, Notes{c.clicked}) << c.what;
        // These are the calls of the tap's second frame. The last case keeps "over" in the list:
        // raycastTarget affects hits, not drawing.
        EXPECT_EQ(painter.Drawn("image"), c.drawn) << c.what;
    }
}

TEST_F(UiTest, HigherSortOrderIsDrawnLastAndHitFirst) {
    Build(nlohmann::json::parse(R"([
      {"name": "Probe", "id": "probe", "components": [{"type": "Probe"}]},
      {"name": "Popup", "components": [{"type": "Canvas", "sortOrder": 10}], "children": [
        {"name": "Ok", "components": [
           {"type": "RectTransform", "sizeDelta": [300, 300]}, {"type": "Image", "sprite": "popup"},
           {"type": "Button", "onClick": [{"target": "#probe", "method": "Note", "arg": "popup"}]}]}]},
      {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
        {"name": "Fire", "components": [
           {"type": "RectTransform", "sizeDelta": [600, 600]}, {"type": "Image", "sprite": "hud"},
           {"type": "Button", "onClick": [{"target": "#probe", "method": "Note", "arg": "hud"}]}]}]}])"));
    // The popup spans 810 to 1110 and the HUD button 660 to 1260, so the centre hits both and x =
    // 1210 hits only the HUD. The popup comes first in the scene, which shows that sortOrder
    // decides and not the order of creation.
    Tap({960, 540});
    Tap({960 + 250, 540});
    EXPECT_EQ(notes, (Notes{"popup", "hud"}));
    EXPECT_EQ(painter.Drawn("image"), (std::vector<std::string>{"hud", "popup"}));
}

TEST_F(UiTest, OnlyAHalfOpaquePlainBackdropOverTheWholeWindowCoversIt) {
    // A dialog's dimmed backdrop hides the 3D view (the renderer may keep its last picture);
    // a see-through hit area, a card, a rounded or turned panel and a hidden one do not.
    Build(nlohmann::json::parse(R"([
      {"name": "Ui", "components": [{"type": "Canvas"}], "children": [
        {"name": "LookArea", "components": [
           {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
           {"type": "Image", "color": "#00000000"}]},
        {"name": "Card", "components": [{"type": "RectTransform", "sizeDelta": [1100, 700]}, {"type": "Image"}]},
        {"name": "Backdrop", "active": false, "components": [
           {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
           {"type": "Image", "color": "#050a10b0"}]}]}])"));
    Frame();
    // None of the three covers yet: the look area is fully transparent, the card is smaller than
    // the window and the backdrop is inactive.
    EXPECT_FALSE(ui->CoversWindow());
    Object* backdrop = &engine->Find("Ui")->GetTransform().Find("Backdrop")->GetObject();
    backdrop->SetActive(true);
    // Asked straight after the change with no frame between, so the answer must come from the
    // current state of the scene and not from the last one drawn.
    EXPECT_TRUE(ui->CoversWindow());
    // The reference size comes last, so the cases below run at 1920 x 1080.
    for (Vec2 size : {Vec2(1024, 768), Vec2(2520, 1080), Vec2(1920, 1080)}) {
        ui->SetWindowSize(int(size.x), int(size.y));
        EXPECT_TRUE(ui->CoversWindow()) << "at every window shape, " << size.x << "x" << size.y;
    }
    auto* image = backdrop->GetComponent<Image>();
    struct Case {
        const char* what;
        // std::function is needed here because the lambdas capture the image and the backdrop by
        // reference.
        std::function<void()> change, undo;
    };
    // Each change breaks one condition and its undo restores it, so cases do not build on each
    // other. The backdrop's alpha b0 is 176/255, about 0.69, which is the value put back after
    // "faint". The inset of -40 on stretched anchors pulls each edge in by 20 units.
    const Case cases[] = {
        {"faint", [&] { image->color.a = 0.3f; }, [&] { image->color.a = 0.69f; }},
        {"rounded", [&] { image->sprite = "rounded"; }, [&] { image->sprite = ""; }},
        {"partly filled", [&] { image->fillMethod = FillMethod::Horizontal; },
         [&] { image->fillMethod = FillMethod::None; }},
        {"turned", [&] { backdrop->GetTransform().SetEulerAngles(Vec3(0, 0, 10)); },
         [&] { backdrop->GetTransform().SetEulerAngles(Vec3(0)); }},
        {"inset", [&] { backdrop->GetComponent<RectTransform>()->sizeDelta = Vec2(-40, -40); },
         [&] { backdrop->GetComponent<RectTransform>()->sizeDelta = Vec2(0); }},
        {"hidden", [&] { backdrop->SetActive(false); }, [&] { backdrop->SetActive(true); }},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_FALSE(ui->CoversWindow()) << c.what;
        c.undo();
        EXPECT_TRUE(ui->CoversWindow()) << c.what << ", undone";
    }
}

TEST_F(UiTest, TextLabelDrawsInsideItsRectangleAtTheCanvasScale) {
    LoadHud();
    ui->SetWindowSize(1440, 1080);
    Frame();
    // Points into the painter's list, so no frame may run before the last use of it.
    const PaintCall* label = nullptr;
    for (const auto& c : painter.calls)
        if (c.kind == "text" && c.what == "ALT 120") label = &c;
    ASSERT_NE(label, nullptr);
    // The same label spans (20, 20) to (420, 80) at the reference size; times 0.75 that is (15,
    // 15) to (315, 60).
    ExpectRect(label->rect, {15, 15}, {315, 60}, "label");
    EXPECT_FLOAT_EQ(label->size, 30) << "40 units at scale 0.75";
    EXPECT_EQ(painter.Drawn("text"), (std::vector<std::string>{"UP", "UP", "ALT 120"})) << "bold draws twice";
    EXPECT_EQ(painter.windowSize, Vec2(1440, 1080));
}

TEST_F(UiTest, RawImageShowsItsSourceTexture) {
    Build(nlohmann::json::parse(R"([
      {"name": "Cam", "id": "cam", "components": [{"type": "FakeCamera"}]},
      {"name": "Ui", "components": [{"type": "Canvas"}], "children": [
        {"name": "Map", "components": [{"type": "RectTransform"}, {"type": "RawImage", "textureSource": "#cam"}]},
        {"name": "Pip", "components": [{"type": "RectTransform"}, {"type": "RawImage"}]}]}])"));
    Frame();
    EXPECT_EQ(painter.Drawn("texture"), std::vector<std::string>{"42"}) << "no id, nothing drawn";
    // An id can also be set directly, without a source. The second image appears from the next
    // frame on, after the first in drawing order.
    Get<RawImage>("Ui/Pip")->SetTextureId(7);
    Frame();
    EXPECT_EQ(painter.Drawn("texture"), (std::vector<std::string>{"42", "7"}));
}

// ---- Captures that end early, scripted presses

TEST_F(UiTest, WidgetGoingInactiveWhileHeldLetsGoWithoutAClick) {
    LoadHud();
    Vec2 climb = CentreOf("Hud/Climb");
    Vec2 stick = CentreOf("Hud/Stick");
    Pointer(1, PointerPhase::Down, climb);
    Pointer(2, PointerPhase::Down, stick);
    // Press and move arrive in the same frame, so the stick is already being dragged when it goes
    // inactive and has a drag to end.
    Pointer(2, PointerPhase::Move, stick + Vec2(10, 0));
    Frame();
    // Looked up while still active and kept, as the same object is switched on again below.
    Object* climbButton = engine->Find("Hud/Climb");
    climbButton->SetActive(false);
    engine->Find("Hud/Stick")->SetActive(false);
    Frame();
    EXPECT_EQ(ui->CapturedBy(1), nullptr);
    EXPECT_TRUE(ui->PointerOverUi(1)) << "the finger is still down on the UI";
    // The button is back under the finger before it lifts. The capture was already given up, so
    // this release must not count as a click.
    climbButton->SetActive(true);
    Pointer(1, PointerPhase::Up, climb);
    Pointer(2, PointerPhase::Up, stick);
    Frame();
    // The button reports its release without a click, and the stick gets "up" and "end" marked as
    // cancelled. The real releases of both fingers add nothing more.
    EXPECT_EQ(notes, (Notes{"climb down", "stick down #2", "stick drag #2", "climb up",
                            "stick up #2 cancelled", "stick end #2 cancelled"}));
    EXPECT_FALSE(ui->PointerOverUi(1));
}

TEST_F(UiTest, PressAndReleaseANamedWidget) {
    LoadHud();
    ui->SetWindowSize(1440, 1080);
    // A widget may be named by its path or by its bare name. The press takes effect in the next
    // frame, like a queued pointer.
    EXPECT_TRUE(ui->PressWidget("Hud/Climb"));
    EXPECT_TRUE(ui->PressWidget("Pause"));
    Frame();
    EXPECT_EQ(notes, Notes{"climb down"});
    EXPECT_TRUE(ui->ReleaseWidget("Pause"));
    EXPECT_TRUE(ui->ReleaseWidget("Hud/Climb"));
    Frame();
    // Both widgets are held at once and let go in the opposite order, and the notes follow the
    // order of the releases.
    EXPECT_EQ(notes, (Notes{"climb down", "pause", "climb up", "climb click"}));

    LogCapture log;
    // An unknown name and a widget that is not held are both refused with false and one warning
    // each, hence the count of two.
    EXPECT_FALSE(ui->PressWidget("Nowhere"));
    EXPECT_FALSE(ui->ReleaseWidget("Pause")) << "not pressed";
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
}

// ---- Text layout

// Every character is 10 px wide at size 20 (half the size), lines are 20 px tall.
Vec2 FixedMeasure(std::string_view text, float px) {
    // Starts at one line, so empty text is still px tall. The last line has no line feed after it
    // and is taken into account by the max in the return. At size 20, "ab\nc" gives 20 x 40.
    float widest = 0, width = 0, lines = 1;
    for (char c : text) {
        if (c == '\n') {
            widest = std::max(widest, width);
            width = 0;
            ++lines;
        } else {
            width += px / 2;
        }
    }
    return {std::max(widest, width), lines * px};
}

TEST(TextWrap, BreaksAtSpacesWithinTheWidth) {
    struct Case {
        const char* text;
        float width;
        const char* lines;
    };
    // "fly through" takes 110 px, which fits 120 but not 100. "the rings" takes 90, so it stays
    // together at 100 and splits at 60. A word wider than the line, such as "through" with 70 px
    // at width 60, is not cut.
    const Case cases[] = {
        {"fly through the rings", 1000, "fly through the rings"},
        {"fly through the rings", 120, "fly through\nthe rings"},
        {"fly through the rings", 100, "fly\nthrough\nthe rings"},
        {"fly through the rings", 60, "fly\nthrough\nthe\nrings"},  // "through" is wider: its own line
        {"one\ntwo three", 60, "one\ntwo\nthree"},                  // line feeds stay
        {"", 50, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapText(c.text, c.width, 20, FixedMeasure), c.lines) << c.text << " in " << c.width;
}

TEST(TextWrap, BestFitShrinksUntilTheTextFitsOnlyWhenAsked) {
    Text label;
    label.text = "Land on the hospital roof";  // 25 characters
    label.fontSize = 40;
    label.wrap = true;
    // 200 x 50 px at scale 1: at 40 px a line holds 10 characters and only one line fits.
    TextLayout plain = label.LayOut({200, 50}, 1, FixedMeasure);
    EXPECT_FALSE(plain.fits);
    EXPECT_FLOAT_EQ(plain.pixelSize, 40);

    label.bestFit = true;
    label.minFontSize = 10;
    TextLayout fitted = label.LayOut({200, 50}, 1, FixedMeasure);
    EXPECT_TRUE(fitted.fits);
    EXPECT_LT(fitted.pixelSize, 40);
    EXPECT_GT(fitted.pixelSize, 14) << "as large as still fits, not the minimum";
    EXPECT_LE(fitted.size.x, 200.5f);
    EXPECT_LE(fitted.size.y, 50.5f);

    // Text that fits keeps its size; the canvas scale applies to the size and the minimum.
    label.text = "Land";
    EXPECT_FLOAT_EQ(label.LayOut({200, 50}, 1, FixedMeasure).pixelSize, 40);
    label.text = std::string(200, 'x');
    // Without spaces there is nowhere to break. The scale halves the size to 20 and the minimum to
    // 5, where 200 characters still take 500 px, so the text stops at the minimum and reports that
    // it does not fit.
    TextLayout tooLong = label.LayOut({200, 50}, 0.5f, FixedMeasure);
    EXPECT_FALSE(tooLong.fits);
    EXPECT_FLOAT_EQ(tooLong.pixelSize, 5) << "never below the minimum";
}

TEST_F(UiTest, LabelsDrawTheirWrappedLines) {
    Build(nlohmann::json::parse(R"([
      {"name": "Ui", "components": [{"type": "Canvas"}], "children": [
        {"name": "Note", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]},
          {"type": "Text", "text": "one two three four", "fontSize": 40}]},
        {"name": "Sign", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]},
          {"type": "Text", "text": "one two three four", "fontSize": 40, "wrap": false}]}]}])"));
    Frame();
    // The recording painter measures half the size per character: 20 px at 40, ten to a line.
    EXPECT_EQ(painter.Drawn("text"), (std::vector<std::string>{"one two\nthree four", "one two three four"}));
}

TEST_F(UiTest, ObjectScaleGrowsTheRectangleAboutItsPivot) {
    Build(nlohmann::json::parse(R"([
      {"name": "Ui", "components": [{"type": "Canvas"}], "children": [
        {"name": "Map", "scale": [0.5, 0.5, 1], "components": [
          {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "anchoredPosition": [-100, -100],
           "sizeDelta": [200, 200], "pivot": [1, 1]}],
         "children": [{"name": "Fill", "components": [
           {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}]}]}]}])"));
    const CanvasScaling scaling;  // 1920 x 1080
    // In y-up canvas units the pivot corner sits at (1920 - 100, 1080 - 100) = (1820, 980). Half
    // of 200 units reaches back from there to (1720, 880); at full scale it reaches (1620, 780).
    CanvasRect map = RectTransform::RectOf(*engine->Find("Ui/Map"), scaling);
    EXPECT_EQ(map.min, Vec2(1720, 880));
    EXPECT_EQ(map.max, Vec2(1820, 980)) << "the pivot corner stays put";
    // The child stretches over its parent's scaled rectangle, so it takes on the scale as well.
    EXPECT_EQ(RectTransform::RectOf(*engine->Find("Ui/Map/Fill"), scaling).min, Vec2(1720, 880));
    engine->Find("Ui/Map")->GetTransform().SetLocalScale(Vec3(1));
    EXPECT_EQ(RectTransform::RectOf(*engine->Find("Ui/Map"), scaling).min, Vec2(1620, 780));
}

// One walk lays out every drawn graphic for several windows at once, each rectangle where the
// layout of that window puts it, and the graphics in the order they are drawn.
TEST_F(UiTest, TheLayoutForSeveralWindowsMatchesEachWindowsOwn) {
    LoadHud();
    Build(nlohmann::json::parse(R"([
      {"name": "Ui", "components": [{"type": "Canvas", "sortOrder": 3}], "children": [
        {"name": "Map", "scale": [0.5, 0.5, 1], "components": [
          {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "anchoredPosition": [-100, -100],
           "sizeDelta": [200, 200], "pivot": [1, 1]}, {"type": "Image"}],
         "children": [{"name": "Fill", "components": [
           {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
           {"type": "Image"}]}]}]}])"));
    const std::vector<Vec2> windows = {{1024, 768}, {1920, 1080}, {2520, 1080}};
    const UiSystem::Layout layout = ui->LayOut(windows);
    const std::vector<UiSystem::DrawEntry> drawn = ui->DrawList();
    // These size checks are fatal because the loops below index by them, and the minimum count
    // keeps the comparison from passing on a nearly empty list.
    ASSERT_EQ(layout.windows, windows.size());
    ASSERT_EQ(layout.graphics.size(), drawn.size());
    ASSERT_EQ(layout.rects.size(), drawn.size() * windows.size());
    ASSERT_GE(drawn.size(), 5u);
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(layout.graphics[i].graphic, drawn[i].graphic);
        for (size_t k = 0; k < windows.size(); ++k) {
            const CanvasScaling scaling(windows[k]);
            // The expected rectangle is worked out for this window alone, without changing the
            // size set in the UI system.
            const UiRect own =
                scaling.ToWindow(RectTransform::RectOf(drawn[i].graphic->GetObject(), scaling));
            // Rectangles are grouped by graphic, then by window: with three windows, graphic 2 in
            // window 1 is at 2 * 3 + 1 = 7.
            ExpectRect(layout.rects[i * windows.size() + k], own.min, own.max,
                       drawn[i].graphic->GetObject().Name() + " in window " + std::to_string(k));
        }
    }
}

}  // namespace

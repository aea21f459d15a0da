// The hangar store: what the card shows for each helicopter, browsing, buying with coins,
// selecting, the turntable and the rotor spinners on a small fixture hangar; then the shipped
// roster, a purchase through both scenes, and every helicopter flying as its ratings say.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Math.h"
#include "data/SceneFile.h"
#include "flow/GameData.h"
#include "helicopter/HeliRotorController.h"
#include "helicopter/HelicopterController.h"
#include "helicopter/HelicopterRatings.h"
#include "helicopter/MobileInputController.h"
#include "helicopter/StoreHeliFan.h"
#include "helicopter/StoreHelicopter.h"
#include "menu/StoreCamera.h"
#include "menu/StoreManager.h"
#include "menu_fixture.h"
#include "physics/Rigidbody.h"
#include "ui/Image.h"

using namespace sky;
using namespace skylift;
using skylift::test::kShippedAssets;

namespace {

// Fixture for the small test hangar. Its helpers find objects by name and read what the player
// would see, so the tests compare labels, bars and shown models, not the store's inner state. The
// object lookups are dereferenced unchecked, so a scene must be open before a helper other than
// OpenStore is called.
class Hangar : public skylift::test::MenuFixture {
protected:
    Hangar() : MenuFixture(SKY_TEST_SCENES "/hangar_assets") {}

    /// Opens the menu with this many coins and taps the store open.
    void OpenStore(int coins) {
        // The balance has to be in the store before Open, because the menu comes up with the saved
        // coins.
        store().SetInt("Coins", coins);
        Open();
        menu().OnClickHangarButton();
        Frames(1);
    }
    StoreManager& shop() const { return *Obj("StoreView")->GetComponent<StoreManager>(); }
    float FillOf(const std::string& name) const { return Obj(name)->GetComponent<Image>()->fillAmount; }
    /// The shown children of the store's models or of the stage.
    std::vector<std::string> ShownModels(const std::string& parent = "Models") const {
        // Only direct children are looked at, and they come out in child order. A child counts
        // only while its parents are active too, so a hidden parent gives an empty list.
        std::vector<std::string> out;
        for (const auto& model : Obj(parent)->Children())
            if (model->ActiveInHierarchy()) out.push_back(model->Name());
        return out;
    }
    int Coins() const { return GameData::instance->totalCoins; }
};

// Walks the three cards as 0, a refused step back, 1, 2, a refused step on, then 1 again. The
// repeated checks show that a refused step leaves the whole card as it was, not just the index.
TEST_F(Hangar, TheCardShowsEachHelicopterAndBrowsingStopsAtBothEnds) {
    OpenStore(0);
    struct Card {
        const char* name;
        const char* price;
        const char* acceleration;
        const char* speed;
        const char* handling;
        // Bar fills in the order acceleration, speed, handling. Each is the percentage as a
        // fraction, so Hornet's "75%" handling goes with 0.75.
        float fills[3];
        bool locked;
    };
    const Card cards[] = {{"Bell 407", "0", "50%", "50%", "50%", {0.5f, 0.5f, 0.5f}, false},
                          {"Hornet", "10", "0%", "100%", "75%", {0.0f, 1.0f, 0.75f}, true},
                          {"Sea King", "25", "30%", "40%", "20%", {0.3f, 0.4f, 0.2f}, true}};
    auto check = [&](const Card& c) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextOf("Name"), c.name);
        EXPECT_EQ(TextOf("Price"), c.price);
        EXPECT_EQ(TextOf("Acceleration"), c.acceleration);
        EXPECT_EQ(TextOf("Speed"), c.speed);
        EXPECT_EQ(TextOf("Handling"), c.handling);
        EXPECT_FLOAT_EQ(FillOf("AccelerationBar"), c.fills[0]);
        EXPECT_FLOAT_EQ(FillOf("SpeedBar"), c.fills[1]);
        EXPECT_FLOAT_EQ(FillOf("HandlingBar"), c.fills[2]);
        EXPECT_EQ(Shown("Lock"), c.locked);
        EXPECT_EQ(Shown("UnlockButton"), c.locked);
        // False for all three cards here: Bell 407 is ruled out by its name and the other two by
        // their lock. The shown case is covered by the purchase test.
        EXPECT_EQ(Shown("SelectButton"), !c.locked && std::string(c.name) != "Bell 407")
            << "the one flown shows none";
        // Holds only because the store was opened with 0 coins, which is below both prices, 10 and
        // 25. With 10 coins the hint would have to vanish for Hornet.
        EXPECT_EQ(Shown("NotEnoughCoins"), c.locked) << "no coins for either locked one";
        EXPECT_EQ(ShownModels(), std::vector<std::string>{c.name}) << "one model on the turntable";
    };
    check(cards[0]);
    EXPECT_FALSE(Shown("PreviousButton")) << "nothing before the first";
    // The button is hidden on the first card, so the handler is called directly. It must hold the
    // lower bound itself and not rely on the button being out of reach.
    shop().OnClickPreviousButton();
    EXPECT_EQ(shop().currentHelicopterIndex, 0);
    check(cards[0]);

    Tap("NextButton");
    check(cards[1]);
    EXPECT_TRUE(Shown("PreviousButton"));
    Tap("NextButton");
    check(cards[2]);
    EXPECT_FALSE(Shown("NextButton")) << "nothing after the last";
    shop().OnClickNextButton();
    EXPECT_EQ(shop().currentHelicopterIndex, 2) << "no wrap to the first";
    check(cards[2]);

    Tap("PreviousButton");
    check(cards[1]);
}

// The three balances lie just below, exactly at and above the price: 9 is refused, 10 leaves 0 and
// 25 leaves 15.
TEST_F(Hangar, BuyingTakesThePriceOnceAndTheCoinLabelsFollow) {
    struct Case {
        int coins;
        bool bought;
        int left;
    };
    // Hornet costs 10.
    for (Case c : {Case{9, false, 9}, Case{10, true, 0}, Case{25, true, 15}}) {
        SCOPED_TRACE(c.coins);
        // The saved keys outlive one pass of the loop. Without this, the purchase made with 10
        // coins would leave Hornet owned in the 25 coin case, and nothing would be sold there.
        store().DeleteKey("Hornet");
        OpenStore(c.coins);
        Tap("NextButton");
        Tap("UnlockButton");
        EXPECT_EQ(Coins(), c.left);
        EXPECT_EQ(TextOf("MenuCoins"), std::to_string(c.left));
        EXPECT_EQ(TextOf("StoreCoins"), std::to_string(c.left));
        EXPECT_EQ(store().HasKey("Hornet"), c.bought);
        // A game killed right now starts with what is on disk: both the ownership and the coins.
        EXPECT_EQ(OnDisk("Hornet"), c.bought ? std::optional<int>(1) : std::nullopt);
        EXPECT_EQ(OnDisk("Coins"), c.left);
        EXPECT_EQ(Shown("Lock"), !c.bought);
        EXPECT_EQ(Shown("UnlockButton"), !c.bought) << "the buy control goes at once";
        EXPECT_EQ(Shown("SelectButton"), c.bought);
        // The hint depends on ownership as well as on the balance: after buying with exactly 10
        // coins, 0 are left, yet it must be hidden.
        EXPECT_EQ(Shown("NotEnoughCoins"), !c.bought);
        if (!c.bought) continue;

        // A second purchase of the same helicopter is refused and costs nothing.
        shop().OnClickUnlockHelicopter();
        // The 25 coin case is the telling one. The 15 coins left would still cover the price of
        // 10, so only the ownership check can refuse the second sale.
        EXPECT_EQ(Coins(), c.left);
        EXPECT_EQ(OnDisk("Coins"), c.left);
    }
}

TEST_F(Hangar, AnOwnedHelicopterIsNeverSoldAgain) {
    // Bought in an earlier run: the key is there, whatever it holds.
    store().SetInt("Sea King", 7);
    // 100 coins cover every price in this hangar, so an unchanged balance at the end cannot come
    // from a lack of coins.
    OpenStore(100);
    shop().OnClickUnlockHelicopter();  // Bell 407, owned from the start
    Tap("NextButton");
    Tap("NextButton");
    EXPECT_FALSE(Shown("Lock")) << "an earlier purchase shows as owned";
    EXPECT_FALSE(Shown("UnlockButton"));
    shop().OnClickUnlockHelicopter();
    EXPECT_EQ(Coins(), 100);
    // The value must still be 7. Ownership is the presence of the key, and a refused sale does not
    // rewrite it.
    EXPECT_EQ(store().GetInt("Sea King"), 7);
}

TEST_F(Hangar, SelectingNeedsOwnershipThenPutsTheModelOnTheStageAndClosesTheStore) {
    OpenStore(50);
    Tap("NextButton");  // Hornet, not owned
    // Called directly, since an unowned helicopter's card shows no select button. The handler has
    // to check ownership on its own.
    shop().OnSelectAnyHelicopter();
    EXPECT_FALSE(store().HasKey("SelectedHelicopter"));
    EXPECT_TRUE(Shown("StoreView")) << "an unowned helicopter closes nothing";
    EXPECT_EQ(ShownModels("Stage"), std::vector<std::string>{"Bell 407"});

    Tap("UnlockButton");
    Tap("SelectButton");
    EXPECT_EQ(store().GetString("SelectedHelicopter"), "Hornet");
    EXPECT_EQ(StringOnDisk("SelectedHelicopter"), "Hornet") << "the selection survives a kill";
    EXPECT_FALSE(Shown("StoreView"));
    EXPECT_TRUE(Shown("General"));
    EXPECT_TRUE(Shown("StageCamera"));
    EXPECT_EQ(ShownModels("Stage"), std::vector<std::string>{"Hornet"});

    // Bell 407 is owned from the start without a key of its own.
    menu().OnClickHangarButton();
    Frames(1);
    // Ends on Bell 407 whichever card the store reopens on: from Hornet it steps back by one, and
    // on the first card it stays put.
    shop().OnClickPreviousButton();
    Tap("SelectButton");
    EXPECT_EQ(store().GetString("SelectedHelicopter"), "Bell 407");
}

TEST_F(Hangar, TheBackControlLeavesTheStore) {
    OpenStore(0);
    Tap("StoreBackButton");
    EXPECT_FALSE(Shown("StoreView"));
    EXPECT_TRUE(Shown("General"));
    // Leaving by the back control is not a selection, so browsing alone must write no key.
    EXPECT_FALSE(store().HasKey("SelectedHelicopter"));
}

TEST_F(Hangar, TheTurntableTurnsOnItsOwnAndFollowsDrags) {
    OpenStore(0);
    StoreCamera& turntable = *Obj("Pivot")->GetComponent<StoreCamera>();
    Transform& pivot = turntable.GetTransform();
    // Euler angles may come back as 350 for a turn of -10, so both readings are wrapped to within
    // half a turn of zero before they are compared.
    auto yaw = [&] { return WrapAngle180(pivot.EulerAngles().y); };
    auto pitch = [&] { return WrapAngle180(pivot.EulerAngles().x); };

    const float before = yaw();
    Frames(50);  // 1 s at 10 degrees a second
    // 50 frames of 0.02 s make 1 s, hence 10 degrees. The difference is wrapped again so that a
    // turn across the 180 degree seam still reads as 10.
    EXPECT_NEAR(WrapAngle180(yaw() - before), 10, 0.01);

    // A finger on the drag area, moving 100 reference pixels right and then far up and down.
    const Vec2 centre(960, 540);
    Input& input = engine->GetInput();
    input.QueuePointer({1, PointerPhase::Down, centre});
    Frames(1);
    ASSERT_TRUE(turntable.isDragging);
    const float grabbed = yaw();
    EXPECT_NEAR(WrapAngle180(yaw() - grabbed), 0, 0.01) << "the view does not jump when the finger lands";
    input.QueuePointer({1, PointerPhase::Move, centre + Vec2(100, 0)});
    Frames(1);
    // The next check expects 20 degrees for these 100 pixels, so axis scale times speedH comes to
    // 0.2 degrees per pixel in this scene.
    EXPECT_NEAR(WrapAngle180(yaw() - grabbed), 100 * Input::kPointerAxisScale * turntable.speedH, 0.01);
    // 20 frames are 0.4 s, in which the automatic turn would add 4 degrees, far beyond the
    // tolerance of 0.01.
    Frames(20);
    EXPECT_NEAR(WrapAngle180(yaw() - grabbed), 20, 0.01) << "no automatic turn while dragging";

    struct Step {
        float dy;  // reference pixels, down is positive
        float pitch;
    };
    // Up on screen lowers the pitch; long drags stop at the clamps and turn straight back.
    Vec2 at = centre + Vec2(100, 0);
    // The steps build on each other at 0.2 degrees per pixel, starting from pitch 0: -50 gives
    // -10, -5000 stops at -25, 100 adds 20 to reach -5, 5000 stops at 50, 50 more stays there, and
    // -50 comes back to 40. Reordering them changes the expected values.
    for (Step s :
         {Step{-50, -10}, Step{-5000, -25}, Step{100, -5}, Step{5000, 50}, Step{50, 50}, Step{-50, 40}}) {
        SCOPED_TRACE(s.dy);
        // The queue takes finger positions, not movements, so the offsets are summed here and each
        // frame's drag is the difference from the last position.
        at.y += s.dy;
        input.QueuePointer({1, PointerPhase::Move, at});
        Frames(1);
        EXPECT_NEAR(pitch(), s.pitch, 0.01);
        // The field is checked beside the transform because it must be clamped too. If it ran on
        // past 50 during a long drag, the next drag back would seem to do nothing until the excess
        // was used up.
        EXPECT_FLOAT_EQ(turntable.pitch, s.pitch);
    }
    input.QueuePointer({1, PointerPhase::Up, at});
    Frames(1);
    EXPECT_FALSE(turntable.isDragging);
    const float released = yaw();
    const float releasedPitch = pitch();
    Frames(50);
    EXPECT_NEAR(WrapAngle180(yaw() - released), 10, 0.01) << "the automatic turn resumes";
    EXPECT_NEAR(pitch(), releasedPitch, 0.01) << "about the vertical, keeping the pitch";
}

TEST_F(Hangar, YawHasNoLimit) {
    OpenStore(0);
    StoreCamera& turntable = *Obj("Pivot")->GetComponent<StoreCamera>();
    turntable._OnBeginDrag();
    // Reads the field, not the transform: ten drags of 500 pixels at 0.2 degrees each come to 1000
    // degrees, and a wrapped angle would lose the full turns.
    const float start = turntable.yaw;
    for (int i = 0; i < 10; ++i) {
        engine->GetInput().QueuePointerMotion(Vec2(500, 0));
        Frames(1);
    }
    EXPECT_NEAR(turntable.yaw - start, 10 * 500 * Input::kPointerAxisScale * turntable.speedH, 0.01);
    // Pairs with the begin call above; the drag was started by hand, so no finger lifting will end
    // it.
    turntable._OnEndDrag();
}

TEST_F(Hangar, RotorSpinnersTurnAboutTheirAxis) {
    Open();
    for (bool rotY : {true, false}) {
        SCOPED_TRACE(rotY);
        Object* rotor = engine->CreateObject("Rotor");
        auto* fan = rotor->AddComponent<StoreHeliFan>();
        fan->rotY = rotY;
        fan->speed = 45;
        Frames(2);  // its first frame, then 1 / 50 s more
        const Vec3 turned = rotor->GetTransform().LocalEulerAngles();
        // Both frames count, the first one included: 45 degrees a second for 2 x 0.02 s is 1.8
        // degrees. The flag picks y or z, and the other axes must stay at zero.
        const float expected = 45 * 0.02f * 2;
        EXPECT_NEAR(WrapAngle180(rotY ? turned.y : turned.z), expected, 0.05);
        EXPECT_NEAR(WrapAngle180(rotY ? turned.z : turned.y), 0, 1e-3);
        EXPECT_NEAR(WrapAngle180(turned.x), 0, 1e-3);
        Destroy(rotor);
        Frames(1);
    }
}

TEST(HelicopterRatings, FiftyIsTheBaseTuningAndTheRangeIsTwentyPercentEachWay) {
    struct Case {
        int rating;
        float factor;
    };
    // The factor runs in a straight line from 0.8 at rating 0 to 1.2 at 100, so 25 gives 0.8 + 0.4
    // x 0.25 = 0.9. Ratings outside that range are held at its ends, as -10 and 300 show.
    for (Case c :
         {Case{-10, 0.8f}, Case{0, 0.8f}, Case{25, 0.9f}, Case{50, 1.0f}, Case{100, 1.2f}, Case{300, 1.2f}})
        EXPECT_FLOAT_EQ(RatingFactor(c.rating), c.factor) << c.rating;
}

// The shipped hangar and the game scene behind it.
class ShippedHangar : public skylift::test::MenuFixture {
protected:
    ShippedHangar() : MenuFixture(kShippedAssets) {}

    StoreManager& shop() const { return *engine->FindComponent<StoreManager>(); }
    // A copy of the record's values. The built roster is destroyed when Roster returns, so
    // pointers to its components would dangle.
    struct Entry {
        bool isBought;
        int32_t priceCoins, myAcceleration, mySpeed, myHandling;
    };
    /// The roster as built from its file: name and record of each helicopter, in order.
    std::vector<std::pair<std::string, Entry>> Roster() {
        std::unique_ptr<Object> roster = engine->LoadTemplate("helicopters/Roster").Build(*engine);
        std::vector<std::pair<std::string, Entry>> out;
        for (const auto& model : roster->Children()) {
            const StoreHelicopter* r = model->GetComponent<StoreHelicopter>();
            EXPECT_NE(r, nullptr) << model->Name();
            // A child without a record has already failed the test above; skipping it lets the
            // remaining helicopters still be read.
            if (r)
                out.push_back({model->Name(),
                               {r->isBought, r->priceCoins, r->myAcceleration, r->mySpeed, r->myHandling}});
        }
        return out;
    }
};

TEST_F(ShippedHangar, TheRosterHasFourHelicoptersOrMoreAndBellIsTheStarter) {
    const auto roster = Roster();
    ASSERT_GE(roster.size(), 4u);
    EXPECT_EQ(roster[0].first, "Bell 407");
    // Keys that the saved data uses for other things. Since the presence of a key under a
    // helicopter's name means ownership, one named "Coins" would count as bought as soon as a
    // balance was saved.
    const std::set<std::string> keys = {"TutorialOver",       "lastPlayedLevel", "Coins",        "Store",
                                        "SelectedHelicopter", "Sounds",          "LeftHandMode", "AppClose"};
    std::set<std::string> names;
    for (const auto& [name, record] : roster) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(names.insert(name).second) << "names are unique";
        // Searching from position 0 and comparing with 0 makes this a prefix test, so names such
        // as "LevelsStar3" are ruled out as well.
        EXPECT_FALSE(keys.count(name) || name.rfind("LevelsStar", 0) == 0) << "a name is an ownership key";
        EXPECT_EQ(record.isBought, name == "Bell 407") << "only the starter is owned from the start";
        EXPECT_EQ(record.priceCoins == 0, name == "Bell 407");
        EXPECT_GE(record.priceCoins, 0);
        for (int rating : {record.myAcceleration, record.mySpeed, record.myHandling}) {
            EXPECT_GE(rating, 0);
            EXPECT_LE(rating, 100);
        }
    }

    // The flown helicopter's models: a hull whose first two children are the rotors it spins.
    std::unique_ptr<Object> heli = engine->LoadTemplate("Helicopter").Build(*engine);
    for (const auto& [name, record] : roster) {
        SCOPED_TRACE(name);
        // Roster and flight template are tied together by name alone, so renaming a helicopter in
        // one of them breaks the match here.
        Transform* model = heli->GetTransform().Find(name);
        ASSERT_NE(model, nullptr);
        EXPECT_FALSE(model->GetObject().ActiveSelf()) << "all models start hidden";
        // The models start hidden, so the search has to take in inactive objects, which the
        // argument asks for.
        Rigidbody* hull = model->GetObject().GetComponentInChildren<Rigidbody>(true);
        ASSERT_NE(hull, nullptr);
        ASSERT_GE(hull->GetTransform().ChildCount(), 3u);
        for (size_t i : {0u, 1u}) {
            Object& rotor = hull->GetTransform().Child(i)->GetObject();
            EXPECT_NE(rotor.GetComponent<HeliRotorController>(), nullptr) << rotor.Name();
            EXPECT_NE(rotor.GetComponent<StoreHeliFan>(), nullptr) << rotor.Name() << " idles on display";
        }
    }
}

TEST_F(ShippedHangar, BuySelectAndFlyTheHelicopterThroughBothScenes) {
    const auto roster = Roster();
    ASSERT_GE(roster.size(), 2u);
    const auto& [target, record] = roster[1];

    // Exactly enough coins for the second helicopter.
    store().SetInt("Coins", record.priceCoins);
    // Captures from before the menu opens until the end of the test, so an error logged in either
    // scene fails the last check.
    LogCapture log;
    Open();
    Tap("HangarButton");
    EXPECT_FALSE(Shown("PlayButton"));
    Frames(1);
    EXPECT_EQ(shop().Current()->myName, "Bell 407") << "the store opens on the first helicopter";
    Tap("NextButton");
    ASSERT_EQ(shop().Current()->myName, target);
    EXPECT_TRUE(shop().storeHelicopters[1]->ActiveInHierarchy());
    EXPECT_FALSE(shop().storeHelicopters[0]->ActiveInHierarchy());
    Tap("UnlockButton");
    EXPECT_EQ(GameData::instance->totalCoins, 0);
    for (const auto& label : menu().totalCoinsTexts) EXPECT_EQ(label->text, "0");
    Tap("SelectButton");
    EXPECT_EQ(StringOnDisk("SelectedHelicopter"), target);
    EXPECT_TRUE(Shown("PlayButton")) << "the main view is back";
    for (const auto& model : menu().mainMenuHelicopters)
        EXPECT_EQ(model->ActiveInHierarchy(), model->Name() == target) << model->Name();

    // A helicopter with no coins left: refused.
    Tap("HangarButton");
    Frames(1);
    // Relies on the store reopening on the helicopter just selected, so that this moves on to one
    // not yet owned. From the first card it would land on the target, whose key exists, and the
    // check below would fail.
    Tap("NextButton");
    Tap("UnlockButton");
    EXPECT_FALSE(store().HasKey(shop().Current()->myName));
    EXPECT_EQ(GameData::instance->totalCoins, 0);
    Tap("StoreBackButton");

    Tap("PlayButton");
    ASSERT_EQ(engine->ActiveScene().Name(), "Game");
    Frames(2);
    auto* heli = engine->FindComponent<HelicopterController>();
    ASSERT_NE(heli, nullptr);
    std::vector<std::string> flying;
    // Children without a rigidbody are passed over, so other active parts of the helicopter do not
    // count as models. The comparison then demands exactly one shown model, the selected one.
    for (const auto& child : heli->GetObject().Children())
        if (child->ActiveSelf() && child->GetComponentInChildren<Rigidbody>(true))
            flying.push_back(child->Name());
    EXPECT_EQ(flying, std::vector<std::string>{target});
    ASSERT_NE(heli->_RotRb.Get(), nullptr);
    EXPECT_TRUE(heli->_RotRb->GetTransform().IsChildOf(*heli->GetObject().GetTransform().Find(target)))
        << "the hull is the flown model's";
    const auto fans = heli->_RotRb->GetObject().GetComponentsInChildren<StoreHeliFan>(true);
    EXPECT_FALSE(fans.empty());
    // Display spinners left on would turn the rotors a second time, on top of the flight
    // controller.
    for (StoreHeliFan* fan : fans) EXPECT_FALSE(fan->Enabled()) << "the flight model turns the rotors";
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// Every helicopter of the roster flown on the shipped template: its flight values follow its
// ratings within 20 % of the base tuning, and each still keeps up with a car, stops and climbs.
TEST_F(ShippedHangar, EveryHelicopterFliesAsItsRatingsSayAndCanWinTheLevels) {
    const auto roster = Roster();
    std::map<std::string, float> topSpeed;
    struct Tuning {
        float forward, engine, turn, side, tilt;
    } base{};
    bool haveBase = false;
    for (const auto& [name, record] : roster) {
        SCOPED_TRACE(name);
        // The choice must be saved before the engine starts and the template is built, because the
        // helicopter takes its model and tuning from it. The fresh engine keeps one flight from
        // affecting the next.
        store().SetString("SelectedHelicopter", name);
        StartEngine(kShippedAssets);
        // The ground box is 1 high and centred at -0.5, so its top lies at y = 0 and heights can
        // be read straight from the position. It reaches 2000 to each side, well beyond the few
        // hundred covered in one flight.
        const nlohmann::json doc = {
            {"objects",
             {{{"name", "Ground"},
               {"position", {0, -0.5, 0}},
               {"components", {{{"type", "BoxCollider"}, {"size", {4000, 1, 4000}}}}}},
              {{"name", "Stick"}, {"components", {{{"type", "MobileInputController"}}}}},
              {{"template", "Helicopter"}}}}};
        for (auto& root : BuildScene(doc, "flight", *engine)) engine->Attach(std::move(root));
        auto* heli = engine->Find("Helicopter")->GetComponent<HelicopterController>();
        auto* stick = engine->Find("Stick")->GetComponent<MobileInputController>();
        auto* body = heli->GetObject().GetComponent<Rigidbody>();
        ASSERT_TRUE(heli->GetObject().GetTransform().Find(name)->GetObject().ActiveSelf());

        // Later entries are compared with these values, so the starter has to come first in the
        // roster.
        if (name == "Bell 407") {
            // The starter flies the base tuning.
            base = {heli->ForwardForce, heli->engineSpeed, heli->TurnTiltForce, heli->sideMoveSpeed,
                    heli->tiltSpeed};
            haveBase = true;
        }
        ASSERT_TRUE(haveBase) << "the starter comes first";
        // The starter passes through the same formula, which holds for it only if its ratings are
        // 50, where the factor is 1. A rating of 75 would ask for 1.1 times the base.
        EXPECT_FLOAT_EQ(heli->ForwardForce, base.forward * RatingFactor(record.mySpeed));
        EXPECT_FLOAT_EQ(heli->engineSpeed, base.engine * RatingFactor(record.myAcceleration));
        EXPECT_FLOAT_EQ(heli->TurnTiltForce, base.turn * RatingFactor(record.myHandling));
        EXPECT_FLOAT_EQ(heli->sideMoveSpeed, base.side * RatingFactor(record.myHandling));
        EXPECT_FLOAT_EQ(heli->tiltSpeed, base.tilt * RatingFactor(record.myHandling));

        auto fly = [&](float seconds) {
            // Adding one half before the cut to int rounds to the nearest frame count, so a
            // product that falls just under a whole number does not lose a frame.
            for (int i = 0; i < int(seconds * 60 + 0.5f); ++i) engine->RunFrame(1.0 / 60);
        };
        fly(0.5f);
        // Stands for pressing the climb button; the climb lasts until the matching release call
        // below.
        heli->OnClickDownMoveUp();
        fly(2);
        EXPECT_GT(heli->GetTransform().Position().y, 20) << "climbs briskly";
        heli->OnClickUpMoveUp();
        fly(1);
        stick->PointPosition = Vec2(0, 1);
        fly(6);
        topSpeed[name] = glm::length(body->velocity());
        EXPECT_GT(topSpeed[name], 30) << "keeps up with a car";
        EXPECT_LT(topSpeed[name], 55) << "but is no rocket";
        stick->PointPosition = Vec2(0);
        fly(4);
        // The length covers the vertical part too, so the helicopter must hover without sinking as
        // well as stop moving forward.
        EXPECT_LT(glm::length(body->velocity()), 1) << "at rest 4 s after letting go";
    }
    // A higher speed rating flies faster.
    for (const auto& [a, ra] : roster)
        for (const auto& [b, rb] : roster)
            if (ra.mySpeed > rb.mySpeed) {
                // Equal ratings are not compared, so two such helicopters may differ in speed. The
                // comparison waits until every flight is done because it needs all the measured
                // speeds.
                EXPECT_GT(topSpeed[a], topSpeed[b]) << a << " against " << b;
            }
}

}  // namespace

// Combat on the fixture game scene: homing missiles, target health and the level's win, the
// missile firing rule, and AI helicopters that strafe between bounds.

#include <algorithm>
#include <filesystem>

#include "core/Log.h"
#include "flow_fixture.h"
#include "helicopter/HelicopterController.h"
#include "loop/Engine.h"
#include "missions/ChaseableCar.h"
#include "missions/HealthHandler.h"
#include "missions/HelicopterAI.h"
#include "missions/HomingMissile.h"
#include "missions/StrafeBounds.h"
#include "physics/BoxCollider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "store/SettingsStore.h"
#include "ui/Text.h"

using namespace sky;
using namespace skylift;
using flowtest::Near;

namespace {

// Matches the whole text of an entry, so a longer line that merely contains `text` does not count.
// The comparison adds 0 or 1 per entry, which lets tests prove that a line was logged exactly
// once.
size_t CountOf(const LogCapture& log, const std::string& text) {
    size_t n = 0;
    for (const auto& e : log.Entries()) n += e.text == text;
    return n;
}

class Combat : public flowtest::FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        Load();
        // The anchor is a child of the helicopter, so it stays 6 m ahead as Follow moves the
        // helicopter about. It needs the scene from Load, because heli() and gm() are looked up
        // there.
        Object* anchor = engine->CreateObject("ReticleAnchor", &heli());
        anchor->GetTransform().SetLocalPosition(Vec3(0, 0, 6));
        gm().Helicopter()->targetImageTransforms = &anchor->GetTransform();
    }

    /// Starts the fixture tank level as level n (past its objective dialog).
    void Start(int n = 9, int32_t health = 100) {
        // Puts combat_level at index n whatever the list held: a longer list is cut to n entries,
        // a shorter one is padded with flow_level0. For n = 9, entries 0 to 8 stay or are padded
        // and the push lands at 9, the index StartLevel is given.
        lm()._levelPrefabs.resize(size_t(n), "flow_level0");
        lm()._levelPrefabs.push_back("combat_level");
        lm().StartLevel(n);
        gm().currentLevelNumber = n;
        // Health is the starting amount, while the tests read what is left from CurrentHealth. The
        // tank is found by name, so this has to follow StartLevel.
        health_().Health = health;
        hud().GoBtn();
    }

    // Looked up by name on each call and not cached, so the helpers built on it stay right when a
    // test tears the scene down and sets it up again. Those helpers dereference the result
    // unchecked: call Start first.
    Object* Tank() const { return Obj("Tank"); }
    HealthHandler& health_() const { return *Tank()->GetComponent<HealthHandler>(); }
    ChaseableCar& chase() const { return *Tank()->GetComponent<ChaseableCar>(); }
    Vec3 tankAt() const { return Tank()->GetTransform().Position(); }
    std::string HealthText() const { return Obj("TankText")->GetComponent<Text>()->text; }

    /// Frames with the helicopter kept `gap` metres behind and 10 m above the tank.
    void Follow(float gap, int frames) {
        // The helicopter is placed again before every frame because the tank keeps moving. With a
        // gap of 15 the straight distance is about 18 m, the range at which the tests expect a
        // lock; a gap of 100 is their unlocked case.
        for (int i = 0; i < frames; ++i) {
            heli().SetPosition(tankAt() + Vec3(-gap, 10, 0));
            Frames(1);
        }
    }
    Object* Missile(Vec3 at, Vec3 facing) {
        Object* m = engine->Instantiate("combat_missile", at, Quat(1, 0, 0, 0));
        Aim(m, at, facing);
        return m;
    }
    // Takes a direction, not a point: LookAt gets `at + facing`, so `facing` need not have length
    // 1. (-1, 0, 1) points diagonally between -x and +z.
    static void Aim(Object* m, Vec3 at, Vec3 facing) {
        m->GetTransform().SetPosition(at);
        m->GetTransform().LookAt(at + facing);
    }
    std::vector<Object*> Missiles() const { return engine->FindAllWithTag("Missile"); }
    /// Runs frames (following) until no missile is left, at most `limit`.
    void UntilMissilesGone(float gap, int limit = 400) {
        // Reaching the limit is not reported, so a caller that depends on the missiles being gone
        // must check Missiles() itself.
        for (int i = 0; i < limit && !Missiles().empty(); ++i) Follow(gap, 1);
    }
};

TEST_F(Combat, AMissileHitsAMovingTargetAndCostsOneHit) {
    struct Row {
        const char* name;
        bool faceTarget;
        bool missileFirst;  // the missile exists before the target (its colliders come first)
    };
    for (const Row& row : {Row{"turning", true, false}, Row{"direct", false, false},
                           Row{"turning, missile made before the target", true, true}}) {
        SCOPED_TRACE(row.name);
        // The framework has already run SetUp once, so each row first tears that scene down and
        // then builds its own. Pointers from the row before are dead after this.
        TearDown();
        SetUp();
        // The early missile is parked far off with speed 0, so that it exists before the tank does
        // but cannot hit anything until it is aimed below.
        Object* early = row.missileFirst ? Missile(Vec3(3000, 500, 3000), Vec3(0, 1, 0)) : nullptr;
        if (early) early->GetComponent<HomingMissile>()->speed = 0;
        Start();
        Follow(15, 80);
        ASSERT_TRUE(chase().targetLocked);
        // Capturing starts only after the lock, so the counts below cover the shot alone.
        LogCapture log;
        // Fired from off to the side and facing away from the target's path.
        Object* m = early ? early : Missile(tankAt() + Vec3(-20, 10, -25), Vec3(-1, 0, 1));
        // Brings the parked missile to the firing position. For a missile just made there it
        // changes nothing, as no frame has run in between.
        Aim(m, tankAt() + Vec3(-20, 10, -25), Vec3(-1, 0, 1));
        auto* homing = m->GetComponent<HomingMissile>();
        homing->speed = 40;
        homing->faceTarget = row.faceTarget;
        UntilMissilesGone(15);
        EXPECT_TRUE(Missiles().empty());
        // One hit costs 20, so 100 becomes 80. A hit counted twice would leave 60.
        EXPECT_EQ(health_().CurrentHealth, 80);
        EXPECT_EQ(HealthText(), "80");
        EXPECT_EQ(CountOf(log, "Tank Health Decreasing"), 1u);
        EXPECT_TRUE(log.Has("collided with Tank"));
        EXPECT_GE(engine->FindAllWithTag("Effect").size(), 2u)
            << "the missile's explosion and the target's blast";
        Follow(15, 160);
        EXPECT_TRUE(engine->FindAllWithTag("Effect").empty()) << "effects go after a while";
    }
}

TEST_F(Combat, UnlockedMissilesFlyStraightAndExplodeAtTheFirstTrigger) {
    Start();
    Follow(100, 5);
    ASSERT_FALSE(chase().targetLocked);
    LogCapture log;
    Object* wall = engine->CreateObject("Wall");
    // The wall is 1 m thick around z = 40 and straight ahead of the missile, which starts at z = 0
    // with the same x and y.
    wall->GetTransform().SetPosition(Vec3(-300, 50, 40));
    wall->AddComponent<BoxCollider>()->SetTrigger(true);
    wall->GetComponent<BoxCollider>()->size = Vec3(20, 20, 1);
    Object* m = Missile(Vec3(-300, 50, 0), Vec3(0, 0, 1));
    Follow(100, 30);
    // Also guards the use of `m` below, which is only valid while the missile has not exploded.
    // Unchanged x and y show that it did not steer towards the tank.
    ASSERT_FALSE(Missiles().empty());
    EXPECT_NEAR(m->GetTransform().Position().x, -300, 1e-3);
    EXPECT_NEAR(m->GetTransform().Position().y, 50, 1e-3);
    EXPECT_TRUE(log.Has("GoesStraight"));
    UntilMissilesGone(100);
    EXPECT_TRUE(log.Has("its some other target"));
    EXPECT_FALSE(log.Has("collided with Tank"));
    EXPECT_EQ(health_().CurrentHealth, 100);

    // Straight at the target, unlocked: the hit still counts.
    Missile(tankAt() + Vec3(0, 0, -30), Vec3(0, 0, 1));
    UntilMissilesGone(100);
    EXPECT_EQ(health_().CurrentHealth, 80);
}

TEST_F(Combat, ATargetDestroyedWinsOnceEvenWhenASecondHitArrivesInTheSameStep) {
    // A health of 20 is exactly one hit, so the first missile already destroys the tank.
    Start(9, 20);
    Follow(15, 2);
    LogCapture log;
    // Both missiles are made inside the tank with speed 0, so they touch it in the same step. If
    // both counted, health would end at -20 and the win would be logged twice.
    for (int i = 0; i < 2; ++i) Missile(tankAt(), Vec3(0, 0, 1))->GetComponent<HomingMissile>()->speed = 0;
    Follow(15, 3);
    EXPECT_EQ(health_().CurrentHealth, 0) << "the second hit is ignored";
    EXPECT_FALSE(Tank()->ActiveSelf());
    EXPECT_EQ(CountOf(log, "Tank Destroyed and Level Complete"), 1u);
    EXPECT_EQ(CountOf(log, "Tank Destroyed....Level Finished"), 1u);
    EXPECT_TRUE(hud().isFinish);
    EXPECT_TRUE(gm().isGameOver);
    EXPECT_EQ(store().GetInt(LevelHandler::StarKey(9)), 3);
}

// A missile still in flight when the helicopter crashes may destroy the target, but it wins
// nothing: the level is lost from the crash on, before the failure screen comes up.
TEST_F(Combat, AMissileLandingAfterACrashWinsNothing) {
    // Coins are kept both in the store and in GameData, so both start at 4 and both are checked at
    // the end: a reward paid into either would show.
    store().SetInt("Coins", 4);
    GameData::instance->totalCoins = 4;
    Start(9, 20);
    Follow(15, 80);
    ASSERT_TRUE(chase().targetLocked);
    // The crash has to come before the missile is made, since the test is about a hit that lands
    // on a level already lost.
    gm().Helicopter()->GameOver();
    Missile(tankAt(), Vec3(0, 0, 1))->GetComponent<HomingMissile>()->speed = 0;
    Frames(3);
    EXPECT_LE(health_().CurrentHealth, 0) << "the hit lands";
    EXPECT_FALSE(hud().isFinish);
    EXPECT_FALSE(store().HasKey(LevelHandler::StarKey(9)));
    // The win is checked a second time after the failure screen is up, to catch one that arrives
    // late.
    Frames(20);
    EXPECT_TRUE(Shown("Finish")) << "the failure screen follows the crash";
    EXPECT_FALSE(hud().isFinish);
    EXPECT_FALSE(Shown("StarsWin"));
    EXPECT_EQ(store().GetInt("Coins"), 4);
    EXPECT_EQ(GameData::instance->totalCoins, 4);
    EXPECT_FALSE(store().HasKey(LevelHandler::StarKey(9)));
}

TEST_F(Combat, HealthPanelReadsPerLevelAndUnevenHealthEndsBelowZero) {
    // Both rounds load the same combat_level, so the different label comes from the level number
    // alone.
    for (int n : {9, 24}) {
        SCOPED_TRACE(n);
        TearDown();
        SetUp();
        Start(n, 90);
        Follow(15, 1);
        EXPECT_EQ(Obj("TankLabel")->GetComponent<Text>()->text,
                  n == 24 ? "Helicopter Health" : "Tank Health");
        EXPECT_EQ(HealthText(), "90");
        std::vector<std::string> shown;
        for (int hit = 0; hit < 5; ++hit) {
            Missile(tankAt(), Vec3(0, 0, 1))->GetComponent<HomingMissile>()->speed = 0;
            Follow(15, 2);
            shown.push_back(HealthText());
        }
        // 90 is no multiple of 20: four hits leave 10, and the fifth takes it to -10. The value is
        // not clamped at zero, and the panel shows it as it is.
        EXPECT_EQ(shown, (std::vector<std::string>{"70", "50", "30", "10", "-10"}));
        EXPECT_FALSE(Tank()->ActiveSelf());
        EXPECT_TRUE(hud().isFinish);
    }
}

TEST_F(Combat, OneMissileAtATimeAndALostOneGivesWayAfterItsLifetime) {
    HelicopterController& h = *gm().Helicopter();
    h.missile = "combat_missile";
    // The launch point is the model body's third child, ahead of the hull.
    Transform& body = h._RotRb->GetTransform();
    while (body.ChildCount() < 3) engine->CreateObject("Part", &body);
    // Child indices start at 0, so Child(2) is the third. Moving it 4 m forward keeps a new
    // missile out of the helicopter's own colliders.
    body.Child(2)->SetLocalPosition(Vec3(0, 0, 4));
    LogCapture log;
    h.MissileFiring();
    Frames(1);
    // The first missile is still flying, so this call must neither make another nor log a second
    // firing.
    h.MissileFiring();
    Frames(1);
    ASSERT_EQ(Missiles().size(), 1u);
    EXPECT_EQ(CountOf(log, "firing a missile"), 1u);
    EXPECT_FALSE(log.Has("its some other target")) << "launched clear of the helicopter";
    // 8 s in steps of 0.02 s is 400 frames, and 5 more give some margin.
    Frames(int(8 / 0.02f) + 5);
    EXPECT_TRUE(Missiles().empty()) << "nothing hit: it explodes at the end of its lifetime";
    h.MissileFiring();
    Frames(1);
    EXPECT_EQ(Missiles().size(), 1u);
}

TEST_F(Combat, AMissileWithoutATargetTagOnlyComplains) {
    LogCapture log;
    Object* m = Missile(Vec3(0, 100, 0), Vec3(0, 0, 1));
    // Cleared before the first frame runs, so the missile never gets to act on its tag.
    m->GetComponent<HomingMissile>()->targetTag.clear();
    const Vec3 at = m->GetTransform().Position();
    Frames(3);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "Please enter the tag of the object"));
    EXPECT_TRUE(Near(m->GetTransform().Position(), at));
}

class Strafe : public flowtest::FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        enemy = engine->CreateObject("Enemy");
        enemy->GetTransform().SetPosition(Vec3(0, 40, 0));
        // Turned by 30 degrees so that the enemy's right is not the world's x axis. Frozen
        // rotation then keeps that heading while it moves.
        enemy->GetTransform().SetEulerAngles(Vec3(0, 30, 0));
        body = enemy->AddComponent<Rigidbody>();
        body->mass = 10;
        body->drag = 1;
        body->useGravity = false;
        body->SetConstraints(RigidbodyConstraints::FreezeRotation);
        ai = enemy->AddComponent<HelicopterAI>();
        ai->_RB = body;
        ai->sideMoveSpeed = 400;
    }
    // These point into the engine's scene and are set afresh by each SetUp, including the ones a
    // test calls itself.
    Object* enemy = nullptr;
    Rigidbody* body = nullptr;
    HelicopterAI* ai = nullptr;
};

TEST_F(Strafe, RightWinsWhenBothAreHeldAndTiltFollowsTheDirection) {
    ai->OnClickDownMoveRight();
    ai->OnClickDownMoveLeft();
    Frames(20);
    const Vec3 right = enemy->GetTransform().Right();
    EXPECT_GT(glm::dot(body->velocity(), right), 1);
    // After 20 frames the tilt is still a single fixed step: it is set from the direction each
    // time and does not add up.
    EXPECT_FLOAT_EQ(ai->tiltVar, engine->FixedStep());
    // Left is still held, so letting go of right hands over to it, and the sign flips within one
    // frame.
    ai->OnClickUpMoveRight();
    Frames(1);
    EXPECT_FLOAT_EQ(ai->tiltVar, -engine->FixedStep());
    ai->OnClickUpMoveLeft();
    Frames(1);
    EXPECT_EQ(ai->tiltVar, 0);
}

TEST_F(Strafe, StaysWithinItsBoundsAtAnyFrameRate) {
    for (double dt : {1.0 / 60, 1.0 / 30, 0.02}) {
        SCOPED_TRACE(dt);
        TearDown();
        SetUp();
        auto* bounds = enemy->AddComponent<StrafeBounds>();
        bounds->halfWidth = 25;
        float low = 0, high = 0;
        int turns = 0;
        bool right = true;
        // Runs 40 simulated seconds whatever the frame length: 2000 frames at 0.02 s, about 1200
        // at 1/30.
        for (int i = 0; i < int(40 / dt); ++i) {
            Frames(1, dt);
            low = std::min(low, bounds->Offset());
            high = std::max(high, bounds->Offset());
            if (ai->MovingRight() != right) {
                right = ai->MovingRight();
                ++turns;
            }
        }
        // Half a metre of overshoot past the half width of 25 is allowed. The checks beyond 20 on
        // both sides and the count of turns rule out an enemy that stays near the middle.
        EXPECT_LE(high, 25.5f);
        EXPECT_GE(low, -25.5f);
        EXPECT_GT(high, 20);
        EXPECT_LT(low, -20);
        EXPECT_GE(turns, 4);
        EXPECT_NEAR(enemy->GetTransform().Position().y, 40, 1e-3) << "sideways only";
    }
}

}  // namespace

namespace {

// The shipped missile fired from every shipped helicopter model, flying fast and pitched
// either way: it must start clear of the helicopter's own colliders.
TEST(ShippedMissile, LeavesEveryModelCleanly) {
    sky::SetLogToStderr(false);
    for (const char* model : {"Bell 407", "Kestrel", "Atlas", "Wasp"}) {
        for (float pitch : {-20.0f, 0.0f, 20.0f}) {
            SCOPED_TRACE(std::string(model) + " pitched " + std::to_string(int(pitch)));
            // Must be set before the helicopter is instantiated, which takes its model from this
            // setting; the parent's name below confirms the choice.
            SettingsStore::Get().SetString("SelectedHelicopter", model);
            Engine engine(Engine::Config{SKY_ASSET_DIR, 0.02f, 1.0f / 3.0f});
            AddPhysics(engine);
            Object* heli = engine.Instantiate("Helicopter", Vec3(0, 60, 0), Quat(1, 0, 0, 0));
            auto* h = heli->GetComponent<HelicopterController>();
            ASSERT_NE(h->_RotRb.Get(), nullptr);
            ASSERT_EQ(h->_RotRb->GetObject().Parent()->Name(), model);
            auto* body = heli->GetComponent<Rigidbody>();
            body->SetUseGravity(false);
            engine.RunFrame(1.0 / 60);
            // Pitches only the model body, which carries the launch point, and leaves the root
            // level.
            h->_RotRb->GetTransform().SetLocalEulerAngles(Vec3(pitch, 0, 0));
            LogCapture log;
            h->MissileFiring();
            for (int i = 0; i < 20; ++i) {
                // Set before every frame so that nothing slows the helicopter. It covers about
                // 11.7 m in 20 frames (35 * 20 / 60), and the missile must still end more than 8 m
                // ahead of it.
                body->SetVelocity(Vec3(0, 0, 35));
                engine.RunFrame(1.0 / 60);
            }
            EXPECT_TRUE(log.Has("firing a missile"));
            // A missile logs this line when it touches something other than its target, so here it
            // would mean the helicopter's own colliders.
            EXPECT_FALSE(log.Has("its some other target"));
            Object* missile = engine.FindWithTag("Missile");
            ASSERT_NE(missile, nullptr);
            EXPECT_GT(missile->GetTransform().Position().z, heli->GetTransform().Position().z + 8)
                << "well ahead of the helicopter";
        }
    }
    // The settings store is shared by the whole process, so the key is removed to keep the last
    // model from carrying over into other tests.
    SettingsStore::Get().DeleteKey("SelectedHelicopter");
}

}  // namespace

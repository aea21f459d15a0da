// Trigger and contact notices: which pairs report, in which steps, to which objects; exits on
// disabling, deactivating and removal; the drop rule; colliders of a compound told apart.

#include <algorithm>

#include "physics_fixture.h"

using namespace sky;
using namespace sky::test;

namespace {

// Build turns each value into two choices: whether the box is a trigger and whether the object
// gets a body. The two Static kinds get no body, Dynamic gets a plain one, and the two Kinematic
// kinds get one made with Body(o, true).
enum class Kind { Static, StaticTrigger, Dynamic, Kinematic, KinematicTrigger };

struct PairCase {
    const char* name;
    Kind mover;   // "A": teleported into the touch and out again
    Kind target;  // "B": sits at the origin
    // Must overlap B's 4 x 1 x 4 box at the origin, which reaches from -2 to 2 in x and z and from
    // -0.5 to 0.5 in y.
    Vec3 touchPose;
    const char* notice;  // "Trigger", "Contact" or "" (none)
    int perStep;         // notices of each kind each side gets per step
};

class PairTable : public PhysicsFixture, public ::testing::WithParamInterface<PairCase> {
protected:
    // The listener is given the object's own name, so log lines about this object start with "A:"
    // or "B:", which is what the test below puts together and searches for.
    Object* Build(const std::string& name, Kind kind, Vec3 pos, Vec3 size) {
        Object* o = Make(name, pos);
        bool trigger = kind == Kind::StaticTrigger || kind == Kind::KinematicTrigger;
        Box(o, size, trigger);
        if (kind == Kind::Dynamic) Body(o);
        if (kind == Kind::Kinematic || kind == Kind::KinematicTrigger) Body(o, true);
        Listen(o, name);
        return o;
    }
    // Matches whole lines, so an Enter is not mistaken for a Stay or for a line of the other side.
    // The cast to int lets the result be compared with perStep without a signedness warning.
    int Count(const std::vector<std::string>& lines, const std::string& line) {
        return int(std::count(lines.begin(), lines.end(), line));
    }
};

TEST_P(PairTable, EnterStayExitInTheirSteps) {
    const PairCase& c = GetParam();
    Build("B", c.target, Vec3(0), Vec3(4, 1, 4));
    // At x = 20 the unit box begins at 19.5, far from B's edge at 2, so the pair cannot touch
    // until A is teleported.
    Object* a = Build("A", c.mover, Vec3(20, 0.998f, 0), Vec3(1));
    // Two quiet steps first: whatever the next step logs is then due to the teleport alone.
    EXPECT_TRUE(Steps(2).empty());

    // From here one step is run per phase, since each Steps call hands back just the lines of its
    // own steps. That is how a notice that comes a step early or late shows up in the wrong list.
    a->GetTransform().SetPosition(c.touchPose);
    auto enter = Steps(1);
    auto stay = Steps(1);
    a->GetTransform().SetPosition(Vec3(20, 0.998f, 0));
    auto exit = Steps(1);
    auto after = Steps(1);

    std::string n = c.notice;
    if (n.empty()) {
        EXPECT_TRUE(enter.empty() && stay.empty() && exit.empty())
            << c.name << ": " << ::testing::PrintToString(enter);
        // With no notice kind there are no line names to build, so the counts below do not apply;
        // perStep is not read for such a row.
        return;
    }
    // Both sides must hear the same thing with the names swapped: for "Trigger", side A gives
    // "A:TriggerEnter:B" and side B gives "B:TriggerEnter:A".
    for (std::string side : {"A", "B"}) {
        std::string other = side == "A" ? "B" : "A";
        EXPECT_EQ(Count(enter, side + ":" + n + "Enter:" + other), c.perStep) << c.name << " " << side;
        EXPECT_EQ(Count(stay, side + ":" + n + "Stay:" + other), c.perStep) << c.name << " " << side;
        EXPECT_EQ(Count(exit, side + ":" + n + "Exit:" + other), c.perStep) << c.name << " " << side;
    }
    // The totals catch lines the counts above do not look for, such as a Contact line in a trigger
    // row or a Stay in the enter step. Two sides times perStep gives 2 lines for a plain pair and
    // 4 for two triggers.
    EXPECT_EQ(enter.size(), size_t(2 * c.perStep)) << ::testing::PrintToString(enter);
    EXPECT_EQ(stay.size(), size_t(2 * c.perStep)) << ::testing::PrintToString(stay);
    EXPECT_EQ(exit.size(), size_t(2 * c.perStep)) << ::testing::PrintToString(exit);
    EXPECT_TRUE(after.empty()) << ::testing::PrintToString(after);
}

// B's top face is at 0.5 and A's half height is 0.5, so exact touch would be at 1.0; 0.998 sinks A
// by 0.002 and leaves no doubt about the contact.
const Vec3 kResting(0, 0.998f, 0);  // a unit box resting on the top face of B
const Vec3 kInside(0, 0, 0);

INSTANTIATE_TEST_SUITE_P(
    Physics, PairTable,
    ::testing::Values(
        PairCase{"trigger_vs_dynamic", Kind::Dynamic, Kind::StaticTrigger, kInside, "Trigger", 1},
        PairCase{"trigger_vs_kinematic", Kind::Kinematic, Kind::StaticTrigger, kInside, "Trigger", 1},
        // Each trigger has its own touch with the other side, and both sides hear of both.
        PairCase{"trigger_vs_trigger", Kind::KinematicTrigger, Kind::StaticTrigger, kInside, "Trigger", 2},
        PairCase{"static_trigger_vs_static", Kind::Static, Kind::StaticTrigger, kInside, "", 0},
        PairCase{"dynamic_vs_static", Kind::Dynamic, Kind::Static, kResting, "Contact", 1},
        PairCase{"kinematic_vs_static", Kind::Kinematic, Kind::Static, kResting, "Contact", 1},
        PairCase{"kinematic_vs_kinematic", Kind::Kinematic, Kind::Kinematic, kResting, "Contact", 1},
        PairCase{"kinematic_vs_dynamic", Kind::Dynamic, Kind::Kinematic, kResting, "Contact", 1}),
    [](const auto& info) { return std::string(info.param.name); });

class NoticeTest : public PhysicsFixture {};

// A body with a hull and a landing gear child, carried through a ring by its (moving) parent.
TEST_F(NoticeTest, BodyWithTwoCollidersEntersAndLeavesATriggerOnce) {
    Object* ring = Make("Ring", Vec3(0, 0, 0));
    // Only 0.5 thick along x, the direction of travel, so the whole body can pass through and come
    // out on the far side.
    Box(ring, Vec3(0.5f, 4, 4), true);
    Listen(ring, "ring");
    Object* carrier = Make("Carrier", Vec3(-5, 0, 0));
    Object* heli = Make("Heli", Vec3(-5, 0, 0), carrier);
    Box(heli, Vec3(2, 1, 1));
    Object* gear = Make("Gear", Vec3(-5, -0.8f, 0), heli);
    Box(gear, Vec3(1.5f, 0.3f, 0.8f));
    // The one body sits on the hull's object and also covers the gear's box. Both boxes cross the
    // ring at different times, yet they must count as one visitor.
    Body(heli, true);
    Listen(heli, "heli");
    // The carrier goes from x = -5 to 5 in moves of 0.1. The hull (half length 1) overlaps the
    // ring (half thickness 0.25) from about -1.25 to 1.25, the gear (half length 0.75) from about
    // -1 to 1. So the gear comes and goes while the hull is still inside, which must give neither
    // a second enter nor an early exit.
    for (int i = 0; i < 100; ++i) {
        carrier->GetTransform().Translate(Vec3(0.1f, 0, 0));
        Steps(1);
    }
    auto count = [&](const std::string& l) { return std::count(log.begin(), log.end(), l); };
    EXPECT_EQ(count("ring:TriggerEnter:Heli"), 1);
    EXPECT_EQ(count("ring:TriggerExit:Heli"), 1);
    EXPECT_EQ(count("heli:TriggerEnter:Ring"), 1);
    EXPECT_EQ(count("heli:TriggerExit:Ring"), 1);
    // The overlap of 2.5 lasts about 25 moves, so the limit of 10 leaves room for the exact steps
    // of the enter and the exit.
    EXPECT_GT(count("heli:TriggerStay:Ring"), 10);
    auto firstStay = std::find(log.begin(), log.end(), "heli:TriggerStay:Ring");
    auto exit = std::find(log.begin(), log.end(), "heli:TriggerExit:Ring");
    EXPECT_LT(firstStay, exit);
}

TEST_F(NoticeTest, ChildTriggerAndChildColliderTellTheirOwnObjects) {
    Object* ground = Make("Ground", Vec3(0, -0.5f, 0));
    Box(ground, Vec3(20, 1, 20));
    // Only the sensor on top of the body reaches the beam.
    Object* pad = Make("Pad", Vec3(0, 1.8f, 0));
    // Spans 1.7 to 1.9 in height. The sensor starts above it at 2.15 and the gear's top is below
    // it at 1.0.
    Box(pad, Vec3(3, 0.2f, 3));
    Object* heli = Make("Heli", Vec3(0, 1.4f, 0));
    Object* sensor = Make("Sensor", Vec3(0, 2.4f, 0), heli);
    BoxCollider* sensorBox = Box(sensor, Vec3(0.5f), true);
    Object* gear = Make("Gear", Vec3(0, 0.8f, 0), heli);
    // The gear's underside is at 0.6, so the body drops 0.6 to the ground. That brings the sensor
    // down to 1.55 to 2.05, across the pad, while the gear's top ends at 0.4 and stays clear of
    // it.
    BoxCollider* gearBox = Box(gear, Vec3(1, 0.4f, 1));
    // The body's own object has no collider; what it hears comes from the boxes of its two
    // children.
    Body(heli);
    NoticeLog* root = Listen(heli, "heli");
    NoticeLog* sensorLog = Listen(sensor, "sensor");
    NoticeLog* gearLog = Listen(gear, "gear");
    Steps(60);
    // An ASSERT and not an EXPECT, because front() on an empty list is undefined; the test has to
    // stop here if nothing was heard.
    ASSERT_FALSE(sensorLog->triggers.empty());
    EXPECT_EQ(sensorLog->triggers.front().thisCollider, sensorBox);
    EXPECT_EQ(sensorLog->triggers.front().other, pad);
    EXPECT_EQ(std::count(log.begin(), log.end(), "heli:TriggerEnter:Pad"), 1) << "the root hears it once";
    EXPECT_EQ(std::count(log.begin(), log.end(), "sensor:TriggerEnter:Pad"), 1);
    // The gear touches the ground; the sensor's object is not named in the contact.
    ASSERT_FALSE(gearLog->contacts.empty());
    EXPECT_EQ(gearLog->contacts.front().contacts.front().thisCollider, gearBox);
    EXPECT_EQ(std::count(log.begin(), log.end(), "gear:ContactEnter:Ground"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "heli:ContactEnter:Ground"), 1);
    // rfind with position 0 can match only at the start of the line, so this says that no line
    // begins with "sensor:Contact".
    for (auto& line : log) EXPECT_NE(line.rfind("sensor:Contact", 0), 0u) << line;
    EXPECT_FALSE(root->contacts.empty());
}

// A hull capsule with a landing-gear box below it: each touch names the collider that touched.
class CompoundTest : public PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        heli = Make("Heli", Vec3(0, 3, 0));
        hull = heli->AddComponent<CapsuleCollider>();
        // With the centre at y = 3 the hull's underside is at 2.5.
        hull->radius = 0.5f;
        hull->height = 4;
        hull->direction = Axis::Z;
        Object* gear = Make("Gear", Vec3(0, 2.2f, 0), heli);
        // Reaches from 2.05 to 2.35, wholly below the hull, so in a level landing the gear meets
        // the ground first and the hull stays 0.45 above it.
        gearBox = Box(gear, Vec3(1.2f, 0.3f, 1.5f));
        body = Body(heli);
        // Keeps the body level. If it could tip, the hull might touch first and the height checks
        // would no longer follow from the offsets above.
        body->constraints = RigidbodyConstraints::FreezeRotation;
        heliLog = Listen(heli, "heli");
    }
    Object* heli = nullptr;
    // The tests compare hull and gearBox by address with the colliders named in the notices.
    CapsuleCollider* hull = nullptr;
    BoxCollider* gearBox = nullptr;
    Rigidbody* body = nullptr;
    NoticeLog* heliLog = nullptr;
};

// The gear falls 2.05 before it lands. The same touch is then read from both logs, where the
// collider that is "this" for the helicopter has to be "other" for the ground.
TEST_F(CompoundTest, LandingOnTheGearReportsTheGearBox) {
    Object* ground = Make("Ground", Vec3(0, -0.5f, 0));
    Box(ground, Vec3(20, 1, 20));
    NoticeLog* groundLog = Listen(ground, "ground");
    Steps(100);
    ASSERT_FALSE(heliLog->contacts.empty());
    const ContactNotice& first = heliLog->contacts.front();
    ASSERT_FALSE(first.contacts.empty());
    EXPECT_EQ(first.contacts.front().thisCollider, gearBox);
    // The notice as a whole names a collider as well as each of its points; both have to agree on
    // the gear.
    EXPECT_EQ(first.thisCollider, gearBox);
    EXPECT_EQ(first.other, ground);
    EXPECT_GT(first.contacts.front().normal.y, 0.9f) << "normal points from the ground to the body";
    // Seen from the falling body, the speed relative to the ground is negative. A free fall of
    // 2.05 at 9.81 ends near -6.3, so -1 is a loose limit that still rules out the near-zero speed
    // left once the contact has stopped the body.
    EXPECT_LT(first.relativeVelocity.y, -1.0f) << "the impact speed before the step";
    ASSERT_FALSE(groundLog->contacts.empty());
    EXPECT_EQ(groundLog->contacts.front().otherCollider, gearBox);
    EXPECT_EQ(groundLog->contacts.front().otherBody, body);
    // 0.8 is how far the gear's centre hangs below the object and 0.15 is half the gear's height.
    EXPECT_NEAR(heli->GetTransform().Position().y, 0.8f + 0.15f, 0.05f) << "rests on the gear";
}

TEST_F(CompoundTest, HittingTheHullReportsTheCapsule) {
    // Without gravity the body keeps its height of 3, so the hull, at 2.5 to 3.5, meets the wall,
    // at 3 to 4, while the gear's top at 2.35 passes under it.
    body->useGravity = false;
    Object* wall = Make("Wall", Vec3(0, 3.5f, 4));
    Box(wall, Vec3(4, 1, 0.5f));  // at hull height, above the gear
    NoticeLog* wallLog = Listen(wall, "wall");
    body->SetVelocity(Vec3(0, 0, 3));
    Steps(50);
    ASSERT_FALSE(heliLog->contacts.empty());
    EXPECT_EQ(heliLog->contacts.front().contacts.front().thisCollider, hull);
    ASSERT_FALSE(wallLog->contacts.empty());
    EXPECT_EQ(wallLog->contacts.front().otherCollider, hull);
    EXPECT_EQ(wallLog->contacts.front().other, heli);
}

// Ending a touch from outside: the side that is still there hears "exit" once, in the next step.
struct EndCase {
    const char* name;
    // A plain function pointer, so the lambdas in the tables cannot capture anything; all they act
    // on has to come in through the arguments. DropTable uses the same type.
    void (*end)(Engine&, Object* mover, Collider* moverBox);
};

class EndTable : public PhysicsFixture, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndTable, OtherSideGetsExit) {
    Object* zone = Make("Zone", Vec3(0));
    Box(zone, Vec3(4), true);
    Listen(zone, "zone");
    Object* mover = Make("Mover", Vec3(0));
    Collider* moverBox = Box(mover, Vec3(1));
    Body(mover, true);
    Listen(mover, "mover");
    // Both objects start at the origin, so these steps set up the touch. Their enter and stay
    // lines are not kept, and the list taken below starts after the touch was ended.
    Steps(3);
    GetParam().end(*engine, mover, moverBox);
    auto lines = Steps(3);
    // Comparing the whole list over three steps rules out a repeated exit, a further stay and any
    // line from the mover, even where its listener is still alive, as when only the collider was
    // disabled.
    EXPECT_EQ(lines, std::vector<std::string>{"zone:TriggerExit:Mover"}) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Physics, EndTable,
    ::testing::Values(EndCase{"disable", [](Engine&, Object*, Collider* c) { c->SetEnabled(false); }},
                      EndCase{"deactivate", [](Engine&, Object* o, Collider*) { o->SetActive(false); }},
                      EndCase{"remove_object", [](Engine& e, Object* o, Collider*) { e.Destroy(o); }},
                      EndCase{"remove_collider", [](Engine& e, Object*, Collider* c) { e.Destroy(c); }},
                      EndCase{"remove_body",
                              [](Engine& e, Object* o, Collider*) {
                                  // The box stays as a static collider; static and static trigger never
                                  // report.
                                  e.Destroy(o->GetComponent<Rigidbody>());
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

// A handler that ends the other side: the other side's notice of that step is dropped, and
// the handler's side hears "exit" in the same step; nothing more follows.
class DropTable : public PhysicsFixture, public ::testing::WithParamInterface<EndCase> {};

TEST_P(DropTable, EarlierHandlerDropsTheRest) {
    Object* target = Make("Target", Vec3(0));
    Box(target, Vec3(2), true);
    NoticeLog* targetLog = Listen(target, "target");
    Object* missile = Make("Missile", Vec3(10, 0, 0));
    Collider* missileBox = Box(missile, Vec3(0.5f));
    Body(missile, true);
    Listen(missile, "missile");
    // The target's side is told first (its trigger leads the pair).
    targetLog->onNotice = [&](const std::string& kind) {
        // The target also hears the exit through this handler. Without the check on the kind, the
        // missile would be ended a second time from there.
        if (kind == "TriggerEnter") GetParam().end(*engine, missile, missileBox);
    };
    // One step with the missile 10 away, so that the teleport starts a new touch.
    Steps(1);
    missile->GetTransform().SetPosition(Vec3(0));
    auto lines = Steps(1);
    // The missing line matters most: "missile:TriggerEnter:Target" was due in this step and must
    // not come, since the missile's side had ended before its turn.
    EXPECT_EQ(lines, (std::vector<std::string>{"target:TriggerEnter:Missile", "target:TriggerExit:Missile"}));
    EXPECT_TRUE(Steps(2).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Physics, DropTable,
    ::testing::Values(
        EndCase{"remove_object", [](Engine& e, Object* o, Collider*) { e.Destroy(o); }},
        EndCase{"disable_collider", [](Engine&, Object*, Collider* c) { c->SetEnabled(false); }},
        EndCase{"deactivate_object", [](Engine&, Object* o, Collider*) { o->SetActive(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A body slides over a zone with two child colliders, the front one first: the back one is
// involved only later (the trigger's first collider leaves; a second contact pair begins), yet
// every behaviour's first notice of the touch is "enter" and its last the one "exit".
class LateColliderTable : public PhysicsFixture, public ::testing::WithParamInterface<bool> {};

// The front box touches the zone while its x is within 2.5 of the centre, about moves 14 to 34;
// the back box, 3 behind, about moves 26 to 46. So both are in touch for a while, then the back
// one alone carries it on.
TEST_P(LateColliderTable, EachBehaviourHearsTheTouchInOrder) {
    const bool trigger = GetParam();
    Object* zone = Make("Zone", Vec3(0));
    Box(zone, Vec3(4, 1, 4), trigger);
    const float y = trigger ? 0 : 0.998f;  // inside the trigger, or resting on the box
    Object* body = Make("Body", Vec3(-6, y, 0));
    Object* front = Make("Front", Vec3(-6, y, 0), body);
    Box(front, Vec3(1));
    Object* back = Make("Back", Vec3(-9, y, 0), body);
    Box(back, Vec3(1));
    Body(body, true);
    Listen(body, "body");
    Listen(front, "front");
    Listen(back, "back");
    // 64 moves of 0.25 make 16, which takes the back box from -9 to 7, well past the zone, so the
    // exit is certain to fall inside the loop.
    for (int i = 0; i < 64; ++i) {
        body->GetTransform().Translate(Vec3(0.25f, 0, 0));
        Steps(1);
    }
    const std::string kind = trigger ? "Trigger" : "Contact";
    for (std::string who : {"body", "front", "back"}) {
        std::vector<std::string> heard;
        for (auto& line : log)
            if (line.rfind(who + ":", 0) == 0) heard.push_back(line);
        // An enter and an exit are two lines at least, and front() and back() below need a list
        // that is not empty.
        ASSERT_GE(heard.size(), 2u) << who;
        EXPECT_EQ(heard.front(), who + ":" + kind + "Enter:Zone") << ::testing::PrintToString(heard);
        EXPECT_EQ(heard.back(), who + ":" + kind + "Exit:Zone") << ::testing::PrintToString(heard);
        // With the first and last lines already fixed, a count of one for each means that the
        // touch is not broken off and begun again while it passes from one box to the other.
        EXPECT_EQ(std::count(heard.begin(), heard.end(), who + ":" + kind + "Enter:Zone"), 1) << who;
        EXPECT_EQ(std::count(heard.begin(), heard.end(), who + ":" + kind + "Exit:Zone"), 1) << who;
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, LateColliderTable, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Trigger" : "Contact"); });

TEST_F(NoticeTest, RestingStaticTriggerThatMovesIsFollowedSoon) {
    Object* ring = Make("Ring", Vec3(0, 50, 0));
    Box(ring, Vec3(3), true);
    Listen(ring, "ring");
    Object* heli = Make("Heli", Vec3(0));
    Box(heli, Vec3(1));
    Body(heli, true);
    Steps(40);  // long enough to count as resting
    ring->GetTransform().SetPosition(Vec3(0));
    // Two steps are allowed, so a static trigger at rest need not be looked at in every step, but
    // its move must not stay unnoticed for longer.
    Steps(2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "ring:TriggerEnter:Heli"), 1)
        << "a handful of triggers: checked often";
}

// Two triggers make two touches, so the missile is due two enters in one step. Its first handler
// removes it, and that has to cancel the second, or a hit would count twice.
TEST_F(NoticeTest, OverlappingTriggersActOnceThroughTheRemovalRule) {
    Object* target = Make("Target", Vec3(0));
    Box(target, Vec3(2), true);
    Body(target, true);
    Listen(target, "target");
    Object* missile = Make("Missile", Vec3(10, 0, 0));
    Box(missile, Vec3(0.5f), true);
    Body(missile, true);
    NoticeLog* missileLog = Listen(missile, "missile");
    int hits = 0;
    missileLog->onNotice = [&](const std::string& kind) {
        if (kind != "TriggerEnter") return;
        ++hits;
        // The missile is destroyed from inside its own listener. The results are therefore read
        // from hits and from the fixture's log, not from missileLog.
        engine->Destroy(missile);
    };
    Steps(1);
    missile->GetTransform().SetPosition(Vec3(0));
    Steps(3);
    EXPECT_EQ(hits, 1);
    // Fails on a missile line other than its enter, so it may hear no stay and no exit after its
    // removal. The target's lines are not restricted here.
    for (auto& l : log)
        EXPECT_NE(l.rfind("missile:", 0) == 0 && l != "missile:TriggerEnter:Target", true) << l;
}

TEST_F(NoticeTest, NoticesGoOnlyToLiveEnabledBehaviours) {
    Object* zone = Make("Zone", Vec3(0));
    Box(zone, Vec3(4), true);
    // Two listeners on one object, one switched off: the choice is made for each behaviour, not
    // for the object.
    NoticeLog* off = Listen(zone, "off");
    off->SetEnabled(false);
    Listen(zone, "on");
    Object* mover = Make("Mover", Vec3(0));
    Box(mover, Vec3(1));
    Body(mover, true);
    auto lines = Steps(1);
    EXPECT_EQ(lines, std::vector<std::string>{"on:TriggerEnter:Mover"});
}

TEST_F(NoticeTest, TriggerAddedAndRemovedAtRunTime) {
    Object* stream = Make("Stream", Vec3(0));
    Object* tank = Make("Tank", Vec3(0, 0.5f, 0));
    Box(tank, Vec3(1));
    Body(tank, true);
    Listen(tank, "tank");
    // The stream has no collider yet, so standing near it means nothing.
    EXPECT_TRUE(Steps(2).empty());
    BoxCollider* box = Box(stream, Vec3(3), true);
    EXPECT_EQ(Steps(1), std::vector<std::string>{"tank:TriggerEnter:Stream"});
    // The box now lies between -2.1 and -1.9 in height while the tank's underside is at 0. The
    // fields are written directly, with no call to announce it, and the next step has to take them
    // up.
    box->size = Vec3(0.2f);  // shrinks away from the tank
    box->center = Vec3(0, -2, 0);
    EXPECT_EQ(Steps(1), std::vector<std::string>{"tank:TriggerExit:Stream"});
    box->size = Vec3(3);
    box->center = Vec3(0);
    // Coming back is a new touch, so the tank hears enter again and not stay.
    EXPECT_EQ(Steps(1), std::vector<std::string>{"tank:TriggerEnter:Stream"});
    engine->Destroy(box);
    EXPECT_EQ(Steps(2), std::vector<std::string>{"tank:TriggerExit:Stream"});
}

TEST_F(NoticeTest, ExitNamesTheOtherObjectEvenWhenItIsGone) {
    Object* zone = Make("Zone", Vec3(0));
    zone->SetTag("Finish");
    Box(zone, Vec3(4), true);
    Object* mover = Make("Mover", Vec3(0));
    Box(mover, Vec3(1));
    Body(mover, true);
    NoticeLog* l = Listen(mover, "mover");
    Steps(2);
    engine->Destroy(zone);
    engine->RunFrame(0.01);  // no step in this frame; the zone goes at its end
    Steps(2);
    // One enter and one stay from the first two steps, then one exit; the second step after the
    // removal adds nothing.
    ASSERT_EQ(l->triggers.size(), 3u);
    const TriggerNotice& exit = l->triggers.back();
    // A handler must not follow this pointer in an exit without checking it. The name and tag are
    // carried in the notice itself, so they can still be read after the object is gone.
    EXPECT_EQ(exit.other, nullptr);
    EXPECT_EQ(exit.otherName, "Zone");
    EXPECT_EQ(exit.otherTag, "Finish");
    EXPECT_EQ(log.back(), "mover:TriggerExit:Zone");
}

}  // namespace

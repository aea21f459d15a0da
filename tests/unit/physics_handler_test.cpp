// Notice handlers that change what they can reach (a missile hitting its target): whatever a
// handler removes, deactivates or disables, delivery goes on safely, drops what no longer
// applies, and every behaviour still hears each touch in order. Run under the sanitizers.

#include <map>

#include "physics_fixture.h"

using namespace sky;
using namespace sky::test;

namespace {

// "Own" is the side whose probe runs the handler, and "Other" is the side it touches.
enum class Change {
    DestroyOther,
    DeactivateOther,
    DisableOtherCollider,
    DestroyOtherCollider,
    DestroyOtherBody,
    DisableOtherBody,
    DisableOwnCollider,
    DestroyOwn,
    DeactivateOwn,
    Everything,
};
enum class Touch { Trigger, Contact };
enum class Slot { First, Middle, Last };

const char* Name(Change c) {
    // Indexed by the enum's value, so the order here must follow Change exactly and a new entry
    // has to be added in both places.
    const char* names[] = {
        "DestroyOther",     "DeactivateOther",  "DisableOtherCollider", "DestroyOtherCollider",
        "DestroyOtherBody", "DisableOtherBody", "DisableOwnCollider",   "DestroyOwn",
        "DeactivateOwn",    "Everything"};
    return names[int(c)];
}

// A behaviour that records its notices, reads everything a notice points at (so a dangling
// pointer shows under the sanitizers) and notes any notice it gets while it should not.
class Probe : public Component {
public:
    std::string label;
    std::vector<std::string>* log = nullptr;
    std::vector<std::string>* faults = nullptr;
    std::function<void()> onEnter;

    void Hear(const std::string& kind, const std::string& other) {
        // Checked before the line is logged and before the handler runs, so a probe that switches
        // itself off inside its handler is not blamed for the notice that it is still handling.
        if (!ActiveAndEnabled() || MarkedForRemoval())
            faults->push_back(label + " heard " + kind + " while not live");
        log->push_back(label + ":" + kind + ":" + other);
        // The handler is swapped out before it is called, so it runs once even if a further Enter
        // arrives. The call also runs on a temporary, so the function stays alive if the handler
        // removes this probe.
        if (kind == "Enter" && onEnter) std::exchange(onEnter, nullptr)();
    }
    static void Poke(const Collider* c) {
        if (c) (void)c->GetObject().Name().size();
    }
    // Has to run before Hear, because Hear may start the handler that destroys the very things the
    // notice points at.
    void Read(const TriggerNotice& n) {
        Poke(n.thisCollider);
        Poke(n.otherCollider);
        if (n.other) (void)n.other->Name().size();
        if (n.otherBody) (void)n.otherBody->GetObject().Name().size();
    }
    void Read(const ContactNotice& n) {
        Poke(n.thisCollider);
        Poke(n.otherCollider);
        // Each contact point carries collider pointers of its own, so these are followed as well
        // as the pair in the notice.
        for (const ContactPoint& p : n.contacts) Poke(p.thisCollider), Poke(p.otherCollider);
        if (n.other) (void)n.other->Name().size();
        if (n.otherBody) (void)n.otherBody->GetObject().Name().size();
    }
    void OnTriggerEnter(const TriggerNotice& n) override { Read(n), Hear("Enter", n.otherName); }
    void OnTriggerStay(const TriggerNotice& n) override { Read(n), Hear("Stay", n.otherName); }
    void OnTriggerExit(const TriggerNotice& n) override { Read(n), Hear("Exit", n.otherName); }
    void OnContactEnter(const ContactNotice& n) override { Read(n), Hear("Enter", n.otherName); }
    void OnContactStay(const ContactNotice& n) override { Read(n), Hear("Stay", n.otherName); }
    void OnContactExit(const ContactNotice& n) override { Read(n), Hear("Exit", n.otherName); }
};

// One side of the touch: a kinematic body whose collider sits on the body's object (one
// receiving object) or on a child (two receiving objects), with probes on both.
struct Side {
    // Handles, because a handler may destroy these objects and the test then asks Get whether they
    // are still there. With one receiving object both refer to the same one.
    Handle<Object> root, part;
    // Plain pointers, used only by Apply during its single run.
    Collider* collider = nullptr;
    Rigidbody* body = nullptr;
    std::vector<Handle<Probe>> probes;
};

using Case = std::tuple<Change, Touch, Slot, int /*receiving objects*/, int /*handler side*/>;

class HandlerTable : public PhysicsFixture, public ::testing::WithParamInterface<Case> {
protected:
    Side Build(const std::string& name, Vec3 pos, Vec3 size, bool trigger, int receivers) {
        Side s;
        Object* root = Make(name, pos);
        Object* part = receivers == 2 ? Make(name + "Part", pos, root) : root;
        s.root = root;
        s.part = part;
        s.collider = Box(part, size, trigger);
        // Kinematic, so neither gravity nor the contact moves a side. The test alone decides when
        // the two meet and part.
        s.body = Body(root, true);
        // One object gets three probes, while two objects get two each, four in all. Either way
        // there is a first, a middle and a last probe.
        int perObject = receivers == 2 ? 2 : 3;
        for (Object* o : receivers == 2 ? std::vector<Object*>{root, part} : std::vector<Object*>{root})
            for (int i = 0; i < perObject; ++i) {
                auto* p = o->AddComponent<Probe>();
                // Labels count through both objects, root first: T0 to T2, or T0 and T1 on the
                // root with T2 and T3 on the part. The checks later rely on the label beginning
                // with the side's name.
                p->label = name + std::to_string(s.probes.size());
                p->log = &log;
                p->faults = &faults;
                s.probes.push_back(p);
            }
        return s;
    }

    // Called from inside the delivery of an Enter notice, so each change hits while further
    // notices may still be due.
    static void Apply(Change change, Engine& engine, Side& own, Side& other) {
        switch (change) {
            case Change::DestroyOther:
                engine.Destroy(other.root.Get());
                break;
            case Change::DeactivateOther:
                other.root->SetActive(false);
                break;
            case Change::DisableOtherCollider:
                other.collider->SetEnabled(false);
                break;
            case Change::DestroyOtherCollider:
                engine.Destroy(other.collider);
                break;
            case Change::DestroyOtherBody:
                engine.Destroy(other.body);
                break;
            case Change::DisableOtherBody:
                other.body->SetEnabled(false);
                break;
            case Change::DisableOwnCollider:
                own.collider->SetEnabled(false);
                break;
            case Change::DestroyOwn:
                engine.Destroy(own.root.Get());
                break;
            case Change::DeactivateOwn:
                own.root->SetActive(false);
                break;
            case Change::Everything:
                // Piles up overlapping changes: the probes switched off include the one whose
                // handler is running, and later calls act on things already disabled or given to
                // Destroy. The handles are tested because a probe may be gone.
                own.collider->SetEnabled(false);
                for (auto& p : own.probes)
                    if (p.Get()) p->SetEnabled(false);
                engine.Destroy(other.body);
                other.collider->SetEnabled(false);
                other.root->SetActive(false);
                engine.Destroy(other.root.Get());
                engine.Destroy(own.root.Get());
                break;
        }
    }

    std::vector<std::string> faults;
};

TEST_P(HandlerTable, DeliveryStaysSafeAndInOrder) {
    const auto [change, touch, slot, receivers, handlerSide] = GetParam();
    const bool trigger = touch == Touch::Trigger;
    Side sides[2] = {Build("T", Vec3(0), Vec3(2), trigger, receivers),
                     Build("M", Vec3(10, 0, 0), Vec3(1), false, receivers)};
    Side& own = sides[handlerSide];
    Side& other = sides[1 - handlerSide];
    // With two receiving objects, First and Middle sit on the root and Last on the part, so the
    // handler is tried from both objects.
    size_t at = slot == Slot::First ? 0 : slot == Slot::Middle ? 1 : own.probes.size() - 1;
    // The references to own and other stay valid because all steps run inside this test. The
    // change is copied under its own name because C++17 does not let a lambda capture a structured
    // binding directly.
    own.probes[at]->onEnter = [&, change = change] { Apply(change, *engine, own, other); };

    // One step apart, so that both sides are in the world before they touch. For contacts the
    // second side is then set to y = 1.4: its bottom is at 0.9 and the target's top at 1, an
    // overlap of 0.1.
    Steps(1);
    // Into the trigger, or just into the target's top face.
    sides[1].root->GetTransform().SetPosition(trigger ? Vec3(0) : Vec3(0, 1.4f, 0));
    Steps(3);
    // The handler may have destroyed this side, in which case the removal itself ends the touch
    // and there is nothing to move away.
    if (Object* m = sides[1].root.Get()) m->GetTransform().SetPosition(Vec3(10, 0, 0));
    Steps(3);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    ASSERT_FALSE(log.empty());

    // Per behaviour and other side: Enter, Stay..., Exit, and again only after an Exit. A side
    // whose body is removed hears no exit; its collider, static now, begins a new touch.
    const bool bodyLost = change == Change::DestroyOtherBody || change == Change::DisableOtherBody;
    const std::string otherName = handlerSide == 0 ? "M" : "T";
    std::map<std::string, std::string> state;
    for (const std::string& line : log) {
        // The first and last colons split the line. "T0:Enter:M" gives who "T0", kind "Enter" and
        // key "T0/M", so each probe has a separate state for each object it hears about.
        std::string who = line.substr(0, line.find(':'));
        std::string kind = line.substr(who.size() + 1, line.rfind(':') - who.size() - 1);
        std::string key = who + "/" + line.substr(line.rfind(':') + 1);
        std::string& s = state[key];
        bool open = s == "Enter" || s == "Stay";
        // Stay and Exit need an open touch, and Enter needs a closed one. The one exception is a
        // probe on the side that lost its body, which may hear Enter again without an Exit.
        bool ok = kind == "Enter" ? !open || (bodyLost && who.rfind(otherName, 0) == 0) : open;
        EXPECT_TRUE(ok) << line << " after " << (s.empty() ? "nothing" : s) << "\n"
                        << ::testing::PrintToString(log);
        s = kind;
    }
    // The side the handler left alone hears every touch end once the two are apart.
    bool ownTouched = change == Change::DisableOwnCollider || change == Change::DestroyOwn ||
                      change == Change::DeactivateOwn || change == Change::Everything;
    // Everything counts as a change to both sides, so the loop below checks neither. Each other
    // change leaves one side to be checked.
    bool otherTouched = change != Change::DisableOwnCollider && change != Change::DestroyOwn &&
                        change != Change::DeactivateOwn;
    for (const Side* s : {&own, &other}) {
        if ((s == &own && ownTouched) || (s == &other && otherTouched)) continue;
        for (const auto& p : s->probes) {
            if (!p.Get() || !p->ActiveAndEnabled()) continue;
            for (auto& [key, last] : state) {
                // The slash ends the label, so only this probe's own entries match. A probe with
                // no entries passes.
                if (key.rfind(p->label + "/", 0) == 0) {
                    EXPECT_EQ(last, "Exit") << key;
                }
            }
        }
    }
}

// Builds names such as DestroyOther_Trigger_First_OneObject_TargetActs. Test names have to be
// unique and limited to letters, digits and underscores, so each parameter adds its own part.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    const auto [change, touch, slot, receivers, handlerSide] = info.param;
    const char* slots[] = {"First", "Middle", "Last"};
    return std::string(Name(change)) + (touch == Touch::Trigger ? "_Trigger_" : "_Contact_") +
           slots[int(slot)] + (receivers == 1 ? "_OneObject" : "_TwoObjects") +
           (handlerSide == 0 ? "_TargetActs" : "_MissileActs");
}

// Combines every value with every other: 10 x 2 x 3 x 2 x 2 = 240 cases. A new Change must be
// added to this list too, or it is not run.
INSTANTIATE_TEST_SUITE_P(
    Physics, HandlerTable,
    ::testing::Combine(::testing::Values(Change::DestroyOther, Change::DeactivateOther,
                                         Change::DisableOtherCollider, Change::DestroyOtherCollider,
                                         Change::DestroyOtherBody, Change::DisableOtherBody,
                                         Change::DisableOwnCollider, Change::DestroyOwn,
                                         Change::DeactivateOwn, Change::Everything),
                       ::testing::Values(Touch::Trigger, Touch::Contact),
                       ::testing::Values(Slot::First, Slot::Middle, Slot::Last), ::testing::Values(1, 2),
                       ::testing::Values(0, 1)),
    CaseName);

}  // namespace

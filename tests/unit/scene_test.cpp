/*
 * Exercises the engine's scene layer through GoogleTest: transforms, look-ups, activation,
 * deferred removal and scene loads. Each test drives a fresh Engine from the fixture, changes
 * objects by hand or through loads, and calls RunFrame where queued work has to take effect. The
 * look-up and transform tests share one method: compute the answer a second, plain way and compare
 * it after every change. Small components count or report their own callbacks, and some of that
 * state is static, so it outlives an Engine and has to be reset between uses.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "core/Log.h"
#include "loop/Engine.h"
#include "reflect/Reflect.h"

using namespace sky;

namespace {

// Publishes the first live instance, keeps it across loads and removes later copies.
class TestKeeper : public Component {
public:
    // Static, so it outlives each Engine and would carry over into the next test if SetUp did not
    // clear it.
    static TestKeeper* instance;
    static int removals;
    std::string label;
    void OnCreate() override {
        // The first instance to run OnCreate wins. A later copy queues its own object for removal
        // instead, so it still exists until a frame has processed that removal.
        if (instance == nullptr) {
            instance = this;
            Engine::Get().KeepAcrossLoads(&GetObject());
        } else {
            Engine::Get().Destroy(&GetObject());
        }
    }
    void OnRemove() override {
        ++removals;
        // A removed copy must not clear the pointer to the survivor, hence the check against this.
        // The counter above goes up for copies and survivor alike.
        if (instance == this) instance = nullptr;
    }
};
TestKeeper* TestKeeper::instance = nullptr;
int TestKeeper::removals = 0;

// Makes the class and its label known by name, so a loaded scene can supply a TestKeeper that no
// test code creates.
SKY_REGISTER(TestKeeper) { r.Field("label", &TestKeeper::label); }

class Counter : public Component {
public:
    // Count the callbacks, not the calls that led to them, so a redundant SetActive or SetEnabled
    // shows up as an unchanged number.
    int enables = 0, disables = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};

// Gives each test its own Engine. GoogleTest builds a new fixture object per test, but the statics
// of TestKeeper are shared by the whole process and need clearing here.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogToStderr(false);
        TestKeeper::instance = nullptr;
        TestKeeper::removals = 0;
        engine = std::make_unique<Engine>(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
        // The position in this list is the scene's Index: core_first is 0 and core_second is 1,
        // which the load test checks.
        engine->SetSceneList({"core_first", "core_second"});
    }
    std::unique_ptr<Engine> engine;
};

// Compares by component with a tolerance, since turning by 90 degrees in floats leaves tiny
// remainders where exact zeros are expected. A failure is reported at these lines, not at the
// caller's.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(SceneTest, WorldPoseThroughParentsAndReparenting) {
    Object* parent = engine->CreateObject("Parent");
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    parent->GetTransform().SetLocalEulerAngles({0, 90, 0});
    Object* child = engine->CreateObject("Child", &parent->GetTransform());
    child->GetTransform().SetLocalPosition({0, 0, 5});
    // Forward of a parent turned 90 degrees right is +x.
    ExpectNear(child->GetTransform().Position(), {15, 0, 0});
    ExpectNear(child->GetTransform().Forward(), {1, 0, 0});

    // Keeping the world pose changes the local values.
    Object* other = engine->CreateObject("Other");
    other->GetTransform().SetLocalPosition({0, 2, 0});
    // The world position stays (15, 0, 0) while the new parent sits at (0, 2, 0) unturned, so the
    // local position has to become (15, -2, 0).
    child->GetTransform().SetParent(&other->GetTransform(), true);
    ExpectNear(child->GetTransform().Position(), {15, 0, 0});
    ExpectNear(child->GetTransform().LocalPosition(), {15, -2, 0});
    // Resetting keeps the local values instead.
    child->GetTransform().SetParent(&parent->GetTransform(), false);
    ExpectNear(child->GetTransform().LocalPosition(), {15, -2, 0});
    // The parent's turn sends local +x to world -z, so local (15, -2, 0) becomes (0, -2, -15), and
    // adding the parent's (10, 0, 0) gives (10, -2, -15).
    ExpectNear(child->GetTransform().Position(), {10, -2, -15});
    // Re-parenting has to update both ends of the link: the old parent loses the child and the new
    // one lists it.
    EXPECT_EQ(other->GetTransform().ChildCount(), 0u);
    EXPECT_EQ(parent->GetTransform().Child(0), &child->GetTransform());

    // Setting a world position has to go back through the parent's turn and offset; here the local
    // value works out as (-1, 1, -9).
    child->GetTransform().SetPosition({1, 1, 1});
    ExpectNear(child->GetTransform().Position(), {1, 1, 1});
}

// World values are remembered per transform: each change anywhere up the chain must show in
// the next read of a grandchild that was read before it.
TEST_F(SceneTest, WorldPoseFollowsChangesAnywhereUpTheChain) {
    Object* top = engine->CreateObject("Top");
    Object* mid = engine->CreateObject("Mid", &top->GetTransform());
    Object* low = engine->CreateObject("Low", &mid->GetTransform());
    Object* side = engine->CreateObject("Side");
    side->GetTransform().SetLocalPosition({0, 100, 0});
    Transform& t = low->GetTransform();
    t.SetLocalPosition({0, 0, 1});
    // The same products, computed here from the local values down the chain.
    auto chain = [&] {
        // Inserting at the front turns the walk from low upwards into a list that starts at the
        // root, the order in which the products below are multiplied.
        std::vector<const Transform*> out;
        for (const Transform* p = &t; p; p = p->Parent()) out.insert(out.begin(), p);
        return out;
    };
    auto fresh = [&] {
        Mat4 m(1);
        for (const Transform* p : chain()) m = m * p->LocalMatrix();
        // The fourth column of the matrix holds the translation, which is the world position of
        // low's origin.
        return Vec3(m[3]);
    };
    auto freshRotation = [&] {
        // The identity rotation, with w given first.
        Quat q(1, 0, 0, 0);
        for (const Transform* p : chain()) q = q * p->LocalRotation();
        return q;
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes build on each other, so their order matters. Low's world position goes (3, 0,
    // 1), (4, 0, 0), (5, 0, 0) after the scaling, (0, 100, 2) under side, (0, 50, 2), back to (5,
    // 0, 0), and last (7, 7, 7).
    const Change changes[] = {
        {"top moved",
         [&] {
             top->GetTransform().SetLocalPosition({3, 0, 0});
         }},
        {"top turned",
         [&] {
             top->GetTransform().SetLocalEulerAngles({0, 90, 0});
         }},
        {"mid scaled",
         [&] {
             mid->GetTransform().SetLocalScale({2, 2, 2});
         }},
        {"mid re-parented", [&] { mid->GetTransform().SetParent(&side->GetTransform(), false); }},
        {"side moved",
         [&] {
             side->GetTransform().SetLocalPosition({0, 50, 0});
         }},
        {"mid back under top", [&] { mid->GetTransform().SetParent(&top->GetTransform(), false); }},
        {"low set in the world",
         [&] {
             t.SetPosition({7, 7, 7});
         }},
    };
    // The three discarded reads come before each change on purpose: they make the transform
    // remember its values, so a change that fails to invalidate them gives a stale answer below.
    // Without them the test could pass on values computed for the first time.
    for (const Change& c : changes) {
        (void)t.Position();
        (void)t.Rotation();
        (void)t.InverseTransformPoint(Vec3(0));
        c.apply();
        ExpectNear(t.Position(), fresh());
        ExpectNear(t.InverseTransformPoint(t.Position()), Vec3(0));
        // A quaternion and its negative describe the same rotation, so the absolute dot product is
        // compared with 1.
        EXPECT_NEAR(std::abs(glm::dot(t.Rotation(), freshRotation())), 1.0f, 1e-5f) << c.what;
    }
    ExpectNear(t.Position(), {7, 7, 7});
}

TEST_F(SceneTest, LookupsSeeOnlyActiveObjectsInSceneOrder) {
    Object* a = engine->CreateObject("A");
    Object* b = engine->CreateObject("B", &a->GetTransform());
    b->SetTag("Player");
    Object* c = engine->CreateObject("B");
    c->SetTag("Player");
    b->AddComponent<Counter>();
    c->AddComponent<Counter>();

    // B under A is met before the root B, because A was created first and its children are visited
    // before the next root.
    EXPECT_EQ(engine->Find("B"), b) << "depth first, children in order";
    EXPECT_EQ(engine->Find("A/B"), b);
    EXPECT_EQ(engine->Find("/A/B"), b);
    EXPECT_EQ(engine->FindAllWithTag("Player").size(), 2u);
    EXPECT_EQ(engine->FindComponent<Counter>(), b->GetComponent<Counter>());

    // Switching off A also hides its child B, though B's own flag is untouched, so each look-up
    // moves on to the root-level B or finds nothing.
    a->SetActive(false);
    EXPECT_EQ(engine->Find("B"), c);
    EXPECT_EQ(engine->Find("A/B"), nullptr);
    EXPECT_EQ(engine->FindWithTag("Player"), c);
    EXPECT_EQ(engine->FindComponent<Counter>(), c->GetComponent<Counter>());
    // A transform's own child search still sees inactive children.
    EXPECT_EQ(a->GetTransform().Find("B"), &b->GetTransform());
}

// The remembered look-up must give what a fresh one gives after each kind of change.
TEST_F(SceneTest, CachedComponentLookupFollowsEveryChange) {
    // Compares with an uncached look-up rather than a fixed pointer, so it holds whatever the
    // right answer is at that step. The text names the change that broke it.
    auto expectFresh = [&](const char* after) {
        EXPECT_EQ(engine->FindComponentCached<Counter>(), engine->FindComponent<Counter>()) << after;
    };
    Object* a = engine->CreateObject("A");
    Object* b = engine->CreateObject("B");
    expectFresh("no counter yet");
    b->AddComponent<Counter>();
    expectFresh("a component added");
    // A comes before B in scene order, so the remembered answer has to switch from B's counter to
    // A's although B's is still valid.
    a->AddComponent<Counter>();
    expectFresh("an earlier one added");
    a->SetActive(false);
    expectFresh("deactivated");
    a->SetActive(true);
    expectFresh("activated");
    a->GetTransform().SetParent(&b->GetTransform());
    expectFresh("re-parented behind");
    b->GetTransform().Child(0)->SetParent(nullptr);
    // The index lies past the two roots, so A ends up last and B's counter comes first again.
    a->GetTransform().SetSiblingIndex(5);
    expectFresh("moved to the end");
    engine->Destroy(b->GetComponent<Counter>());
    expectFresh("marked for removal");
    engine->RunFrame(0.02);
    expectFresh("component removed");
    engine->Destroy(a);
    engine->RunFrame(0.02);
    expectFresh("object removed");
    // A null answer has to be right too: B lost its counter earlier and A is now gone.
    EXPECT_EQ(engine->FindComponentCached<Counter>(), nullptr);
    engine->CreateObject("C")->AddComponent<Counter>();
    engine->ResetScene("core_first");
    expectFresh("scene replaced");

    // An object's own GetComponent answer (remembered per class) follows its components.
    Object* d = engine->CreateObject("D");
    // Asks before adding anything, so that a remembered "none" has to be dropped when the first
    // counter arrives.
    EXPECT_EQ(d->GetComponent<Counter>(), nullptr);
    Counter* first = d->AddComponent<Counter>();
    EXPECT_EQ(d->GetComponent<Counter>(), first);
    Counter* second = d->AddComponent<Counter>();
    EXPECT_EQ(d->GetComponent<Counter>(), first);
    engine->Destroy(first);
    EXPECT_EQ(d->GetComponent<Counter>(), first) << "still there until the end of the frame";
    engine->RunFrame(0.02);
    EXPECT_EQ(d->GetComponent<Counter>(), second);
    EXPECT_EQ(d->GetComponent<Component>(), second) << "a base class is asked for separately";
}

// A counter of another class (found when asking for Counter) that also looks its kind up while
// its tree is being taken down.
class SubCounter : public Counter {
public:
    // Static, so one test can hook every instance, including those created by later steps. A
    // stored lambda that captures test locals has to be cleared before those locals go out of
    // scope.
    static std::function<void()> onRemove;
    void OnRemove() override {
        if (onRemove) onRemove();
    }
};
std::function<void()> SubCounter::onRemove;
class Unrelated : public Component {};

// The plain walk over every root in scene order: what a whole-scene look-up must answer.
template <class T>
T* WalkFor(const Scene& scene) {
    for (const auto& root : scene.Roots())
        if (T* t = root->GetComponentInChildren<T>(false)) return t;
    return nullptr;
}
// Collects in root order and, within a root, in the order its own search gives; the comparison
// with FindComponents therefore checks order and repeats, not just membership.
template <class T>
std::vector<T*> WalkForAll(const Scene& scene) {
    std::vector<T*> out;
    for (const auto& root : scene.Roots())
        for (T* t : root->GetComponentsInChildren<T>(false)) out.push_back(t);
    return out;
}

// Whole-scene component look-ups (the first and all) go through an index by class; after any
// mix of changes, and from removal callbacks of trees already taken out of the scene, they
// answer as the walk does, with few candidates and with more than the index places in order.
TEST_F(SceneTest, ComponentLookupMatchesTheWalkThroughEveryChange) {
    int checks = 0;
    auto expectWalk = [&](const std::string& after) {
        // Counted so the end of the test can show that the loops and callbacks really ran. A
        // failing ASSERT below leaves just this lambda, not the test.
        ++checks;
        // Fetched on each call, since ResetScene replaces the scene between calls.
        Scene& scene = engine->ActiveScene();
        ASSERT_EQ(scene.FindComponent<Counter>(), WalkFor<Counter>(scene)) << after;
        ASSERT_EQ(scene.FindComponent<SubCounter>(), WalkFor<SubCounter>(scene)) << after;
        ASSERT_EQ(scene.FindComponent<Unrelated>(), WalkFor<Unrelated>(scene)) << after;
        ASSERT_EQ(scene.FindComponents<Counter>(), WalkForAll<Counter>(scene)) << after;
        ASSERT_EQ(scene.FindComponents<SubCounter>(), WalkForAll<SubCounter>(scene)) << after;
    };
    SubCounter::onRemove = [&] { expectWalk("inside a removal callback"); };
    for (int objects : {12, 160}) {  // 160: more Counters than the index orders one by one
        engine->ResetScene("core_first");
        // Seeded by the object count, so each round repeats exactly. Taking the remainder of the
        // raw generator output avoids the standard distributions, whose results may differ between
        // libraries.
        std::mt19937 rng{uint32_t(objects)};
        auto pick = [&](size_t n) { return size_t(rng() % n); };
        // Handles instead of raw pointers, because frames remove objects and their children during
        // the loop; a handle then reads null and is dropped at the start of the next step.
        std::vector<Handle<Object>> all;
        for (int i = 0; i < objects; ++i) {
            // The empty check comes first, so pick is never asked for a number below 0. Otherwise
            // about one object in three becomes a root and the others hang under an earlier one.
            Transform* parent =
                all.empty() || pick(3) == 0 ? nullptr : &all[pick(all.size())]->GetTransform();
            Object* o = engine->CreateObject("O" + std::to_string(i), parent);
            if (pick(2)) o->AddComponent<Counter>();
            // Independent of the line above, so an object may carry both kinds, one or neither.
            if (pick(4) == 0) o->AddComponent<SubCounter>();
            all.push_back(o);
        }
        expectWalk("built");
        for (int step = 0; step < 300; ++step) {
            std::erase_if(all, [](const Handle<Object>& h) { return h.Get() == nullptr; });
            // No step creates objects, so a small round can run out of them well before 300 steps.
            if (all.empty()) break;
            Object* o = all[pick(all.size())].Get();
            std::string what;
            switch (pick(8)) {
                case 0:
                    o->SetActive(!o->ActiveSelf()), what = "toggled";
                    break;
                case 1: {
                    Object* to = all[pick(all.size())].Get();
                    // Hanging an object under its own descendant would close a loop in the
                    // hierarchy, so such a pick is skipped.
                    if (!to->GetTransform().IsChildOf(o->GetTransform()))
                        o->GetTransform().SetParent(&to->GetTransform());
                    what = "re-parented";
                    break;
                }
                case 2:
                    o->GetTransform().SetParent(nullptr), what = "made a root";
                    break;
                case 3:
                    o->GetTransform().SetSiblingIndex(int(pick(4))), what = "re-ordered";
                    break;
                case 4:
                    engine->Destroy(o), what = "marked for removal";
                    break;
                case 5:
                    // Asking for Counter can also return a SubCounter, so this step may mark
                    // either kind.
                    if (Counter* c = o->GetComponent<Counter>()) engine->Destroy(c);
                    what = "component marked";
                    break;
                case 6:
                    o->AddComponent<SubCounter>(), what = "component added";
                    break;
                default:
                    engine->RunFrame(0.02), what = "frame";
                    break;
            }
            expectWalk(what + " at step " + std::to_string(step));
        }
        // Carries out removals still queued by the last steps, then checks the state they leave.
        engine->RunFrame(0.02);
        expectWalk("settled");
    }
    // A removed tree is out of the scene while its callbacks run, though a child's components
    // are not removed yet.
    engine->ResetScene("core_first");
    Object* doomed = engine->CreateObject("Doomed");
    doomed->AddComponent<SubCounter>();
    engine->CreateObject("Kid", &doomed->GetTransform())->AddComponent<Counter>();
    // Starts non-null, so reading null at the end proves that the callback ran and that its
    // look-up found nothing.
    Counter* seen = doomed->GetComponent<SubCounter>();
    SubCounter::onRemove = [&] {
        expectWalk("inside the removal of a tree");
        seen = engine->FindComponent<Counter>();
    };
    engine->Destroy(doomed);
    engine->RunFrame(0.02);
    EXPECT_EQ(seen, nullptr) << "the kid's counter left with its tree";
    SubCounter::onRemove = [&] { expectWalk("inside a removal callback"); };
    // Trees taken out of an unloaded scene ask while the new one is still empty.
    engine->CreateObject("Last")->AddComponent<SubCounter>();
    engine->ResetScene("core_second");
    // Cleared after the reset, so Last's removal is still checked, and before the captured locals
    // go out of scope, since the fixture's engine outlives this function body.
    SubCounter::onRemove = nullptr;
    // Two full rounds make 2 * (1 + 300 + 1) = 604 checks, with more from callbacks; the lower
    // bound leaves room for a round that ends early but fails if the loops hardly ran.
    EXPECT_GT(checks, 400);
    EXPECT_EQ(engine->FindComponent<Counter>(), nullptr);
}

TEST_F(SceneTest, ActivationRunsEnableAndDisableOncePerChange) {
    Object* a = engine->CreateObject("A");
    Object* b = engine->CreateObject("B", &a->GetTransform());
    Counter* counter = b->AddComponent<Counter>();
    EXPECT_EQ(counter->enables, 1);
    // Counts follow the effective state, not the flags. Switching A off disables the counter once;
    // B's own flag then changes nothing, and A coming back does not help while B is off. Only B's
    // return enables it a second time.
    a->SetActive(false);
    b->SetActive(false);
    a->SetActive(true);
    EXPECT_EQ(counter->disables, 1);
    EXPECT_EQ(counter->enables, 1);
    b->SetActive(true);
    EXPECT_EQ(counter->enables, 2);
    counter->SetEnabled(false);
    // The repeated call changes nothing, so disables goes from 1 to 2, not 3.
    counter->SetEnabled(false);
    EXPECT_EQ(counter->disables, 2);
}

TEST_F(SceneTest, RemovalIsDeferredAndHandlesReadNullAfterwards) {
    Object* a = engine->CreateObject("A");
    Object* child = engine->CreateObject("Kid", &a->GetTransform());
    // Taken before the removal, so they can be asked later, when the raw pointers may no longer be
    // used.
    Handle<Object> ha(a), hchild(child);
    Counter* counter = a->AddComponent<Counter>();
    Handle<Counter> hc(counter);
    engine->Destroy(a);
    EXPECT_TRUE(a->MarkedForRemoval());
    // Marking reaches the children at once, although nothing is removed until the frame runs.
    EXPECT_TRUE(child->MarkedForRemoval());
    EXPECT_EQ(engine->Find("A"), a) << "still findable until the end of the frame";
    engine->RunFrame(0.016);
    EXPECT_EQ(ha.Get(), nullptr);
    EXPECT_EQ(hchild.Get(), nullptr);
    EXPECT_EQ(hc.Get(), nullptr);
    EXPECT_EQ(engine->Find("A"), nullptr);

    // A delayed removal counts game time.
    Object* later = engine->CreateObject("Later");
    Handle<Object> hl(later);
    engine->Destroy(later, 0.1f);
    engine->SetTimeScale(0);
    // At time scale 0 these 20 frames add no game time, though 0.32 seconds are passed in, far
    // beyond the 0.1 delay.
    for (int i = 0; i < 20; ++i) engine->RunFrame(0.016);
    EXPECT_NE(hl.Get(), nullptr);
    engine->SetTimeScale(1);
    // Seven frames give 0.112 seconds of game time, the first count past 0.1; six would give just
    // 0.096.
    for (int i = 0; i < 7; ++i) engine->RunFrame(0.016);
    EXPECT_EQ(hl.Get(), nullptr);
}

TEST_F(SceneTest, SurvivorPublishesFirstAndRemovesLaterCopies) {
    std::vector<std::string> changes;
    engine->SubscribeSceneChanged(
        [&](const std::string& from, const std::string& to) { changes.push_back(from + ">" + to); });
    engine->LoadSceneNow("core_first");
    // ASSERT, because the pointer is used further down and a null would crash the test instead of
    // failing it.
    ASSERT_NE(TestKeeper::instance, nullptr);
    TestKeeper* first = TestKeeper::instance;
    EXPECT_EQ(engine->ActiveScene().Index(), 0);
    EXPECT_NE(engine->Find("Plain/Child"), nullptr);

    engine->SetTimeScale(0.5f);
    engine->LoadScene("core_second");
    EXPECT_EQ(engine->ActiveScene().Name(), "core_first") << "a load waits for the end of the frame";
    engine->RunFrame(0.016);
    EXPECT_EQ(engine->ActiveScene().Name(), "core_second");
    EXPECT_EQ(engine->ActiveScene().Index(), 1);
    EXPECT_EQ(engine->Find("Plain"), nullptr);
    // Two frames are needed: the first ends with the load, in which the copy's OnCreate queues its
    // removal, and the second carries that removal out.
    engine->RunFrame(0.016);  // the copy's removal was queued during the load
    EXPECT_EQ(TestKeeper::instance, first);
    // The survivor keeps its own field value through the load of the second scene.
    EXPECT_EQ(first->label, "first");
    EXPECT_EQ(TestKeeper::removals, 1);
    EXPECT_EQ(engine->FindComponents<TestKeeper>().size(), 1u);

    // Going back to the scene the survivor came from brings in another copy, which has to be
    // removed in the same way.
    engine->LoadScene("core_first");
    engine->RunFrame(0.016);
    engine->RunFrame(0.016);
    EXPECT_EQ(TestKeeper::instance, first);
    EXPECT_EQ(TestKeeper::removals, 2);
    EXPECT_FLOAT_EQ(engine->TimeScale(), 0.5f) << "the time scale survives loads";
    // The first change starts from an empty name, as no named scene was active before it. Each
    // load reports once, in order.
    EXPECT_EQ(changes,
              (std::vector<std::string>{">core_first", "core_first>core_second", "core_second>core_first"}));
}

TEST_F(SceneTest, BrokenSceneLoadKeepsTheCurrentScene) {
    // Created before the loads, so the error logged during the frame is captured.
    LogCapture log;
    engine->LoadSceneNow("core_first");
    // The failure shows up when the frame processes the queued load, and the current scene has to
    // stay whole: its name and its objects are both checked.
    engine->LoadScene("does_not_exist");
    engine->RunFrame(0.016);
    EXPECT_EQ(engine->ActiveScene().Name(), "core_first");
    EXPECT_NE(engine->Find("Plain"), nullptr);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "does_not_exist"));
}

}  // namespace

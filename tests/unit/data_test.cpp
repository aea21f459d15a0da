/*
 * Checks how JSON scenes and templates become live objects, and how broken content is refused. A
 * probe component is registered with the reflection layer, so that documents can set its fields,
 * point its references and bind its methods. Tests of good content mostly pass a parsed document
 * through the fixture, which builds the roots and attaches them to a new engine. Tests of bad
 * content write files into a temporary folder, point a second engine at it and expect an error
 * while the current scene stays as it was. That folder must exist before the engine loads from it,
 * and is removed at the end of the test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/Log.h"
#include "data/SceneFile.h"
#include "loop/Engine.h"
#include "reflect/Reflect.h"

using namespace sky;
using nlohmann::json;

namespace {

// The values run from 0 to 2, which is why the broken-file cases below use 7 and -1 as numbers
// that name no axis.
enum class Axis { X, Y, Z };

}  // namespace

// The specialization has to stand outside the unnamed namespace, because a template of sky can
// only be specialized from a namespace that encloses it. It also has to come before the
// registration of DataProbe, whose axis field needs the names.
template <>
struct sky::EnumNames<Axis> {
    // These strings are what a document writes for the field, and their order shows in the error
    // text "value 7 is not one of X, Y, Z".
    static constexpr std::pair<const char*, Axis> kValues[] = {
        {"X", Axis::X}, {"Y", Axis::Y}, {"Z", Axis::Z}};
};

namespace {

// A component with one field of every kind the reader fills.
class DataProbe : public Component {
public:
    bool flag = false;
    int32_t count = 0;
    float speed = 0;
    std::string label;
    Vec2 size{0};
    Vec3 offset{0};
    Color tint;
    Axis axis = Axis::X;
    Handle<Object> self;
    // Points at a transform, where self points at an object and peer at a component; the same
    // reference text "#b/Inner" therefore yields a different pointer for partner than for peer.
    TransformRef partner;
    Handle<DataProbe> peer;
    std::vector<Handle<Object>> targets;
    std::vector<float> weights;
    EventList onHit;
    // Records the bound methods in the order they ran. It is not registered, so a document that
    // tried to set it would name an unknown field.
    std::vector<std::string> calls;

    void Hit() { calls.push_back("Hit"); }
    void Named(std::string s) { calls.push_back("Named:" + s); }
    // Keeps one decimal of the argument as a whole number, so that the expected text has no float
    // formatting in it: 0.5 becomes "Scale:5".
    void Scale(float f) { calls.push_back("Scale:" + std::to_string(int(f * 10))); }
};

// The strings are the keys documents use, and they must match exactly: "sped" is refused as an
// unknown field, not taken for "speed". A new field needs a line here before a test document can
// fill it.
SKY_REGISTER(DataProbe) {
    r.Field("flag", &DataProbe::flag);
    r.Field("count", &DataProbe::count);
    r.Field("speed", &DataProbe::speed);
    r.Field("label", &DataProbe::label);
    r.Field("size", &DataProbe::size);
    r.Field("offset", &DataProbe::offset);
    r.Field("tint", &DataProbe::tint);
    r.Field("axis", &DataProbe::axis);
    r.Field("self", &DataProbe::self);
    r.Field("partner", &DataProbe::partner);
    r.Field("peer", &DataProbe::peer);
    r.Field("targets", &DataProbe::targets);
    r.Field("weights", &DataProbe::weights);
    r.Field("onHit", &DataProbe::onHit);
    // Event bindings find methods by these names. The three differ in what they accept: no
    // argument, a string and a float, which lets one event check how arguments are passed on.
    r.Method("Hit", &DataProbe::Hit);
    r.Method("Named", &DataProbe::Named);
    r.Method("Scale", &DataProbe::Scale);
}

class DataTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogToStderr(false);
        engine = std::make_unique<Engine>(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
    }
    // Builds the detached roots first and then moves them into the engine, in the order of the
    // document, so roots[0] is its first object. The returned pointers own nothing. The document
    // is already parsed, and the file name is handed over as a plain label. An error while
    // building leaves before the first root is attached.
    std::vector<Object*> Load(const json& doc) {
        std::vector<Object*> out;
        for (auto& root : BuildScene(doc, "fixture.json", *engine))
            out.push_back(engine->Attach(std::move(root)));
        return out;
    }
    // Tests that need their own content folder call reset() before making another engine. Plain
    // assignment would construct the second one while the first is still alive.
    std::unique_ptr<Engine> engine;
};

// Covers the ways to write a reference: "#a" by id, "#b/Inner" by id and then child name, "/B" by
// name from the top, and null. A refers to B, which comes later in the document, so references
// can't be settled while the objects are still being read.
TEST_F(DataTest, FillsEveryFieldKindAndResolvesReferences) {
    json doc = json::parse(R"({"objects": [
      {"name": "A", "id": "a", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0],
       "components": [{"type": "DataProbe", "flag": true, "count": 7, "speed": 2.5, "label": "hi",
         "size": [1, 2], "offset": [1, 2, 3], "tint": "#ff000080", "axis": "Z", "self": "#a",
         "partner": "#b/Inner", "peer": "#b/Inner", "targets": ["#a", "/B", null], "weights": [0.5, 1],
         "onHit": [{"target": "#b/Inner", "method": "Hit"},
                   {"target": "#b/Inner", "component": "DataProbe", "method": "Named", "arg": "x"},
                   {"target": "#b/Inner", "method": "Scale"}]}]},
      {"name": "B", "id": "b", "active": false, "children": [{"name": "Inner", "components": [{"type": "DataProbe"}]}]}
    ]})");
    auto roots = Load(doc);
    auto* p = roots[0]->GetComponent<DataProbe>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, 7);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->label, "hi");
    EXPECT_EQ(p->size, Vec2(1, 2));
    EXPECT_EQ(p->offset, Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(p->tint.r, 1);
    // The last two hex digits of "#ff000080" are the alpha: 0x80 is 128, hence 128/255.
    EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(p->axis, Axis::Z);
    EXPECT_EQ(p->self.Get(), roots[0]);
    // B is loaded inactive, yet references into its child still resolve.
    Object* inner = &roots[1]->GetTransform().Child(0)->GetObject();
    EXPECT_EQ(p->partner.Get(), &inner->GetTransform());
    EXPECT_EQ(p->peer.Get(), inner->GetComponent<DataProbe>());
    // The null entry keeps its place in the list, so there are three targets and not two.
    ASSERT_EQ(p->targets.size(), 3u);
    EXPECT_EQ(p->targets[1].Get(), roots[1]);
    EXPECT_EQ(p->targets[2].Get(), nullptr);
    EXPECT_EQ(p->weights, (std::vector<float>{0.5f, 1}));
    EXPECT_EQ(roots[0]->Tag(), "Player");
    // A yaw of 90 degrees turns the forward axis onto +x, which shows that the rotation is read in
    // degrees.
    EXPECT_NEAR(roots[0]->GetTransform().Forward().x, 1, 1e-5);
    EXPECT_FALSE(roots[1]->ActiveSelf());

    // One argument goes to three bindings. Hit takes none, Named gets the "x" stored in its
    // binding instead of the 0.5, and Scale, whose binding stores nothing, gets the 0.5. The calls
    // must come in the order the bindings are listed.
    p->onHit.Invoke(MethodArg(0.5f));
    EXPECT_EQ(inner->GetComponent<DataProbe>()->calls,
              (std::vector<std::string>{"Hit", "Named:x", "Scale:5"}));
}

// Overrides are keyed by child path, then by component type. Both rings come from one template, so
// ids inside it may repeat between instances without counting as duplicates.
TEST_F(DataTest, TemplateInstancesHaveTheirOwnIdsAndTakeOverrides) {
    json doc = json::parse(R"({"objects": [
      {"template": "data_ring", "name": "Ring1", "position": [0, 5, 0], "id": "r1",
       "overrides": {"Glow": {"active": false, "components": {"DataProbe": {"label": "dim", "peer": "#r2"}}}}},
      {"template": "data_ring", "name": "Ring2", "id": "r2", "components": [{"type": "DataProbe", "label": "extra"}]}
    ]})");
    auto roots = Load(doc);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->Name(), "Ring1");
    EXPECT_EQ(roots[0]->Tag(), "Checkpoint");
    EXPECT_EQ(roots[0]->GetTransform().Position(), Vec3(0, 5, 0));
    auto* probe = roots[0]->GetComponent<DataProbe>();
    EXPECT_EQ(probe->self.Get(), roots[0]) << "#root resolves inside its own instance";
    Object* glow = &roots[0]->GetTransform().Find("Glow")->GetObject();
    EXPECT_EQ(probe->partner.Get(), &glow->GetTransform());
    EXPECT_FALSE(glow->ActiveSelf());
    EXPECT_EQ(glow->GetComponent<DataProbe>()->label, "dim");
    // An override may refer to an id of the surrounding scene, here to the second ring, which is
    // created after the first.
    EXPECT_EQ(glow->GetComponent<DataProbe>()->peer.Get(), roots[1]->GetComponent<DataProbe>());
    // Components listed beside "template" are added to those of the template and don't replace
    // them. The template's own comes first, as the next check shows: it has self set, which the
    // extra one doesn't.
    EXPECT_EQ(roots[1]->GetComponents<DataProbe>().size(), 2u);
    EXPECT_EQ(roots[1]->GetComponent<DataProbe>()->self.Get(), roots[1]);

    // Creating an instance during play resolves references too: self is the new object, not one of
    // the two rings made before it.
    Object* made = engine->Instantiate("data_ring", {1, 2, 3}, EulerToQuat({0, 180, 0}));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTransform().Position(), Vec3(1, 2, 3));
    EXPECT_EQ(made->GetComponent<DataProbe>()->self.Get(), made);
}

// Broken content: each case names the file, where in it, and why; nothing is left behind.
TEST_F(DataTest, BrokenFilesAreReportedAndLeaveNothingBehind) {
    struct Case {
        const char* what;
        std::string text;
        // Where in the file the error lies, compared exactly; an empty string skips the check.
        std::string pointer;
        // A part of the expected reason, so the rest of the wording may change freely.
        std::string reason;
    };
    std::string deep = R"({"name": "x"})";
    // Wraps the leaf in kMaxObjectDepth + 2 parents. With the limit of 64 named in the expected
    // message, that makes 67 nested objects.
    for (int i = 0; i < kMaxObjectDepth + 2; ++i) deep = R"({"name": "x", "children": [)" + deep + "]}";
    // The pointer is not always the full path from the scene. Text that can't be parsed gives "/",
    // a bad position gives the object and leaves the field to the reason, and an error inside a
    // template gives the path within the template's own file. The enum number 18446744073709551615
    // is 2^64 - 1, which would turn into -1 if it were squeezed into a signed 64-bit integer.
    // 1e400 lies beyond the largest double, about 1.8e308, so parsing itself fails.
    const Case cases[] = {
        {"bad JSON", R"({"objects": [ {"name": "A" ]})", "/", "bad JSON"},
        {"not an object list", R"({"objects": 3})", "/objects", "expected an array"},
        {"unknown component", R"({"objects": [{"components": [{"type": "Nope"}]}]})",
         "/objects/0/components/0/type", "unknown component type \"Nope\""},
        {"unknown field", R"({"objects": [{"components": [{"type": "DataProbe", "sped": 1}]}]})",
         "/objects/0/components/0/sped", "unknown field \"sped\""},
        {"wrong type", R"({"objects": [{"components": [{"type": "DataProbe", "count": 1.5}]}]})",
         "/objects/0/components/0/count", "expected an integer, found a number"},
        {"wrong vector", R"({"objects": [{"position": [1, 2]}]})", "/objects/0", "position"},
        {"unknown enum", R"({"objects": [{"components": [{"type": "DataProbe", "axis": "W"}]}]})",
         "/objects/0/components/0/axis", "unknown value \"W\""},
        {"dangling reference", R"({"objects": [{"components": [{"type": "DataProbe", "self": "#ghost"}]}]})",
         "/objects/0/components/0/self", "dangling reference \"#ghost\""},
        {"reference in a nested child",
         R"({"objects": [{"children": [{}, {"children": [{"components": [{"type": "DataProbe", "self": "#ghost"}]}]}]}]})",
         "/objects/0/children/1/children/0/components/0/self", "dangling reference \"#ghost\""},
        {"component missing on target",
         R"({"objects": [{"id": "a", "components": [{"type": "DataProbe", "peer": "#b"}]}, {"id": "b"}]})",
         "/objects/0/components/0/peer", "no component"},
        {"binding to unknown method",
         R"({"objects": [{"id": "a", "components": [{"type": "DataProbe", "onHit": [{"target": "#a", "method": "Nope"}]}]}]})",
         "/objects/0/components/0/onHit", "method \"Nope\""},
        {"unknown template", R"({"objects": [{"template": "nowhere"}]})", "/objects/0/template",
         "unknown template"},
        {"template includes itself", R"({"objects": [{"template": "data_loop"}]})", "", "nested deeper"},
        {"broken template", R"({"objects": [{"template": "data_broken"}]})", "/components/0/count",
         "expected an integer"},
        {"too deep", R"({"objects": [)" + deep + "]}", "", "nested deeper than 64"},
        {"duplicate id", R"({"objects": [{"id": "a"}, {"id": "a"}]})", "/objects/1/id", "duplicate id"},
        // Enum numbers must name a value (or, for flags, a combination of them).
        {"enum number out of range", R"({"objects": [{"components": [{"type": "DataProbe", "axis": 7}]}]})",
         "/objects/0/components/0/axis", "value 7 is not one of X, Y, Z"},
        {"negative enum number", R"({"objects": [{"components": [{"type": "DataProbe", "axis": -1}]}]})",
         "/objects/0/components/0/axis", "is not one of"},
        {"huge enum number",
         R"({"objects": [{"components": [{"type": "DataProbe", "axis": 18446744073709551615}]}]})",
         "/objects/0/components/0/axis", "is not one of"},
        {"particle preset", R"({"objects": [{"components": [{"type": "ParticleEmitter", "preset": 99}]}]})",
         "/objects/0/components/0/preset", "value 99 is not one of"},
        {"capsule direction",
         R"({"objects": [{"components": [{"type": "CapsuleCollider", "direction": 7}]}]})",
         "/objects/0/components/0/direction", "value 7 is not one of"},
        {"flags beyond the named ones",
         R"({"objects": [{"components": [{"type": "Rigidbody", "constraints": 1}]}]})",
         "/objects/0/components/0/constraints", "is not a combination of"},
        // The JSON library's own errors.
        {"number beyond double range", R"({"objects": [{"position": [1e400, 0, 0]}]})", "/", "bad JSON"},
        // Names of templates stay inside templates/.
        {"template outside its folder", R"({"objects": [{"template": "../scenes/Game"}]})",
         "/objects/0/template", "bad template name"},
        {"absolute template path", R"({"objects": [{"template": "/etc/passwd"}]})", "/objects/0/template",
         "bad template name"},
        {"colour with signs", R"({"objects": [{"components": [{"type": "DataProbe", "tint": "#-1-1-1"}]}]})",
         "/objects/0/components/0/tint", "expected a colour"},
        {"colour with a non-hex digit",
         R"({"objects": [{"components": [{"type": "DataProbe", "tint": "#12345g"}]}]})",
         "/objects/0/components/0/tint", "expected a colour"},
    };
    // The cases live in a scratch content folder that shares the fixture templates.
    char scratch[] = "/tmp/skylift-data-XXXXXX";
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    ASSERT_NE(mkdtemp(scratch), nullptr);
    std::string dir = std::string(scratch) + "/scenes";
    std::filesystem::create_directory(dir);
    // The link lets the cases find data_loop and data_broken, while their scene files are written
    // to the temporary folder and not among the fixtures.
    std::filesystem::create_directory_symlink(std::string(SKY_TEST_SCENES) + "/templates",
                                              std::string(scratch) + "/templates");
    engine.reset();
    engine = std::make_unique<Engine>(Engine::Config{scratch, 0.02f, 1.0f / 3.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir + "/data_case.json";
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the engine reads it. The cases share one file name, each overwriting the last.
        std::ofstream(path) << c.text;
        size_t before = engine->ActiveScene().Roots().size();
        try {
            engine->LoadSceneNow("data_case");
            // Records the failure without leaving the loop, so the remaining cases still run. An
            // exception other than DataError isn't caught here and would end the whole test.
            ADD_FAILURE() << "loaded";
        } catch (const DataError& e) {
            std::string message = e.what();
            EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << message;
            if (!c.pointer.empty()) {
                EXPECT_EQ(e.Pointer(), c.pointer) << message;
            }
            EXPECT_FALSE(e.File().empty());
        }
        // A load that fails halfway must not leave some of its roots in the scene.
        EXPECT_EQ(engine->ActiveScene().Roots().size(), before);
    }
    // Removes the link itself and doesn't follow it, so the fixture templates stay.
    std::filesystem::remove_all(scratch);
}

// A scene that overrides a template's list fields with longer or shorter lists, and one of its
// references with null: the override replaces what the template gave, references included.
TEST_F(DataTest, OverriddenListsAndNullReferencesReplaceTheTemplates) {
    // The empty key in "overrides" means the root of the template. The new lists are longer than
    // the template's in one instance and empty in another, and the last instance overrides
    // nothing, to show what the template gives by itself.
    json doc = json::parse(R"({"objects": [
      {"name": "A", "id": "a", "components": [{"type": "DataProbe"}]},
      {"template": "data_lists", "name": "Longer", "overrides": {"": {"components": {"DataProbe": {
         "self": null, "targets": ["#a", "#a", "#a", "#a", "#a", "#a", "#a", "#a"],
         "onHit": [{"target": "#a", "method": "Hit"}, {"target": "#a", "method": "Hit"},
                   {"target": "#a", "method": "Hit"}, {"target": "#a", "method": "Hit"},
                   {"target": "#a", "method": "Hit"}]}}}}},
      {"template": "data_lists", "name": "Shorter", "overrides": {"": {"components": {"DataProbe": {
         "targets": [], "onHit": []}}}}},
      {"template": "data_lists", "name": "Kept"}
    ]})");
    auto roots = Load(doc);
    ASSERT_EQ(roots.size(), 4u);
    auto* a = roots[0]->GetComponent<DataProbe>();
    auto* longer = roots[1]->GetComponent<DataProbe>();
    EXPECT_EQ(longer->self.Get(), nullptr) << "null wins over the template's reference";
    ASSERT_EQ(longer->targets.size(), 8u);
    // A template reference still applied after the override would show here as an entry that
    // points to something other than A.
    for (auto& t : longer->targets) EXPECT_EQ(t.Get(), roots[0]);
    ASSERT_EQ(longer->onHit.Bindings().size(), 5u);
    // The bindings name no component, so the target compared here is the DataProbe found on A and
    // not the object.
    for (auto& b : longer->onHit.Bindings()) EXPECT_EQ(b.target.Get(), a);
    auto* shorter = roots[2]->GetComponent<DataProbe>();
    EXPECT_TRUE(shorter->targets.empty());
    EXPECT_EQ(shorter->onHit.Size(), 0u);
    // Fields the override doesn't mention keep the template's value, resolved within this
    // instance.
    EXPECT_EQ(shorter->self.Get(), roots[2]);
    auto* kept = roots[3]->GetComponent<DataProbe>();
    Object* knob = &roots[3]->GetTransform().Child(0)->GetObject();
    // Two targets and one binding are what the template holds, so the lists of eight and five
    // above outgrow it.
    ASSERT_EQ(kept->targets.size(), 2u);
    EXPECT_EQ(kept->targets[0].Get(), roots[3]);
    EXPECT_EQ(kept->targets[1].Get(), knob);
    ASSERT_EQ(kept->onHit.Bindings().size(), 1u);
    EXPECT_EQ(kept->onHit.Bindings()[0].target.Get(), knob->GetComponent<DataProbe>());
}

// Content loaded during play: a broken scene of any kind is logged and the current one kept;
// names that are not content names reach nothing.
TEST_F(DataTest, BrokenLoadsDuringPlayKeepTheSceneAndBadNamesReachNothing) {
    char scratch[] = "/tmp/skylift-data-XXXXXX";
    ASSERT_NE(mkdtemp(scratch), nullptr);
    std::filesystem::create_directory(std::string(scratch) + "/scenes");
    std::ofstream(std::string(scratch) + "/scenes/Huge.json")
        << R"({"objects": [{"position": [1e400, 0, 0]}]})";
    std::ofstream(std::string(scratch) + "/scenes/Fine.json") << R"({"objects": [{"name": "Here"}]})";
    // Sits beside the scenes folder, where "../secret" would lead from a folder one level down.
    // The empty result of LoadText below shows that it isn't read.
    std::ofstream(std::string(scratch) + "/secret.txt") << "secret";
    engine.reset();
    engine = std::make_unique<Engine>(Engine::Config{std::string(scratch) + "/", 0.02f, 1.0f / 3.0f});
    engine->LoadSceneNow("Fine");
    LogCapture log;
    engine->LoadScene("Huge");
    // The outcome of LoadScene is looked for after a frame has run, and a failure shows up in the
    // log. LoadSceneNow, used further down, throws to its caller instead.
    engine->RunFrame(0.02);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "Huge.json"));
    EXPECT_NE(engine->Find("Here"), nullptr);
    engine->LoadScene("../scenes/Fine");
    engine->RunFrame(0.02);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "bad scene name"));
    EXPECT_EQ(engine->Instantiate("../secret", Vec3(0), Quat(1, 0, 0, 0)), nullptr);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "bad template name"));
    EXPECT_EQ(engine->LoadText("../secret"), "");
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "bad text resource name"));
    // Neither the broken scene nor the three bad names have disturbed the scene loaded first.
    EXPECT_NE(engine->Find("Here"), nullptr);

    // A scene file changed on disk (even to the same size) or broken since it was last loaded
    // is read anew, not taken from what the earlier load parsed.
    const std::string fine = std::string(scratch) + "/scenes/Fine.json";
    // Moves the file time one second past the old one, since two quick writes could otherwise
    // carry the same time. The time has to be set after the stream has closed, or the write would
    // stamp the file again.
    auto rewrite = [&](const char* text) {
        const auto before = std::filesystem::last_write_time(fine);
        std::ofstream(fine) << text;
        std::filesystem::last_write_time(fine, before + std::chrono::seconds(1));
    };
    // "Hare" is as long as "Here", so the file size doesn't change and can't be what gives the new
    // content away.
    rewrite(R"({"objects": [{"name": "Hare"}]})");
    engine->LoadSceneNow("Fine");
    EXPECT_EQ(engine->Find("Here"), nullptr);
    EXPECT_NE(engine->Find("Hare"), nullptr);
    // The closing bracket and brace are missing, so the file no longer parses although its last
    // good version was loaded a moment ago.
    rewrite(R"({"objects": [{"name": "Hare"})");
    EXPECT_THROW(engine->LoadSceneNow("Fine"), DataError);
    // The failed load leaves the scene of the previous one in place.
    EXPECT_NE(engine->Find("Hare"), nullptr);
    engine.reset();
    std::filesystem::remove_all(scratch);
}

// Spaces are allowed inside a part but not at either end of it, so "a b/c d" passes and "a / b"
// doesn't. Dots are refused, which rules out both "../Game" and a name with its extension.
TEST(ContentNames, LettersDigitsDashUnderscoreInParts) {
    for (const char* good : {"Game", "level_24", "world/House-2", "a/b/c", "Waypoint Arrow", "a b/c d"})
        EXPECT_TRUE(IsContentName(good)) << good;
    for (const char* bad : {"", "../Game", "/etc/passwd", "a//b", "a/", "a/./b", " a", "a ", "a / b", "a\\b",
                            "Game.json", "~x", "a\tb"})
        EXPECT_FALSE(IsContentName(bad)) << bad;
    // The letter itself is allowed, so it is the length of 129 that gets this name refused.
    EXPECT_FALSE(IsContentName(std::string(129, 'a')));
}

// Hostile content that multiplies through templates is refused, with a clear error, long before
// memory runs out: templates that each instance the next one twice (2^31 objects; at a lowered
// cap and at the shipped one, some ten times the world), a template of many components
// instanced many times, and a template carrying a lot of text instanced many times.
TEST_F(DataTest, TemplateFanOutStopsAtItsBudgets) {
    struct Case {
        const char* name;
        int cap;  // Engine::Config's, 0 for the shipped one
        std::string reason;
        // Writes the templates and the scene into the given folder, and runs before the engine for
        // the case is created.
        std::function<void(const std::string& dir)> make;
    };
    // Writes a chain of templates in which each one but the last instances the next twice, so a
    // few small files stand for 2^levels - 1 objects: 3 levels give 1 + 2 + 4 = 7, and 18 give
    // 262143, of which 131072 are leaves. Both depths used below stay under the nesting limit, so
    // it is the object count that stops the load.
    auto fanOut = [](int levels) {
        // Captures by value, because the returned function runs after the call that made it has
        // ended.
        return [levels](const std::string& dir) {
            for (int i = 0; i < levels; ++i) {
                std::string next = "fan" + std::to_string(i + 1);
                std::ofstream(dir + "/templates/fan" + std::to_string(i) + ".json")
                    << (i == levels - 1 ? std::string(R"({"name": "leaf"})")
                                        : R"({"name": "n", "children": [{"template": ")" + next +
                                              R"("}, {"template": ")" + next + R"("}]})");
            }
            std::ofstream(dir + "/scenes/Fan.json") << R"({"objects": [{"template": "fan0"}]})";
        };
    };
    // One template used many times side by side: there is no nesting, and the number of objects
    // stays small, so the budgets for components and for template text are reached first.
    auto instancedMany = [](const std::string& inner, int times) {
        return [inner, times](const std::string& dir) {
            std::ofstream(dir + "/templates/fan0.json") << inner;
            json children = json::array();
            for (int i = 0; i < times; ++i) children.push_back({{"template", "fan0"}});
            std::ofstream(dir + "/scenes/Fan.json")
                << json{{"objects", {{{"name", "root"}, {"children", children}}}}};
        };
    };
    json components = json::array();
    // 1000 components in 200 instances make 200000 components on only 201 objects, counting the
    // root.
    for (int i = 0; i < 1000; ++i) components.push_back({{"type", "DataProbe"}});
    // In the last case the 1 MiB template is one file used 70 times, so the text budget must count
    // each use and not each file.
    const Case cases[] = {
        {"2^31 objects, lowered cap", 5000, "more than 5000 objects", fanOut(31)},
        {"2^17 objects", 0, "more than " + std::to_string(kMaxObjectsPerLoad) + " objects", fanOut(18)},
        {"a thousand components, 200 times", 0,
         "more than " + std::to_string(kMaxObjectsPerLoad) + " components",
         instancedMany(json{{"name", "many"}, {"components", components}}.dump(), 200)},
        {"1 MiB of template, 70 times", 0, "MiB of templates in one load",
         instancedMany(json{{"name", "big"}, {"comment", std::string(size_t(1) << 20, 'x')}}.dump(), 70)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char scratch[] = "/tmp/skylift-data-XXXXXX";
        ASSERT_NE(mkdtemp(scratch), nullptr);
        std::string dir = scratch;
        std::filesystem::create_directory(dir + "/templates");
        std::filesystem::create_directory(dir + "/scenes");
        c.make(dir);
        engine.reset();
        engine = std::make_unique<Engine>(Engine::Config{dir, 0.02f, 1.0f / 3.0f, 0, c.cap});
        // A cap of 0 must come out as the built-in limit, not as room for no objects.
        EXPECT_EQ(engine->MaxObjectsPerLoad(), c.cap ? c.cap : kMaxObjectsPerLoad);
        try {
            engine->LoadSceneNow("Fan");
            ADD_FAILURE() << "loaded";
        } catch (const DataError& e) {
            EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << e.what();
            // The error must name a file inside this case's own folder.
            EXPECT_NE(e.File().find(dir), std::string::npos) << e.what();
        }
        // The engine is new and has loaded nothing before, so a single root here would be left
        // over from the refused load.
        EXPECT_TRUE(engine->ActiveScene().Roots().empty());
        engine.reset();
        std::filesystem::remove_all(dir);
    }
}

}  // namespace

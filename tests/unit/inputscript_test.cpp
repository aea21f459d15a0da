/*
 * Tests timed input scripts in both directions: text to input events, and live input back to text.
 * Parsing and loading are checked first, one line at a time and by exact error text. The replay
 * and recording tests then run a real engine in which a watcher component notes the input state of
 * each frame as a short string. Script and recorder both depend on their BeforeFrame call coming
 * ahead of the engine's RunFrame for the same frame. The round trip records one run to a temporary
 * file, replays it in a second engine and expects the same strings.
 */
#include "loop/InputScript.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "core/Log.h"
#include "loop/Engine.h"

using namespace sky;

namespace {

using Action = InputScript::Action;

// One script line and the event it must become. Fields that an action has no use for are expected
// at neutral values: Key::Unknown for pointer and widget lines, an empty widget name for keys and
// pointers, pointer id 0 where none is written.
struct GoodLine {
    const char* text;
    uint64_t frame;
    Action action;
    Key key;
    int pointerId;
    Vec2 position;
    const char* widget;
};

TEST(InputScriptParse, GoodLines) {
    // Spaces and tabs both separate words, and key names ignore case: "  12\tkey_up   escape  "
    // gives frame 12 and Key::Escape. A closing carriage return is dropped, so files with Windows
    // line ends parse. A widget name keeps its inner spaces but loses those before the # of a
    // comment.
    const GoodLine cases[] = {
        {"0 key_down W", 0, Action::KeyDown, Key::W, 0, {0, 0}, ""},
        {"  12\tkey_up   escape  ", 12, Action::KeyUp, Key::Escape, 0, {0, 0}, ""},
        {"3 key_down F11 # full screen", 3, Action::KeyDown, Key::F11, 0, {0, 0}, ""},
        {"4 pointer_down 960 540", 4, Action::PointerDown, Key::Unknown, 0, {960, 540}, ""},
        {"5 pointer_move 0.5 1080 2", 5, Action::PointerMove, Key::Unknown, 2, {0.5f, 1080}, ""},
        {"6 pointer_up 1920 0 31\r", 6, Action::PointerUp, Key::Unknown, 31, {1920, 0}, ""},
        {"7 press PlayButton", 7, Action::Press, Key::Unknown, 0, {0, 0}, "PlayButton"},
        {"8 release Canvas/Play Button  # spaces belong to the name",
         8,
         Action::Release,
         Key::Unknown,
         0,
         {0, 0},
         "Canvas/Play Button"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        InputScript script;
        std::string error;
        ASSERT_TRUE(script.Parse(c.text, &error)) << error;
        ASSERT_EQ(script.Events().size(), 1u);
        const auto& e = script.Events()[0];
        EXPECT_EQ(e.frame, c.frame);
        EXPECT_EQ(e.action, c.action);
        EXPECT_EQ(e.key, c.key);
        EXPECT_EQ(e.pointer.pointerId, c.pointerId);
        EXPECT_EQ(e.pointer.position, c.position);
        EXPECT_EQ(e.widget, c.widget);
        // Lines count from 1, as they do in the error messages.
        EXPECT_EQ(e.line, 1);
    }
}

TEST(InputScriptParse, BadLinesNameTheLineAndReason) {
    // The text is a std::string because the last case is built at run time: its 8 leading
    // characters plus kMaxLineLength letters exceed the limit by 8.
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"W key_down", "line 1: expected a frame number"},
        {"-1 key_down W", "line 1: expected a frame number"},
        {"99999999999 key_down W", "line 1: frame 99999999999 is too large"},
        {"1", "line 1: missing action"},
        {"1 jump", "line 1: unknown action \"jump\""},
        {"1 key_down", "line 1: key_down needs a key name"},
        {"1 key_down Banana", "line 1: unknown key \"Banana\""},
        {"1 key_down W S", "line 1: unexpected \"S\""},
        {"1 pointer_down 10", "line 1: pointer_down needs X and Y"},
        {"1 pointer_down 10 nan", "line 1: pointer_down needs X and Y"},
        {"1 pointer_down 10 20x", "line 1: pointer_down needs X and Y"},
        {"1 pointer_up 2000 20", "line 1: position 2000 20 is outside"},
        {"1 pointer_move 10 -1", "line 1: position 10 -1 is outside"},
        {"1 pointer_down 10 20 32", "line 1: pointer id must be"},
        {"1 pointer_down 10 20 1 2", "line 1: unexpected \"2\""},
        {"1 press", "line 1: press needs a widget name"},
        {"1 release   # nothing", "line 1: release needs a widget name"},
        {"# header\n\n5 key_down W\n4 key_up W", "line 4: frame 4 comes after frame 5 (line 3)"},
        {"1 key_down W\n2 key_up W\x01", "line 2: control character"},
        {"1 press " + std::string(InputScript::kMaxLineLength, 'x'), "line 1: line is longer than 1024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        InputScript script;
        // A good script goes in first, so that the count below can show that it survived. It also
        // shows that the error pointer may be null.
        ASSERT_TRUE(script.Parse("0 key_down A", nullptr));
        std::string error;
        EXPECT_FALSE(script.Parse(c.text, &error));
        // rfind from position 0 finds the text only at the very start, so this is a prefix test: a
        // message may go on with details that the table leaves out.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(script.Events().size(), 1u) << "a failed parse keeps the previous script";
    }
}

TEST(InputScriptLoad, FileErrorsNameTheFile) {
    std::string error;
    InputScript script;
    EXPECT_FALSE(script.Load("/nonexistent/dir/script.txt", &error));
    EXPECT_EQ(error, "/nonexistent/dir/script.txt: cannot open the file");

    const std::string big = testing::TempDir() + "inputscript_big.txt";
    {
        std::ofstream out(big, std::ios::binary);
        std::string line = "# filler line\n";
        // The loop stops only once more than kMaxFileBytes are written. The content is nothing but
        // comments, so size is the one thing that can make the load fail. The enclosing block
        // closes the stream, which flushes the file before Load reads it.
        for (size_t written = 0; written <= InputScript::kMaxFileBytes; written += line.size()) out << line;
    }
    EXPECT_FALSE(script.Load(big, &error));
    EXPECT_EQ(error, big + ": file is larger than 4 MiB");
    std::remove(big.c_str());

    const std::string bad = testing::TempDir() + "inputscript_bad.txt";
    std::ofstream(bad) << "0 key_down W\n# fine\n10 key_up Nope\n";
    EXPECT_FALSE(script.Load(bad, &error));
    EXPECT_EQ(error, bad + ": line 3: unknown key \"Nope\"");
    std::remove(bad.c_str());
}

// Notes what the input looks like in every frame it sees.
struct KeyWatcher : Component {
    // Not owned; must be set before the first frame and outlive the frames that run.
    std::vector<std::string>* record = nullptr;
    void OnFrame() override {
        const Input& in = GetInput();
        std::string s;
        // Three fixed places for pressed, held and released, then @ and the x of pointer 1 while
        // it is down. "PH-@100" is a key that went down in this frame with the pointer at 100. The
        // x is cut to a whole number, so 300.5 shows as 300.
        s += in.KeyPressed(Key::W) ? "P" : "-";
        s += in.KeyHeld(Key::W) ? "H" : "-";
        s += in.KeyReleased(Key::W) ? "R" : "-";
        Vec2 p;
        if (in.PointerDown(1, &p)) {
            s += '@';
            s += std::to_string(int(p.x));
        }
        record->push_back(s);
    }
};

TEST(InputScriptReplay, EventsLandInTheirFrames) {
    SetLogToStderr(false);
    Engine engine(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
    std::vector<std::string> record;
    engine.CreateObject("watcher")->AddComponent<KeyWatcher>()->record = &record;

    InputScript script;
    std::string error;
    ASSERT_TRUE(
        script.Parse("1 key_down W\n"
                     "1 pointer_down 100 100 1\n"
                     "3 pointer_move 300 100 1\n"
                     "4 key_up W\n"
                     "5 pointer_up 300 100 1\n"
                     "6 press Start\n"
                     "7 release Start\n",
                     &error))
        << error;
    std::vector<std::string> widgetCalls;
    LogCapture log;
    for (int frame = 0; frame < 8; ++frame) {
        // The hook is set only now, so the press of frame 6 finds none and logs a warning, while
        // the release of frame 7 reaches it.
        if (frame == 7)
            script.SetWidgetHook([&](const std::string& name, bool down) {
                widgetCalls.push_back(std::to_string(engine.FrameCount()) + (down ? " down " : " up ") +
                                      name);
                return true;
            });
        // Must precede RunFrame: it queues the events of the coming frame, which is how an event
        // marked 1 shows in the second string.
        script.BeforeFrame(engine.GetInput());
        engine.RunFrame(1.0 / 60);
    }
    EXPECT_EQ(record, (std::vector<std::string>{"---", "PH-@100", "-H-@100", "-H-@300", "--R@300", "---",
                                                "---", "---"}));
    // An event that could not be delivered doesn't hold the script up.
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "input script line 6: widget presses aren't available"));
    // The hook runs before its frame, when seven frames have run.
    EXPECT_EQ(widgetCalls, (std::vector<std::string>{"7 up Start"}));
}

// Queues input from inside frames, as a window's events and the autopilot's hands do: each
// lands in the frame after.
struct Queuer : Component {
    int frame = 0;
    void OnFrame() override {
        Input& in = GetInput();
        // The switch sees the count before it is raised, so case 0 is the first frame and its
        // input is recorded under frame 1.
        switch (frame++) {
            case 0:
                in.QueueKey(Key::W, true);
                in.QueuePointer({1, PointerPhase::Down, {100.25f, 50}});
                break;
            case 2:
                in.QueuePointer({1, PointerPhase::Move, {300.5f, 1080}});
                break;
            case 3:
                // Let go and pressed again within one frame.
                in.QueueKey(Key::W, false);
                in.QueueKey(Key::W, true);
                break;
            case 5:
                in.QueueKey(Key::W, false);
                in.QueuePointer({1, PointerPhase::Up, {300.5f, 1080}});
                break;
        }
    }
};

TEST(InputRecorder, ItsScriptReplaysTheSameInput) {
    SetLogToStderr(false);
    // The process id keeps test runs in parallel from sharing a file.
    const std::string path = testing::TempDir() + "inputrecorder_" + std::to_string(::getpid()) + ".txt";
    constexpr int kFrames = 8;
    std::vector<std::string> recorded, replayed;
    {
        Engine engine(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
        engine.CreateObject("watcher")->AddComponent<KeyWatcher>()->record = &recorded;
        engine.CreateObject("queuer")->AddComponent<Queuer>();
        // Declared after the engine whose input it records, so it is destroyed first.
        InputRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.Start(path, engine.GetInput(), "made by a test\nreplay it", &error)) << error;
        for (int frame = 0; frame < kFrames; ++frame) {
            recorder.BeforeFrame();
            // Called between BeforeFrame and RunFrame, so the press is written under frame 6,
            // ahead of the input that the Queuer queued during frame 5.
            if (frame == 6) recorder.Widget("Play Button", true);
            engine.RunFrame(1.0 / 60);
        }
        ASSERT_TRUE(recorder.Finish(kFrames, &error)) << error;
    }
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The exact text matters: each header line gets its own #, fractions are kept, and the up and
    // down of W within frame 4 stay in order.
    EXPECT_EQ(text,
              "# made by a test\n"
              "# replay it\n"
              "1 key_down W\n"
              "1 pointer_down 100.25 50 1\n"
              "3 pointer_move 300.5 1080 1\n"
              "4 key_up W\n"
              "4 key_down W\n"
              // A widget is pressed before its frame starts, the queued events at the start.
              "6 press Play Button\n"
              "6 key_up W\n"
              "6 pointer_up 300.5 1080 1\n"
              "# 8 frames\n");

    // A new engine without a Queuer, so the script is the only source of input.
    Engine engine(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
    engine.CreateObject("watcher")->AddComponent<KeyWatcher>()->record = &replayed;
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Load(path, &error)) << error;
    std::vector<std::string> widgets;
    script.SetWidgetHook([&](const std::string& name, bool down) {
        // While the hook runs, NextFrame is still the frame about to start, so it matches the
        // number in the file.
        widgets.push_back(std::to_string(script.NextFrame()) + (down ? " press " : " release ") + name);
        return true;
    });
    for (int frame = 0; frame < kFrames; ++frame) {
        script.BeforeFrame(engine.GetInput());
        engine.RunFrame(1.0 / 60);
    }
    EXPECT_EQ(replayed, recorded);
    EXPECT_EQ(widgets, (std::vector<std::string>{"6 press Play Button"}));
    std::remove(path.c_str());
}

TEST(InputRecorder, AFileThatCannotBeMadeIsNamed) {
    SetLogToStderr(false);
    Engine engine(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
    InputRecorder recorder;
    std::string error;
    EXPECT_FALSE(recorder.Start("/nonexistent/dir/keys.txt", engine.GetInput(), "", &error));
    EXPECT_EQ(error, "/nonexistent/dir/keys.txt: cannot create the file: No such file or directory");
    EXPECT_FALSE(recorder.Recording());
    // Finishing without a recording counts as success, so a caller needn't check whether Start
    // worked.
    EXPECT_TRUE(recorder.Finish(0, &error)) << "nothing to finish";
}

}  // namespace

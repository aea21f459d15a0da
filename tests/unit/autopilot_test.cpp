// The autopilot in the real loop, frame by frame: shipped levels of every mission type won
// through the HUD's controls with three stars, and the run that reports them (its lines, CONTINUE to the
// next level, timeouts, losses, the exit code), on small fixture levels placed in the shipped world.

#include "autopilot/Autopilot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "autopilot/AttractMode.h"
#include "autopilot/AutopilotRun.h"
#include "core/Log.h"
#include "core/Random.h"
#include "flow/GameManager.h"
#include "flow/LevelHandler.h"
#include "hud/GamePlayUiManager.h"
#include "loop/Engine.h"
#include "menu/MainMenuUiManager.h"
#include "physics/PhysicsWorld.h"
#include "store/SettingsStore.h"
#include "ui/Canvas.h"
#include "ui/UiSystem.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60;

class AutopilotTest : public ::testing::Test {
protected:
    void SetUp() override {
        sky::SetLogToStderr(false);
        char pattern[] = "/tmp/skylift_autopilot_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_TRUE(store().Open(dir + "/data"));
        sky::Random::Global().Seed(7);
        out = std::tmpfile();
        ASSERT_NE(out, nullptr);
    }
    void TearDown() override {
        engine.reset();
        store().Close();
        if (out) std::fclose(out);
        fs::remove_all(dir);
    }

    static sky::SettingsStore& store() { return sky::SettingsStore::Get(); }

    /// An engine as the headless game sets one up, on this content.
    void MakeEngine(const std::string& assets) {
        engine = std::make_unique<sky::Engine>(sky::Engine::Config{assets, 0.02f, 1.0f / 3.0f});
        engine->SetSceneList({"MainMenu", "Game"});
        sky::AddPhysics(*engine);
        sky::AddUi(*engine);
        sky::AddAudio(*engine, true);
    }
    /// The game scene of this content, with an autopilot run on it (as --autopilot and
    /// --campaign start one).
    void Start(const std::string& assets, bool campaign) {
        MakeEngine(assets);
        engine->LoadSceneNow("Game");
        run = skylift::StartAutopilotRun(*engine, campaign, false);
        run->out = out;
    }
    /// Frames until the run ends (or this much game time has gone by).
    void Play(double seconds) {
        for (int i = 0; i < int(seconds / kFrame) && !(run && run->Finished()); ++i) engine->RunFrame(kFrame);
    }
    int Count(const std::string& name) const {
        int n = 0;
        auto count = [&](sky::Object& o) { n += o.Name() == name; };
        engine->ActiveScene().ForEachObject(count, true);
        for (const auto& root : engine->KeptRoots()) root->ForEachInTree(count, true);
        return n;
    }
    std::vector<std::string> Lines() const {
        std::fflush(out);
        std::rewind(out);
        std::vector<std::string> lines;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, out)) {
            std::string line = buffer;
            if (!line.empty() && line.back() == '\n') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    /// A content folder: the shipped one whose game scene lists only these fixture levels, in
    /// order, each linked under its level's name ("level_1" -> tests/scenes/levels/autopilot_wall.json).
    std::string FixtureContent(const std::vector<std::string>& fixtures) {
        const std::string root = dir + "/assets";
        fs::create_directories(root + "/levels");
        fs::create_directories(root + "/scenes");
        for (const auto& entry : fs::directory_iterator(SKY_ASSET_DIR))
            if (entry.path().filename() != "levels" && entry.path().filename() != "scenes")
                fs::create_directory_symlink(entry.path(), root + "/" + entry.path().filename().string());
        for (const auto& entry : fs::directory_iterator(std::string(SKY_ASSET_DIR) + "/scenes"))
            if (entry.path().filename() != "Game.json")
                fs::create_symlink(entry.path(), root + "/scenes/" + entry.path().filename().string());
        std::vector<std::string> names;
        for (const std::string& fixture : fixtures) {
            names.push_back("level_" + std::to_string(names.size()));
            fs::create_symlink(std::string(SKY_TEST_SCENES) + "/levels/" + fixture + ".json",
                               root + "/levels/" + names.back() + ".json");
        }
        std::ifstream in(std::string(SKY_ASSET_DIR) + "/scenes/Game.json");
        nlohmann::json game = nlohmann::json::parse(in);
        bool listed = false;
        std::function<void(nlohmann::json&)> list = [&](nlohmann::json& node) {
            if (node.is_object() && node.value("type", "") == "LevelManager") {
                node["_levelPrefabs"] = names;
                listed = true;
            }
            if (node.is_structured())
                for (auto& child : node) list(child);
        };
        list(game);
        EXPECT_TRUE(listed) << "the game scene has a LevelManager";
        std::ofstream(root + "/scenes/Game.json") << game.dump();
        return root;
    }

    std::string dir;
    std::FILE* out = nullptr;
    std::unique_ptr<sky::Engine> engine;
    skylift::AutopilotRun* run = nullptr;
};

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

struct ShippedLevel {
    int number;
    const char* what;
};

void PrintTo(const ShippedLevel& l, std::ostream* os) {
    *os << "level " << l.number << " (" << l.what << ")";
}

class AutopilotWins : public AutopilotTest, public ::testing::WithParamInterface<ShippedLevel> {};

// A first run reaches level 0 through the tutorial; later levels are resumed the way CONTINUE
// opens them, objective dialog first.
TEST_P(AutopilotWins, ShippedLevelWithThreeStars) {
    const int n = GetParam().number;
    if (n > 0) {
        store().SetInt("TutorialOver", 1);
        store().SetInt("lastPlayedLevel", n);
    }
    Start(SKY_ASSET_DIR, false);
    Play(n == 0 ? 400 : 600);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(StartsWith(lines[0], "level " + std::to_string(n) + ": won, 3 stars, ")) << lines[0];
    // The share of frames with the objective in view ends the line.
    const size_t share = lines[0].rfind(", in view ");
    ASSERT_NE(share, std::string::npos) << lines[0];
    EXPECT_GE(std::stoi(lines[0].substr(share + 10)), 85) << lines[0];
    EXPECT_EQ(store().GetInt(skylift::LevelHandler::StarKey(n)), 3);
    EXPECT_EQ(run->Conclude(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, AutopilotWins,
    ::testing::Values(ShippedLevel{0, "rings over the airfield, after the tutorial"},
                      ShippedLevel{1, "rings through the city"}, ShippedLevel{2, "a rescue from a rooftop"},
                      ShippedLevel{3, "a house fire"}, ShippedLevel{4, "containers to drop points"},
                      ShippedLevel{5, "a chase on the ring road"},
                      ShippedLevel{6, "a landing on a sailing ship"}, ShippedLevel{7, "oxygen from two pads"},
                      ShippedLevel{8, "a police chase"}, ShippedLevel{9, "a tank"},
                      ShippedLevel{22, "red containers to pads, blue ones to trucks"},
                      ShippedLevel{24, "an enemy helicopter"}),
    [](const auto& info) { return "Level" + std::to_string(info.param.number); });

// CONTINUE goes from level to level; the wall in level 1 is climbed over; the pad of level 2
// sits inside a bunker, so that level runs out of time and the run fails, yet goes on to
// level 3, whose pad is the deck of a moving barge, and ends after it, the last in the list.
TEST_F(AutopilotTest, CampaignPlaysEveryLevelThroughContinue) {
    const std::string assets =
        FixtureContent({"autopilot_rings", "autopilot_wall", "autopilot_bunker", "autopilot_ship"});
    // Past the tutorial: its trigger opens level 0 at once.
    store().SetInt("TutorialOver", 1);
    Start(assets, true);
    run->levelTimeout = 40;
    Play(400);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(StartsWith(lines[0], "level 0: won, 3 stars, ")) << lines[0];
    EXPECT_TRUE(StartsWith(lines[1], "level 1: won, 3 stars, ")) << lines[1];
    EXPECT_EQ(lines[2], "level 2: timed out");
    EXPECT_TRUE(StartsWith(lines[3], "level 3: won, 3 stars, ")) << lines[3];
    EXPECT_TRUE(StartsWith(lines[4], "campaign: 3 of 4 levels won with 3 stars, ")) << lines[4];
    EXPECT_TRUE(run->Finished());
    EXPECT_EQ(run->Conclude(), 1);
}

TEST_F(AutopilotTest, LevelWonWithoutItsStarFailsTheRun) {
    const std::string assets = FixtureContent({"autopilot_rings"});
    store().SetInt("TutorialOver", 1);
    Start(assets, false);
    for (int i = 0; i < 3600 && !skylift::GameManager::CurrentLevel(); ++i) engine->RunFrame(kFrame);
    // The star goes as the level begins.
    auto* level = skylift::GameManager::CurrentLevel();
    ASSERT_NE(level, nullptr);
    sky::Transform* star = level->GetTransform().Find("Star");
    ASSERT_NE(star, nullptr);
    sky::Destroy(&star->GetObject());
    Play(200);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(StartsWith(lines[0], "level 0: won, 2 stars, ")) << lines[0];
    EXPECT_EQ(run->Conclude(), 1);
}

// Water that destroys the helicopter lies across the way, as deep as the height it would fly at.
TEST_F(AutopilotTest, HazardWaterIsFlownOver) {
    const std::string assets = FixtureContent({"autopilot_pond"});
    store().SetInt("TutorialOver", 1);
    Start(assets, false);
    Play(200);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(StartsWith(lines[0], "level 0: won, 2 stars, ")) << lines[0];
}

TEST_F(AutopilotTest, LostLevelIsReported) {
    store().SetInt("TutorialOver", 1);
    store().SetInt("lastPlayedLevel", 1);
    Start(SKY_ASSET_DIR, false);
    Play(4);
    // A mission ends the level in failure.
    ASSERT_NE(skylift::GamePlayUiManager::instance, nullptr);
    skylift::GamePlayUiManager::instance->GameOver();
    Play(5);
    EXPECT_EQ(Lines(), std::vector<std::string>{"level 1: lost: the level was lost"});
    EXPECT_EQ(run->Conclude(), 1);
}

TEST_F(AutopilotTest, RunCutShortReportsTheLevelInPlay) {
    store().SetInt("TutorialOver", 1);
    store().SetInt("lastPlayedLevel", 1);
    Start(SKY_ASSET_DIR, false);
    Play(5);
    EXPECT_EQ(run->Conclude(), 1);
    EXPECT_EQ(Lines(), std::vector<std::string>{"level 1: timed out"});
}

// Left alone, the menu plays a level behind its panels; a key brings the menu back, and the
// settings, on disk and in memory, are as they were.
TEST_F(AutopilotTest, AttractModePlaysBehindTheMenuAndLeavesNoTrace) {
    store().SetInt("Coins", 12);
    store().SetInt(skylift::LevelHandler::StarKey(1), 2);
    store().Flush();
    const std::string file = dir + "/data/settings.json";
    auto read = [&] {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    MakeEngine(SKY_ASSET_DIR);
    engine->LoadSceneNow("MainMenu");
    Play(1);
    // What the menu itself writes as it opens is saved before the wait.
    store().Flush();
    const std::string saved = read();
    Play(29);
    EXPECT_EQ(engine->ActiveScene().Name(), "MainMenu") << "not idle long enough yet";
    Play(40);
    ASSERT_EQ(engine->ActiveScene().Name(), "Game");
    // The menu's panels are up over a level in play, whose HUD is out of sight; its music plays on.
    ASSERT_NE(skylift::GameManager::CurrentLevel(), nullptr);
    EXPECT_EQ(Count("MainCanvas"), 1);
    EXPECT_EQ(Count("Music"), 1);
    for (const auto& root : engine->KeptRoots())
        if (root->Name() == "Music") {
            EXPECT_TRUE(root->GetComponent<sky::AudioSource>()->IsPlaying());
        }
    const sky::Canvas* hud = skylift::GamePlayUiManager::instance->GetObject().GetComponent<sky::Canvas>();
    EXPECT_FALSE(hud->Enabled());
    const sky::Vec3 from = skylift::GameManager::instance->_player->GetTransform().Position();
    Play(10);
    EXPECT_GT(glm::length(skylift::GameManager::instance->_player->GetTransform().Position() - from), 50)
        << "the autopilot flies";

    engine->GetInput().QueueKey(sky::Key::Space, true);
    Play(0.1);
    engine->GetInput().QueueKey(sky::Key::Space, false);
    Play(0.1);
    EXPECT_EQ(engine->ActiveScene().Name(), "MainMenu");
    EXPECT_EQ(Count("MainCanvas"), 1);
    EXPECT_EQ(Count("AttractMode"), 1);
    EXPECT_EQ(Count("Music"), 1) << "one theme, not two";
    EXPECT_FALSE(store().ChangesHeld());
    EXPECT_EQ(store().GetInt("Coins"), 12);
    EXPECT_EQ(store().GetInt(skylift::LevelHandler::StarKey(1)), 2);
    EXPECT_FALSE(store().HasKey("TutorialOver"));
    store().Flush();
    EXPECT_EQ(read(), saved);
}

}  // namespace

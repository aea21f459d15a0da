// Every mission type won in the shipped game with the keyboard alone. The game's own autopilot
// flies the level through the keyboard and the game writes the keys it pressed as an input
// script (--autopilot --pilot-device keyboard --record-input); the real binary then replays
// that script from the same settings, with no autopilot, and must win the level with three
// stars. The script is written afresh for each run, so that it follows the flight model as it
// is tuned.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "store/SettingsStore.h"

namespace {

using e2e::ReadFile;
using e2e::RunProgram;

// The frame count a recorded script names in its last comment ("# N frames"); 0 without one.
long RecordedFrames(const std::string& script) {
    std::istringstream in(script);
    long frames = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string hash, unit;
        long n = 0;
        if (words >> hash >> n >> unit && hash == "#" && unit == "frames") frames = n;
    }
    return frames;
}

struct Level {
    int number;
    const char* win;  ///< the log line of the win
};

void PrintTo(const Level& l, std::ostream* os) { *os << "level " << l.number; }

std::string LevelName(const testing::TestParamInfo<Level>& info) {
    return "Level" + std::to_string(info.param.number);
}

// Where the run starts: a player past the tutorial resumes the level (the game starts inside
// it), or a first run flies from the start point to the level's marker, the levels before it
// already won so that the autopilot makes for this one.
enum class Start { InTheLevel, AtTheStartPoint };

void Prepare(const std::string& dir, int level, Start start) {
    auto& store = sky::SettingsStore::Get();
    ASSERT_TRUE(store.Open(dir));
    if (start == Start::InTheLevel) {
        store.SetInt("TutorialOver", 1);
        store.SetInt("lastPlayedLevel", level);
    } else {
        for (int n = 0; n < level; ++n) store.SetInt("LevelsStar" + std::to_string(n), 3);
    }
    store.Close();
}

void WinWithTheKeyboard(const Level& level, Start start) {
    const std::string dir =
        testing::TempDir() + "skylift_level_" + std::to_string(getpid()) + "_" + std::to_string(level.number);
    std::filesystem::remove_all(dir);
    Prepare(dir + "/pilot", level.number, start);
    Prepare(dir + "/replay", level.number, start);
    if (testing::Test::HasFatalFailure()) return;

    const std::string script = dir + "/keys.txt";
    const std::string number = std::to_string(level.number);
    const e2e::Result flown =
        RunProgram({SKYLIFT_BINARY, "--headless", "--seed", "1", "--data-dir", dir + "/pilot", "--autopilot",
                    "--pilot-device", "keyboard", "--record-input", script});
    ASSERT_EQ(flown.exitCode, 0) << "the autopilot could not win the level:\n" << flown.output;
    ASSERT_NE(flown.output.find("level " + number + ": won, 3 stars"), std::string::npos) << flown.output;
    const std::string keys = ReadFile(script);
    EXPECT_EQ(keys.find(" press "), std::string::npos) << "the keyboard alone, no taps";

    const std::string log = dir + "/run.log";
    const long frames = RecordedFrames(keys) + 30;
    const e2e::Result replayed =
        RunProgram({SKYLIFT_BINARY, "--headless", "--scene", "Game", "--seed", "1", "--data-dir",
                    dir + "/replay", "--input", script, "--frames", std::to_string(frames), "--log", log});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.output;

    const std::string text = ReadFile(log);
    EXPECT_NE(text.find(level.win), std::string::npos) << "not won";
    EXPECT_NE(text.find("here is Third star true"), std::string::npos);
    EXPECT_EQ(text.find("[error]"), std::string::npos) << text;
    EXPECT_EQ(text.find("input script line"), std::string::npos) << "every line of the script played";
    auto& store = sky::SettingsStore::Get();
    ASSERT_TRUE(store.Open(dir + "/replay"));
    EXPECT_EQ(store.GetInt("LevelsStar" + number), 3);
    EXPECT_EQ(store.GetInt("lastPlayedLevel"), 0) << "a won level is not resumed";
    store.Close();
    std::filesystem::remove_all(dir);
}

class KeyboardScript : public testing::TestWithParam<Level> {};

TEST_P(KeyboardScript, WinsInsideTheLevel) { WinWithTheKeyboard(GetParam(), Start::InTheLevel); }

// Chases, police chases, the tanks and the combat level, and ring, ship, rescue, fire, cargo and
// oxygen levels far from the airfield: resumed inside the level.
INSTANTIATE_TEST_SUITE_P(Chases, KeyboardScript,
                         testing::Values(Level{5, "Chase complete....Level Finished"},
                                         Level{14, "Chase complete....Level Finished"},
                                         Level{8, "Police Chase complete....Level Finished"},
                                         Level{17, "Police Chase complete....Level Finished"},
                                         Level{23, "Police Chase complete....Level Finished"}),
                         LevelName);
INSTANTIATE_TEST_SUITE_P(Targets, KeyboardScript,
                         testing::Values(Level{9, "Tank Destroyed and Level Complete"},
                                         Level{18, "Tank Destroyed and Level Complete"},
                                         Level{24, "Tank Destroyed and Level Complete"}),
                         LevelName);
INSTANTIATE_TEST_SUITE_P(Missions, KeyboardScript,
                         testing::Values(Level{6, "Levels star value3"},
                                         Level{10, "CheckPoint Achieved Finish"},
                                         Level{15, "Levels star value3"},
                                         Level{19, "CheckPoint Achieved Finish"},
                                         Level{11, "Succesfully rescue....Level Finished"},
                                         Level{12, "Succesfully Fire Extinguish....Level Finished"},
                                         Level{13, "Succesfully SaveContainers....Level Finished"},
                                         Level{16, "Succesfully OxygenCylinder....Level Finished"},
                                         Level{20, "Succesfully rescue....Level Finished"},
                                         Level{21, "Succesfully Fire Extinguish....Level Finished"},
                                         Level{22, "Succesfully SaveContainers....Level Finished"}),
                         LevelName);

// Rescue, fire, cargo and oxygen levels from a first run's start point: up from the helipad,
// into the level's marker, Go on the objective dialog, then the mission, all with keys.
class KeyboardScriptFromTheMarker : public testing::TestWithParam<Level> {};

TEST_P(KeyboardScriptFromTheMarker, WinsTheLevel) { WinWithTheKeyboard(GetParam(), Start::AtTheStartPoint); }

INSTANTIATE_TEST_SUITE_P(Missions, KeyboardScriptFromTheMarker,
                         testing::Values(Level{2, "Succesfully rescue....Level Finished"},
                                         Level{3, "Succesfully Fire Extinguish....Level Finished"},
                                         Level{4, "Succesfully SaveContainers....Level Finished"},
                                         Level{7, "Succesfully OxygenCylinder....Level Finished"}),
                         LevelName);

}  // namespace

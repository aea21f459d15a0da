// Chase and combat levels won in the shipped game with the keyboard: the pilot (pilot/
// level_pilot) flies each level and writes the keys it pressed as an input script; the real
// binary replays that script inside the level and must win it with three stars. The script is
// written afresh for each run, so that it follows the flight model as it is tuned.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "store/SettingsStore.h"

extern char** environ;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The frame after the script's last event.
long LastFrame(const std::string& script) {
    std::istringstream in(script);
    long last = 0;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') last = std::max(last, std::stol(line));
    return last + 1;
}

int RunProgram(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> ptrs;
    for (auto& a : argv) ptrs.push_back(a.data());
    ptrs.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, ptrs[0], &actions, nullptr, ptrs.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Level {
    int number;
    const char* win;  ///< the log line of the win
};

void PrintTo(const Level& l, std::ostream* os) { *os << "level " << l.number; }

// A player past the tutorial resumes the level (the game starts inside it); `pilot` run with
// the level's number, the script's path and `pilotArgs` writes the script that wins it.
void WinInsideTheLevel(const Level& level, const char* pilot, const std::vector<std::string>& pilotArgs) {
    const std::string dir =
        testing::TempDir() + "skylift_level_" + std::to_string(getpid()) + "_" + std::to_string(level.number);
    std::filesystem::remove_all(dir);
    auto& store = sky::SettingsStore::Get();
    ASSERT_TRUE(store.Open(dir));
    store.SetInt("TutorialOver", 1);
    store.SetInt("lastPlayedLevel", level.number);
    store.Close();

    const std::string script = dir + "/keys.txt";
    std::vector<std::string> args{std::to_string(level.number), script};
    args.insert(args.end(), pilotArgs.begin(), pilotArgs.end());
    ASSERT_EQ(RunProgram(pilot, args), 0) << "the pilot could not win the level";
    const std::string log = dir + "/run.log";
    const long frames = LastFrame(ReadFile(script)) + 30;
    ASSERT_EQ(
        RunProgram(SKYLIFT_BINARY, {"--headless", "--scene", "Game", "--seed", "1", "--data-dir", dir,
                                    "--input", script, "--frames", std::to_string(frames), "--log", log}),
        0);

    const std::string text = ReadFile(log);
    EXPECT_NE(text.find(level.win), std::string::npos) << "not won";
    EXPECT_NE(text.find("here is Third star true"), std::string::npos);
    EXPECT_EQ(text.find("[error]"), std::string::npos) << text;
    EXPECT_EQ(text.find("input script line"), std::string::npos) << "every press found its button";
    ASSERT_TRUE(store.Open(dir));
    EXPECT_EQ(store.GetInt("LevelsStar" + std::to_string(level.number)), 3);
    EXPECT_EQ(store.GetInt("lastPlayedLevel"), 0) << "a won level is not resumed";
    store.Close();
    std::filesystem::remove_all(dir);
}

class WonByKeyboard : public testing::TestWithParam<Level> {};

TEST_P(WonByKeyboard, WithThreeStars) { WinInsideTheLevel(GetParam(), LEVEL_PILOT, {"--seed", "1"}); }

INSTANTIATE_TEST_SUITE_P(Levels, WonByKeyboard,
                         testing::Values(Level{5, "Chase complete....Level Finished"},
                                         Level{8, "Police Chase complete....Level Finished"},
                                         Level{9, "Tank Destroyed and Level Complete"},
                                         Level{24, "Tank Destroyed and Level Complete"},
                                         Level{14, "Chase complete....Level Finished"},
                                         Level{17, "Police Chase complete....Level Finished"},
                                         Level{23, "Police Chase complete....Level Finished"}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.number); });

// Ring and ship levels far from the airfield, flown by the mission pilot from their start points.
class WonFromItsStartPoint : public testing::TestWithParam<Level> {};

TEST_P(WonFromItsStartPoint, WithThreeStars) { WinInsideTheLevel(GetParam(), MISSION_PILOT, {"--in-level"}); }

INSTANTIATE_TEST_SUITE_P(Levels, WonFromItsStartPoint,
                         testing::Values(Level{6, "Levels star value3"},
                                         Level{10, "CheckPoint Achieved Finish"},
                                         Level{15, "Levels star value3"},
                                         Level{19, "CheckPoint Achieved Finish"}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.number); });

// The tank on the base's patrol, higher and longer than level 9's.
INSTANTIATE_TEST_SUITE_P(Base, WonByKeyboard, testing::Values(Level{18, "Tank Destroyed and Level Complete"}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.number); });

// The later rescue, fire, cargo and oxygen levels, flown from their start points too.
INSTANTIATE_TEST_SUITE_P(Missions, WonFromItsStartPoint,
                         testing::Values(Level{11, "Succesfully rescue....Level Finished"},
                                         Level{12, "Succesfully Fire Extinguish....Level Finished"},
                                         Level{13, "Succesfully SaveContainers....Level Finished"},
                                         Level{16, "Succesfully OxygenCylinder....Level Finished"},
                                         Level{20, "Succesfully rescue....Level Finished"},
                                         Level{21, "Succesfully Fire Extinguish....Level Finished"},
                                         Level{22, "Succesfully SaveContainers....Level Finished"}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.number); });

// Rescue, fire, cargo and oxygen levels, flown by their pilot from a fresh start: through the
// level's marker and objective dialog, then the mission, all with keys and the HUD's buttons.
class WonFromTheMarker : public testing::TestWithParam<Level> {};

TEST_P(WonFromTheMarker, WithThreeStars) {
    const Level& level = GetParam();
    const std::string dir = testing::TempDir() + "skylift_mission_" + std::to_string(getpid()) + "_" +
                            std::to_string(level.number);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string script = dir + "/keys.txt";
    ASSERT_EQ(RunProgram(MISSION_PILOT, {std::to_string(level.number), script}), 0)
        << "the pilot could not win the level";
    const std::string log = dir + "/run.log";
    const long frames = LastFrame(ReadFile(script)) + 30;
    ASSERT_EQ(RunProgram(SKYLIFT_BINARY,
                         {"--headless", "--scene", "Game", "--seed", "1", "--data-dir", dir + "/data",
                          "--input", script, "--frames", std::to_string(frames), "--log", log}),
              0);

    const std::string text = ReadFile(log);
    EXPECT_NE(text.find(level.win), std::string::npos) << "not won";
    EXPECT_NE(text.find("here is Third star true"), std::string::npos);
    EXPECT_EQ(text.find("[error]"), std::string::npos) << text;
    EXPECT_EQ(text.find("input script line"), std::string::npos) << "every press found its button";
    auto& store = sky::SettingsStore::Get();
    ASSERT_TRUE(store.Open(dir + "/data"));
    EXPECT_EQ(store.GetInt("LevelsStar" + std::to_string(level.number)), 3);
    store.Close();
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Missions, WonFromTheMarker,
                         testing::Values(Level{2, "Succesfully rescue....Level Finished"},
                                         Level{3, "Succesfully Fire Extinguish....Level Finished"},
                                         Level{4, "Succesfully SaveContainers....Level Finished"},
                                         Level{7, "Succesfully OxygenCylinder....Level Finished"}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.number); });

}  // namespace

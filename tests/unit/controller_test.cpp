// Game controllers. Mappings: a virtual pad that SDL does not know becomes a game controller by
// the gamecontrollerdb.txt in the data folder, and SDL_GAMECONTROLLERCONFIG wins over that file.
// Rumble: a crash rumbles the pads that have motors, when a controller is the device in use.

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "heli_fixture.h"
#include "input/ControllerMappings.h"
#include "input/InputDevice.h"

namespace skylift::test {
namespace {

namespace fs = std::filesystem;

// A pad with two sticks' worth of axes and four buttons, of a kind SDL has no mapping for.
int AttachPad() { return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0); }

class ControllerMappingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        sky::SetLogToStderr(false);
        dir_ = fs::path(testing::TempDir()) / ("skylift_pads_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // SDL makes the virtual pad's id from its kind and name, the same in every session.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        int index = AttachPad();
        ASSERT_GE(index, 0) << SDL_GetError();
        char guid[64];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
        guid_ = guid;
        // Mapping files name pads without the name checksum SDL keeps in bytes 2 and 3 of an id.
        guid_.replace(4, 4, "0000");
        EXPECT_FALSE(SDL_IsGameController(index)) << "SDL knows this pad already";
        SDL_JoystickDetachVirtual(index);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    void TearDown() override {
        SDL_ResetHint(SDL_HINT_GAMECONTROLLERCONFIG_FILE);
        unsetenv("SDL_GAMECONTROLLERCONFIG");
        unsetenv("SDL_GAMECONTROLLERCONFIG_FILE");
        fs::remove_all(dir_);
    }

    std::string Mapping(const std::string& name) const {
        return guid_ + "," + name + ",a:b0,b:b1,x:b2,y:b3,leftx:a0,lefty:a1,platform:Linux,";
    }
    // Starts SDL's controller support as the window does, plugs the pad in and names it.
    std::string PadName() {
        EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        int index = AttachPad();
        const char* name = SDL_IsGameController(index) ? SDL_GameControllerNameForIndex(index) : nullptr;
        std::string result = name ? name : "(not a game controller)";
        SDL_JoystickDetachVirtual(index);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        return result;
    }

    fs::path dir_;
    std::string guid_;
};

TEST_F(ControllerMappingsTest, FileBesideTheSettingsMapsAPad) {
    EXPECT_EQ(sky::UseControllerMappings(dir_.string()), "");
    EXPECT_EQ(PadName(), "(not a game controller)");

    std::ofstream(dir_ / sky::kControllerMappingsName) << "# a comment line\n"
                                                       << Mapping("Hangar Pad") << "\n";
    sky::LogCapture log;
    const std::string used = sky::UseControllerMappings(dir_.string());
    EXPECT_EQ(used, (dir_ / sky::kControllerMappingsName).string());
    EXPECT_TRUE(log.Has("controller mappings from " + used));
    EXPECT_EQ(PadName(), "Hangar Pad");
}

TEST_F(ControllerMappingsTest, EnvironmentWinsOverTheFile) {
    std::ofstream(dir_ / sky::kControllerMappingsName) << Mapping("Hangar Pad") << "\n";
    sky::UseControllerMappings(dir_.string());
    setenv("SDL_GAMECONTROLLERCONFIG", Mapping("Pilot's Own Pad").c_str(), 1);
    EXPECT_EQ(PadName(), "Pilot's Own Pad");
}

TEST_F(ControllerMappingsTest, FileNamedByTheUserIsKept) {
    const fs::path own = dir_ / "own.txt";
    std::ofstream(own) << Mapping("Named Pad") << "\n";
    std::ofstream(dir_ / sky::kControllerMappingsName) << Mapping("Hangar Pad") << "\n";
    setenv("SDL_GAMECONTROLLERCONFIG_FILE", own.c_str(), 1);
    EXPECT_EQ(sky::UseControllerMappings(dir_.string()), own.string());
    EXPECT_EQ(PadName(), "Named Pad");
}

// A file past the limits (bytes or lines) is cut after its last whole line within them, and
// SDL reads only that part; the log says so. Here a sparse file of 2 GB that starts with the
// pad's mapping, and one whose pad comes after thousands of other mappings.
TEST_F(ControllerMappingsTest, ALongFileIsCutAndTheLogSaysSo) {
    const fs::path file = dir_ / sky::kControllerMappingsName;
    {
        std::ofstream(file) << Mapping("Hangar Pad") << "\n";
        fs::resize_file(file, uintmax_t(2) << 30);
    }
    sky::LogCapture log;
    std::string used = sky::UseControllerMappings(dir_.string());
    ASSERT_NE(used, "");
    EXPECT_NE(used, file.string()) << "SDL reads a cut copy";
    EXPECT_LE(fs::file_size(used), sky::kMaxControllerMappingsBytes);
    EXPECT_TRUE(log.HasContaining(sky::LogLevel::Warning, "only its first 1 lines are read"));
    EXPECT_EQ(PadName(), "Hangar Pad");

    {
        std::ofstream out(file, std::ios::trunc);
        for (size_t i = 0; i < sky::kMaxControllerMappingsLines + 100; ++i)
            out << "03000000" << std::hex << (0x10000000 + i) << "0000000000000000,Pad " << std::dec << i
                << ",a:b0,b:b1,platform:Linux,\n";
        out << Mapping("Hangar Pad") << "\n";
    }
    log.Clear();
    used = sky::UseControllerMappings(dir_.string());
    EXPECT_TRUE(
        log.HasContaining(sky::LogLevel::Warning,
                          "only its first " + std::to_string(sky::kMaxControllerMappingsLines) + " lines"));
    std::ifstream copy(used);
    size_t lines = 0;
    for (std::string line; std::getline(copy, line);) ++lines;
    EXPECT_EQ(lines, sky::kMaxControllerMappingsLines);
    EXPECT_EQ(PadName(), "(not a game controller)") << "the mapping past the limit is not read";
}

// What is no readable file at the path is skipped with a line in the log, and a FIFO there
// does not hold up the start.
TEST_F(ControllerMappingsTest, WhatIsNoFileIsSkippedAndSaid) {
    const fs::path file = dir_ / sky::kControllerMappingsName;
    for (const char* what : {"fifo", "directory"}) {
        SCOPED_TRACE(what);
        fs::remove_all(file);
        if (std::string(what) == "fifo")
            ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
        else
            fs::create_directories(file);
        sky::LogCapture log;
        EXPECT_EQ(sky::UseControllerMappings(dir_.string()), "");
        EXPECT_TRUE(log.HasContaining(sky::LogLevel::Warning, "skipped"));
    }
}

class CrashRumbleTest : public HeliFixture {
protected:
    void TearDown() override {
        sky::Gamepads::Get().SetRumbleHandler(nullptr);
        sky::ResetLastInputDevice();
        HeliFixture::TearDown();
    }
};

TEST_F(CrashRumbleTest, CrashRumblesPadsWithMotorsWhileAControllerIsInUse) {
    struct Case {
        const char* name;
        sky::InputDevice device;
        std::vector<int> expected;  // pads that rumble
    };
    const Case cases[] = {
        {"controller", sky::InputDevice::Controller, {1}},
        {"keyboard", sky::InputDevice::KeyboardMouse, {}},
        {"touch", sky::InputDevice::Touch, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<int, int> rumbles;
        sky::Gamepads::Get().SetRumbleHandler([&](int id, float low, float high, int ms) {
            EXPECT_GT(low, 0);
            EXPECT_GT(high, 0);
            EXPECT_GT(ms, 0);
            ++rumbles[id];
            return true;
        });
        Load();
        sky::Gamepads::Get().Connect(1, "pad with motors", true);
        sky::Gamepads::Get().Connect(2, "pad without", false);
        StartAirborne(20);
        sky::SetLastInputDevice(c.device);
        Heli()->GameOver();
        Heli()->GameOver();  // a second crash (the wreck in water) is no new one
        std::vector<int> rumbled;
        for (auto [id, n] : rumbles) {
            rumbled.push_back(id);
            EXPECT_EQ(n, 1) << "pad " << id;
        }
        EXPECT_EQ(rumbled, c.expected);
        sky::Gamepads::Get().Clear();
    }
}

}  // namespace
}  // namespace skylift::test

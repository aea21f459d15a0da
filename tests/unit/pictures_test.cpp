// Where screenshots go: the XDG pictures folder from the environment or user-dirs.dirs, and
// time-stamped names that never overwrite an earlier picture.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "system/PicturesFolder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// Sets (or with nullopt unsets) a variable for the test's length.
class ScopedEnv {
public:
    // The name pointer is kept, not copied, so it must outlive the guard; the tests pass string
    // literals.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied into a string before the variable changes, since setenv or
        // unsetenv may invalidate the pointer getenv returned. A variable that was not set leaves
        // old_ empty, and the destructor then unsets it again.
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Gives each test an empty home folder with a .config inside. The process id in its name keeps
// test processes running side by side out of each other's files.
class PicturesFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = (fs::path(testing::TempDir()) / ("skylift_home_" + std::to_string(getpid()))).string();
        // Clears what an aborted run with the same process id may have left behind.
        fs::remove_all(home_);
        fs::create_directories(home_ + "/.config");
    }
    void TearDown() override { fs::remove_all(home_); }

    std::string home_;
};

TEST_F(PicturesFolderTest, FollowsTheXdgConventions) {
    struct Case {
        const char* name;
        std::optional<std::string> env;       // XDG_PICTURES_DIR
        std::optional<std::string> userDirs;  // contents of ~/.config/user-dirs.dirs
        std::string expected;                 // "~" stands for the home folder
    };
    const Case cases[] = {
        {"nothing set", std::nullopt, std::nullopt, "~/Pictures"},
        {"variable", "/srv/shots", std::nullopt, "/srv/shots"},
        {"variable wins over the file", "/srv/shots", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/srv/shots"},
        {"relative variable is ignored", "shots", std::nullopt, "~/Pictures"},
        {"file under home", std::nullopt,
         "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "~/Bilder"},
        {"file with an absolute path", std::nullopt, "XDG_PICTURES_DIR=\"/data/pictures\"\n",
         "/data/pictures"},
        {"file with CRLF lines", std::nullopt, "XDG_PICTURES_DIR=\"$HOME/Fotos\"\r\n", "~/Fotos"},
        {"last line wins", std::nullopt, "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n",
         "~/B"},
        {"home itself means none", std::nullopt, "XDG_PICTURES_DIR=\"$HOME/\"\n", "~/Pictures"},
        {"relative value is ignored", std::nullopt, "XDG_PICTURES_DIR=\"Pictures2\"\n", "~/Pictures"},
        {"unquoted value is ignored", std::nullopt, "XDG_PICTURES_DIR=$HOME/X\n", "~/Pictures"},
        {"other variable that starts alike", std::nullopt, "XDG_PICTURES_DIRS=\"$HOME/X\"\n", "~/Pictures"},
        {"$HOMEX is no home", std::nullopt, "XDG_PICTURES_DIR=\"$HOMEX/a\"\n", "~/Pictures"},
    };
    ScopedEnv home("HOME", home_);
    // Unset, so that the lookup falls back to .config under HOME, where the cases write their
    // file.
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, so each case starts from the environment outside it.
        ScopedEnv pictures("XDG_PICTURES_DIR", c.env);
        // Without this, a case that has no file would read the one written by the case before it.
        fs::remove(home_ + "/.config/user-dirs.dirs");
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // PicturesFolder reads it.
        if (c.userDirs) std::ofstream(home_ + "/.config/user-dirs.dirs") << *c.userDirs;
        // "~/Bilder" becomes home_ + "/Bilder"; an absolute path such as "/srv/shots" is compared
        // as it stands.
        std::string expected = c.expected[0] == '~' ? home_ + c.expected.substr(1) : c.expected;
        EXPECT_EQ(PicturesFolder(), expected);
    }
}

TEST_F(PicturesFolderTest, ConfigHomeMovesTheFileAndNoHomeMeansNoFolder) {
    fs::create_directories(home_ + "/cfg");
    std::ofstream(home_ + "/cfg/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Shots\"\n";
    // Unset for the whole test, as a value here would win over the file.
    ScopedEnv pictures("XDG_PICTURES_DIR", std::nullopt);
    {
        ScopedEnv home("HOME", home_);
        ScopedEnv config("XDG_CONFIG_HOME", home_ + "/cfg");
        EXPECT_EQ(PicturesFolder(), home_ + "/Shots");
        EXPECT_EQ(ShortenHome(home_ + "/Shots/a.png"), "~/Shots/a.png");
        // A sibling folder that merely begins with the home's name is not under home, so the path
        // comes back unchanged.
        EXPECT_EQ(ShortenHome(home_ + "x/a.png"), home_ + "x/a.png");
    }
    ScopedEnv home("HOME", std::nullopt);
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(PicturesFolder(), "");
}

TEST_F(PicturesFolderTest, NamesCarryTheTimeAndNeverRepeat) {
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so month 2 is the 03 in the expected name.
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 7;
    local.tm_min = 8;
    local.tm_sec = 9;
    // Lets mktime work out whether daylight saving applies; a fixed value could move the hour by
    // one in some time zones.
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    const std::string first = ScreenshotPath(home_, when);
    EXPECT_EQ(first, home_ + "/skylift-2024-03-05_07-08-09.png");
    // Puts the file on disk so that the next call, for the same second, finds the name taken and
    // goes on to -2, then -3.
    std::ofstream(first) << "x";
    const std::string second = ScreenshotPath(home_, when);
    EXPECT_EQ(second, home_ + "/skylift-2024-03-05_07-08-09-2.png");
    std::ofstream(second) << "x";
    EXPECT_EQ(ScreenshotPath(home_, when), home_ + "/skylift-2024-03-05_07-08-09-3.png");
}

}  // namespace
}  // namespace sky

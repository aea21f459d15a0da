// The start-up side of crash reports: the report an earlier run left is moved aside, named in
// the log once, and only the newest reports are kept. (The handler itself is exercised by the
// end-to-end test, which crashes the real binary.)

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/Log.h"
#include "system/CrashReport.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

class CrashReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogToStderr(false);
        dir_ = fs::path(testing::TempDir()) / ("skylift_crash_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        SetLogToStderr(true);
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
    size_t Reports() const {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(dir_))
            n += e.path().filename().string().rfind("crash-", 0) == 0;
        return n;
    }

    fs::path dir_;
};

TEST_F(CrashReportTest, ReportIsMovedAsideAndMentionedOnce) {
    Write(kCrashReportName,
          "Skylift crash report\nversion: skylift 1 (commit x)\nsignal: 11 (SIGSEGV)\nback-trace:\n");
    LogCapture log;
    const std::string kept = TakeOverCrashReport(dir_.string());
    ASSERT_FALSE(kept.empty());
    EXPECT_FALSE(fs::exists(dir_ / kCrashReportName));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(log.Has("the previous run crashed with signal 11 (SIGSEGV); its report is kept in " + kept));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);

    // The next start has nothing new to say.
    log.Clear();
    EXPECT_EQ(TakeOverCrashReport(dir_.string()), "");
    EXPECT_EQ(log.Entries().size(), 0u);
    EXPECT_TRUE(fs::exists(kept));
}

TEST_F(CrashReportTest, TwoReportsOfTheSameSecondBothStay) {
    Write(kCrashReportName, "signal: 6 (SIGABRT)\n");
    const std::string first = TakeOverCrashReport(dir_.string());
    Write(kCrashReportName, "signal: 6 (SIGABRT)\n");
    // Gives the second report the write time of the first, so that both belong to the same second
    // however long the steps between them took.
    fs::last_write_time(dir_ / kCrashReportName, fs::last_write_time(first));
    const std::string second = TakeOverCrashReport(dir_.string());
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second));
}

TEST_F(CrashReportTest, OnlyTheNewestReportsAreKept) {
    for (int day = 1; day <= 7; ++day) Write("crash-2024010" + std::to_string(day) + "-120000.txt", "old");
    Write("settings.json", "{}");
    Write("crash-notes.md", "not a report");
    Write(kCrashReportName, "no signal line");
    LogCapture log;
    const std::string kept = TakeOverCrashReport(dir_.string(), 5);
    EXPECT_TRUE(log.Has("the previous run crashed; its report is kept in " + kept));
    EXPECT_EQ(Reports(), 6u);  // five reports and the notes, which are no report
    EXPECT_TRUE(fs::exists(kept));
    for (int day = 1; day <= 3; ++day)
        EXPECT_FALSE(fs::exists(dir_ / ("crash-2024010" + std::to_string(day) + "-120000.txt")));
    EXPECT_TRUE(fs::exists(dir_ / "crash-20240107-120000.txt"));
    EXPECT_TRUE(fs::exists(dir_ / "settings.json"));
    EXPECT_TRUE(fs::exists(dir_ / "crash-notes.md"));
}

// Only names of the exact form the game gives its reports are pruned, oldest first by the time
// in the name, then by the number after it: the player's own "crash-..." files stay.
TEST_F(CrashReportTest, PruningTakesOnlyTheGamesOwnReportsOldestFirst) {
    const std::string ours[] = {"crash-20240101-120000.txt", "crash-20240101-120000-2.txt",
                                "crash-20240101-120000-10.txt", "crash-20240102-090000.txt"};
    const std::string players[] = {"crash-mine.txt",
                                   "crash-20240101-120000-02.txt",
                                   "crash-20240101-1200.txt",
                                   "crash-20240101-120000-1.txt",
                                   "crash-20240101-120000.txt.bak",
                                   "crash-2024010-1120000.txt"};
    for (const auto& name : ours) Write(name, "report");
    for (const auto& name : players) Write(name, "mine");
    TakeOverCrashReport(dir_.string(), 3);
    EXPECT_FALSE(fs::exists(dir_ / ours[0])) << "the oldest goes first";
    for (size_t i = 1; i < std::size(ours); ++i) EXPECT_TRUE(fs::exists(dir_ / ours[i])) << ours[i];
    TakeOverCrashReport(dir_.string(), 1);
    for (size_t i = 1; i + 1 < std::size(ours); ++i) EXPECT_FALSE(fs::exists(dir_ / ours[i])) << ours[i];
    EXPECT_TRUE(fs::exists(dir_ / ours[3]));
    for (const auto& name : players) EXPECT_TRUE(fs::exists(dir_ / name)) << name;
}

// Reports now live in another folder: those an earlier version kept in the data folder move
// there once; a report not yet mentioned stays unread, and the player's own files stay put.
TEST_F(CrashReportTest, ReportsOfTheOldFolderMoveOnce) {
    const fs::path state = dir_ / "state";
    Write(kCrashReportName, "signal: 11 (SIGSEGV)\n");
    Write("crash-20240101-120000.txt", "old");
    Write("crash-notes.txt", "mine");
    fs::create_directories(state);
    std::ofstream(state / "crash-20240101-120000.txt") << "newer";
    LogCapture log;
    MoveCrashReports(dir_.string(), state.string());
    EXPECT_FALSE(fs::exists(dir_ / kCrashReportName));
    EXPECT_FALSE(fs::exists(dir_ / "crash-20240101-120000.txt"));
    EXPECT_TRUE(fs::exists(dir_ / "crash-notes.txt"));
    size_t inState = 0;
    for (const auto& e : fs::directory_iterator(state))
        inState += e.path().filename().string().rfind("crash", 0) == 0;
    EXPECT_EQ(inState, 3u) << "the report of the same name got a name of its own";
    const std::string kept = TakeOverCrashReport(state.string());
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "the previous run crashed with signal 11 (SIGSEGV)"))
        << kept;

    log.Clear();
    MoveCrashReports(dir_.string(), state.string());
    EXPECT_EQ(log.Entries().size(), 0u) << "nothing is left to move";
}

TEST_F(CrashReportTest, MissingFolderIsNoError) {
    LogCapture log;
    // A folder that does not exist counts as having no report: the result is empty and nothing is
    // logged.
    EXPECT_EQ(TakeOverCrashReport((dir_ / "none").string()), "");
    EXPECT_EQ(log.Entries().size(), 0u);
}

}  // namespace
}  // namespace sky

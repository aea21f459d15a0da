#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "core/Format.h"
#include "core/Log.h"
#include "core/Math.h"
#include "core/Random.h"

using namespace sky;

namespace {

void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The angle convention: where the forward, right and up axes end up for single-axis turns.
TEST(Euler, SingleAxisTurnsFollowTheConvention) {
    // Positive pitch lowers the nose.
    ExpectNear(EulerToQuat({90, 0, 0}) * kForward, {0, -1, 0});
    // Positive yaw turns right seen from above.
    ExpectNear(EulerToQuat({0, 90, 0}) * kForward, {1, 0, 0});
    // Positive roll raises the right side.
    ExpectNear(EulerToQuat({0, 0, 90}) * kRight, {0, 1, 0});
}

TEST(Euler, RollThenPitchThenYaw) {
    Vec3 e{30, 45, 60};
    Quat expected = glm::angleAxis(glm::radians(45.f), kUp) * glm::angleAxis(glm::radians(30.f), kRight) *
                    glm::angleAxis(glm::radians(60.f), kForward);
    Quat q = EulerToQuat(e);
    EXPECT_NEAR(std::abs(glm::dot(q, expected)), 1.0f, 1e-6f);
}

TEST(Euler, RoundTripsIntoZeroTo360) {
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {-10, -20, -30}, {80, 170, 5}, {350, 359, 1}, {0, 270, 0}};
    for (Vec3 e : cases) {
        Vec3 back = QuatToEuler(EulerToQuat(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Same rotation either way.
        EXPECT_NEAR(std::abs(glm::dot(EulerToQuat(back), EulerToQuat(e))), 1.0f, 1e-5f)
            << e.x << " " << e.y << " " << e.z;
        ExpectNear(back,
                   {std::fmod(e.x + 360, 360.f), std::fmod(e.y + 360, 360.f), std::fmod(e.z + 360, 360.f)},
                   1e-2f);
    }
    EXPECT_FLOAT_EQ(WrapAngle180(270), -90);
    EXPECT_FLOAT_EQ(WrapAngle180(180), -180);
}

TEST(MathHelpers, LerpClampsAndPositionsCompareBySquaredDistance) {
    EXPECT_FLOAT_EQ(Lerp(2, 4, 0.5f), 3);
    EXPECT_FLOAT_EQ(Lerp(2, 4, -1), 2);
    EXPECT_FLOAT_EQ(Lerp(2, 4, 7), 4);
    ExpectNear(Lerp(Vec3(0), Vec3(10), 2), Vec3(10));
    EXPECT_TRUE(SamePosition({1, 2, 3}, {1, 2, 3.000001f}));
    EXPECT_FALSE(SamePosition({1, 2, 3}, {1, 2, 3.0001f}));
}

TEST(Format, HashPattern) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{0, ""},      {0.4, ""},  {-0.4, ""},   {0.5, "1"},   {1, "1"},
                          {12.6, "13"}, {-3, "-3"}, {-2.5, "-3"}, {100, "100"}, {99.49, "99"}};
    for (const Case& c : cases) EXPECT_EQ(FormatHash(c.value), c.text) << c.value;
}

TEST(Format, SpeedTextRoundsTiesToEvenAndIsShortest) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{0, "0"},          {3, "3"},        {12.5, "12.5"},
                          {1.234, "1.23"},   {1.235, "1.24"},  // 1.235 is just above the tie in binary
                          {0.125, "0.12"},                     // an exact tie goes to even
                          {0.375, "0.38"},   {2.675, "2.67"},  // 2.675 is just below the tie in binary
                          {30.000001, "30"}, {-1.5, "-1.5"}};
    for (const Case& c : cases) EXPECT_EQ(FormatSpeed(c.value), c.text) << c.value;
}

// Round2 takes a quick exact path for most values: it must agree with printf's rounding bit
// for bit, on exact ties, next to them and across the magnitudes it covers.
TEST(Format, Round2AgreesWithTheTextRoundingEverywhere) {
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    std::vector<double> values = {0.125,           0.375, 2.675,  1.005,     1.015,
                                  0.115,           0.135, 1e-3,   0.1249999, 1099511627775.995,
                                  1099511627776.0, 5e15,  -0.001, -0.125,    -2.675};
    for (double tie = 0.005; tie < 200; tie += 0.01) values.push_back(tie);
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> exponent(-2, 12), unit(-1, 1);
    for (int i = 0; i < 200000; ++i) values.push_back(unit(random) * std::pow(10.0, exponent(random)));
    for (double v : values)
        for (double w : {v, std::nextafter(v, 1e300), std::nextafter(v, -1e300)})
            ASSERT_TRUE(same(Round2(w), Round2ByText(w))) << std::hexfloat << w;
}

// The browser build reads and writes numbers through strtod and printf (its standard library
// has no floating-point <charconv>): both ways must agree with the desktop's.
TEST(Format, DecimalTextWithoutCharconvAgreesWithIt) {
    for (const char* text :
         {"0",  "-1.5", "2e3",  "12.25", "0.07", "1e-300", "3.4028235e38", "inf",   "nan",    "+1", " 1",
          "1 ", "0x10", "1.5x", "",      "-",    ".",      "1e",           "1e999", "5e-400", "١"}) {
        double fast = 0, portable = 0;
        const bool fastOk = ParseDecimal(text, &fast), portableOk = ParseDecimalByStrtod(text, &portable);
        EXPECT_EQ(fastOk, portableOk) << '"' << text << '"';
        if (fastOk && portableOk && !std::isnan(fast)) {
            EXPECT_EQ(fast, portable) << text;
        }
        float fastF = 0, portableF = 0;
        const bool fastFOk = ParseDecimal(text, &fastF), portableFOk = ParseDecimalByStrtod(text, &portableF);
        EXPECT_EQ(fastFOk, portableFOk) << '"' << text << '"' << " as a float";
        if (fastFOk && portableFOk && !std::isnan(fastF)) {
            EXPECT_EQ(fastF, portableF) << text;
        }
    }
    for (double value : {0.0, 0.01, 0.07, 1.0, 12.5, 99.99, 840.0, 123456.78, -3.25, 0.1 + 0.2, 1e16, 1e22,
                         0.0001, 1e-5, 5e-324, 1.7976931348623157e308, -1234567.0})
        EXPECT_EQ(ShortestTextByPrintf(value), ShortestText(value)) << value;
    // Floats (pointer positions in recorded input) are written as floats: 0.1f is "0.1".
    for (float value : {0.0f, 0.1f, 0.07f, 1.0f, 12.5f, 959.5f, 1919.99f, 1e-7f, 16777217.0f, 3.4028235e38f,
                        1.4e-45f, -0.3f, 1.0f / 3.0f})
        EXPECT_EQ(ShortestTextByPrintf(value), ShortestText(value)) << value;
    EXPECT_EQ(ShortestText(0.1f), "0.1");
    for (int hundredths = 0; hundredths <= 100000; hundredths += 7)
        EXPECT_EQ(ShortestTextByPrintf(Round2(hundredths / 100.0)), FormatSpeed(hundredths / 100.0))
            << hundredths;
}

TEST(RandomNumbers, SeededSequencesRepeatAndStayInRange) {
    Random a(42), b(42);
    for (int i = 0; i < 100; ++i) {
        int x = a.Range(0, 3);
        EXPECT_EQ(x, b.Range(0, 3));
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 3);
    }
    EXPECT_EQ(a.Range(5, 5), 5);
    float f = a.Range(1.0f, 2.0f);
    EXPECT_GE(f, 1.0f);
    EXPECT_LE(f, 2.0f);
}

TEST(LogCaptureSink, SeesMessagesWithTheirLevels) {
    SetLogToStderr(false);
    LogCapture capture;
    LogInfo("hello");
    LogWarning("careful now");
    LogError("broken");
    EXPECT_TRUE(capture.Has("hello"));
    EXPECT_TRUE(capture.HasContaining(LogLevel::Warning, "careful"));
    EXPECT_FALSE(capture.HasContaining(LogLevel::Error, "careful"));
    EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
}

// Debug lines reach the capture sink but are printed only while debug logging is on; the other
// levels print as before.
TEST(LogCaptureSink, DebugLinesArePrintedOnlyWhenAskedFor) {
    SetLogToStderr(false);
    char path[] = "/tmp/skylift-log-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(SetLogFile(path));
    LogCapture capture;
    LogDebug("quiet detail");
    LogInfo("plain news");
    SetDebugLogging(true);
    LogDebug("loud detail");
    SetDebugLogging(false);
    SetLogFile("");
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path);
    EXPECT_EQ(text, "[info] plain news\n[debug] loud detail\n");
    EXPECT_TRUE(capture.HasContaining(LogLevel::Debug, "quiet detail"));
    EXPECT_EQ(capture.Count(LogLevel::Debug), 2u);
    EXPECT_EQ(capture.Count(LogLevel::Info), 1u);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string TempFolder(const char* leaf) {
    const std::string dir = testing::TempDir() + "skylift_core_" + std::to_string(getpid()) + "_" + leaf;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Text from outside (an HTTP status line, a file name) reaches every sink with its control
// characters escaped: it can neither drive the terminal nor forge a line of its own.
TEST(LogEscaping, ControlCharactersReachNoSinkRaw) {
    struct Row {
        std::string raw, logged;
    };
    const Row rows[] = {
        {"HTTP/1.1 200 OK", "HTTP/1.1 200 OK"},
        {"clear \x1b[2J screen", "clear \\x1b[2J screen"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {"two\nlines\r\tand a tab", "two\\nlines\\r\\tand a tab"},
        {std::string("nul \0 del \x7f", 11), "nul \\x00 del \\x7f"},
        {"C1 \xc2\x9b"
         "31m",
         "C1 \\u009b31m"},  // U+009B, a terminal's CSI
        {"lone \x9b byte, cut \xe2\x82", "lone \\x9b byte, cut \\xe2\\x82"},
        {"Жуков, Ωμέγα, 中文, €", "Жуков, Ωμέγα, 中文, €"},  // letters stay as they are
    };
    const std::string folder = TempFolder("escape");
    const std::string path = folder + "/log.txt";
    SetLogToStderr(false);
    ASSERT_TRUE(SetLogFile(path));
    LogCapture capture;
    for (const Row& row : rows) {
        EXPECT_EQ(EscapeForLog(row.raw), row.logged) << row.logged;
        LogWarning(row.raw);
    }
    SetLogFile("");
    SetLogToStderr(true);
    std::string expected;
    for (const Row& row : rows) {
        EXPECT_TRUE(capture.Has(row.logged)) << row.logged;
        expected += "[warning] " + row.logged + "\n";
    }
    EXPECT_EQ(ReadAll(path), expected);
    std::filesystem::remove_all(folder);
}

// The run log keeps this run and the runs before it, up to the number kept; older ones go.
// Information lines are written to it (debug lines are not), whatever the terminal shows.
TEST(LogFiles, RunLogsOfTheLastRunsAreKept) {
    const std::string folder = TempFolder("runs") + "/state";
    SetLogToStderr(false);
    for (int run = 1; run <= 5; ++run) {
        ASSERT_TRUE(StartRunLog(folder, 3));
        LogInfo("run " + std::to_string(run));
        LogNoise("here iam");
        LogDebug("detail");
    }
    StopRunLog();
    SetLogToStderr(true);
    const std::string names[] = {"skylift.log", "skylift.1.log", "skylift.2.log"};
    for (int back = 0; back < 3; ++back) {
        const std::string text = ReadAll(folder + "/" + names[back]);
        EXPECT_EQ(text.substr(text.find('\n') + 1),
                  "[info] run " + std::to_string(5 - back) + "\n[info] here iam\n")
            << text;
        EXPECT_EQ(text.rfind("# skylift run started ", 0), 0u) << text;
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/skylift.3.log"));
    std::filesystem::remove_all(std::filesystem::path(folder).parent_path());
}

// The terminal shows warnings and errors unless told more; noise lines only with debug lines.
// Captures see every line at its own level.
TEST(LogFiles, TerminalLevelsAndNoise) {
    const LogLevel before = TerminalLevel();
    const std::string folder = TempFolder("terminal");
    const std::string path = folder + "/err.txt";
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    dup2(file, STDERR_FILENO);
    LogCapture capture;
    SetTerminalLevel(LogLevel::Warning);
    LogInfo("news");
    LogWarning("careful");
    SetTerminalLevel(LogLevel::Info);
    LogInfo("more news");
    LogNoise("Car detectedddddd");
    SetDebugLogging(true);
    LogNoise("here iam");
    SetDebugLogging(false);
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(file);
    SetTerminalLevel(before);
    EXPECT_EQ(ReadAll(path), "[warning] careful\n[info] more news\n[info] here iam\n");
    EXPECT_TRUE(capture.HasContaining(LogLevel::Info, "Car detectedddddd"));
    EXPECT_EQ(capture.Count(LogLevel::Info), 4u);
    std::filesystem::remove_all(folder);
}

// A FIFO that nothing reads is refused at once instead of blocking the caller.
TEST(LogFiles, PipeWithoutReaderIsRefused) {
    const std::string folder = TempFolder("fifo");
    const std::string fifo = folder + "/log";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    EXPECT_FALSE(SetLogFile(fifo, &error));
    EXPECT_EQ(error, "it is a pipe that nothing reads");
    // With a reader it is a log like any other.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    SetLogToStderr(false);
    EXPECT_TRUE(SetLogFile(fifo, &error)) << error;
    LogInfo("through the pipe");
    SetLogFile("");
    SetLogToStderr(true);
    char buffer[64] = {};
    EXPECT_EQ(read(reader, buffer, sizeof buffer - 1), ssize_t(std::strlen("[info] through the pipe\n")));
    EXPECT_STREQ(buffer, "[info] through the pipe\n");
    close(reader);
    std::filesystem::remove_all(folder);
}

}  // namespace

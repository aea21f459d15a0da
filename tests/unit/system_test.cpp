/*
 * Exercises the path an address takes before the system opens it. CheckAddress works from its two
 * arguments and returns either the address to open or an empty string for a refusal; OpenAddress
 * builds on that with a handler, a rate limit and logged warnings. Handler, market address and
 * limit outlive a single call, so the OpenAddressTest fixture sets them before each test and
 * resets them afterwards. Its handler notes addresses in a vector instead of starting a browser.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Log.h"
#include "system/OpenAddress.h"

namespace sky {
namespace {

const std::string kPublisher = "https://games.example.org/publisher/skylift";

TEST(CheckAddress, AllowsWebAddressesAndMapsMarket) {
    struct Case {
        std::string address;
        std::string expected;
    };
    // An empty expectation means refused. The entry with the explicit length 22 holds 20 ordinary
    // characters, a NUL and an x; without the length the string would end at the NUL and become an
    // acceptable address.
    const Case cases[] = {
        {"https://example.org/ads?id=3", "https://example.org/ads?id=3"},
        {"HTTP://example.org", "HTTP://example.org"},
        {"market://search?q=pub:Skylift", kPublisher},
        {"MARKET://details?id=x", kPublisher},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"-x", ""},
        {"--help", ""},
        {"https://example.org/a b", ""},
        // Shell characters are harmless: the address is one argument and no shell sees it.
        {"https://example.org/$(rm${IFS}-rf);x`id`&y|z", "https://example.org/$(rm${IFS}-rf);x`id`&y|z"},
        {"https://example.org/\n--new-window", ""},
        {std::string("https://example.org/\0x", 22), ""},
        {"https:example.org", ""},
        {"https://", ""},
        {"https:///path", ""},
        {"https://@/x", ""},
        {"ftp://example.org", ""},
        {"mailto:a@example.org", ""},
        {"://x", ""},
        {"", ""},
        {"example.org", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckAddress(c.address, kPublisher), c.expected) << c.address;
    // The market replacement has to pass the check as well: an empty one, another market address
    // or a file address ends in refusal.
    EXPECT_EQ(CheckAddress("market://search?q=pub:Skylift", ""), "");
    EXPECT_EQ(CheckAddress("market://x", "market://loop"), "");
    EXPECT_EQ(CheckAddress("market://x", "file:///etc/passwd"), "");
    EXPECT_EQ(CheckAddress(std::string(2049, 'a').insert(0, "https://"), kPublisher), "");
    EXPECT_EQ(CheckAddress("https://example.org/\x7f", kPublisher), "");
    EXPECT_EQ(CheckAddress("https://example.org/\t", kPublisher), "");
}

class OpenAddressTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogToStderr(false);
        ResetAddressRateLimit();
        SetMarketAddress(kPublisher);
        // The handler captures the fixture, so TearDown has to replace it before the fixture is
        // destroyed.
        SetAddressHandler([this](const std::string& a) {
            opened.push_back(a);
            return handlerWorks;
        });
    }
    void TearDown() override {
        SetAddressHandler({});
        SetMarketAddress("");
        ResetAddressRateLimit();
        SetLogToStderr(true);
    }
    std::vector<std::string> opened;
    bool handlerWorks = true;
};

TEST_F(OpenAddressTest, HandsOverOnlyCheckedAddressesAndLogsRefusals) {
    LogCapture log;
    EXPECT_EQ(OpenAddress("file:///etc/passwd"), OpenAddressResult::Refused);
    EXPECT_EQ(OpenAddress("-x"), OpenAddressResult::Refused);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    // Opens straight after two refusals, so a refused address does not use up the one-per-second
    // allowance.
    EXPECT_EQ(OpenAddress("market://search?q=pub:Skylift"), OpenAddressResult::Opened);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], kPublisher);
}

TEST_F(OpenAddressTest, OpensAtMostOneAddressPerSecond) {
    EXPECT_EQ(OpenAddress("https://example.org/1"), OpenAddressResult::Opened);
    EXPECT_EQ(OpenAddress("https://example.org/2"), OpenAddressResult::RateLimited);
    EXPECT_EQ(opened.size(), 1u);
    ResetAddressRateLimit();
    EXPECT_EQ(OpenAddress("https://example.org/3"), OpenAddressResult::Opened);
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(OpenAddressTest, NoHandlerIsLoggedAndDoesNotCountTowardsTheLimit) {
    LogCapture log;
    handlerWorks = false;
    EXPECT_EQ(OpenAddress("https://example.org/"), OpenAddressResult::NoHandler);
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "nothing on this system can open"));
    handlerWorks = true;
    EXPECT_EQ(OpenAddress("https://example.org/"), OpenAddressResult::Opened);
}

TEST_F(OpenAddressTest, DefaultHandlerWithoutXdgOpenReportsNoHandler) {
    SetAddressHandler({});
    const char* path = getenv("PATH");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    std::string saved = path ? path : "";
    setenv("PATH", "/nonexistent", 1);
    // EXPECT, not ASSERT: a failure must still reach the line that restores PATH.
    EXPECT_EQ(OpenAddress("https://example.org/"), OpenAddressResult::NoHandler);
    setenv("PATH", saved.c_str(), 1);
}

}  // namespace
}  // namespace sky

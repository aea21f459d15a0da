// House ads over real HTTP: CustomAds and its slots against a local server started by the
// test, with the documents and pictures the game expects and the faults outside content brings.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "ads/IAMAD.h"
#include "ads_fixture.h"
#include "local_http_server.h"
#include "ui/Image.h"

using namespace sky;
using namespace skylift;
using namespace adstest;

namespace {

std::string ReadAsset(const std::string& name) {
    return adstest::ReadFile(std::string(SKY_ASSET_DIR) + "/ads/" + name);
}

// Three pictures told apart by their width.
const std::map<std::string, int> kPictureWidth = {{"/a.png", 256}, {"/b.png", 1280}, {"/c.jpg", 512}};

// Each test runs the real client against a server it starts itself. The server answers through
// Route, and Route reads the fields at the bottom of the class, so tests steer the answers by
// changing those fields.
class HouseAds : public AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        opened.clear();
        // Each SetUp makes a new server, and addresses come from server->Url. A test that calls
        // SetUp again for its next case therefore has to build its document afterwards, as
        // SetDocument does.
        server = std::make_unique<LocalHttpServer>([this](const std::string& path) { return Route(path); });
    }
    void TearDown() override {
        AdsFixture::TearDown();
        // The server has to go here, not in the destructor. Members are destroyed in reverse order
        // of declaration, so the server would outlive the mutex and the document that Route uses.
        server.reset();
    }

    // Picks the answer by exact path, holding the mutex for the whole call. Any path not listed
    // falls through to 404, which is how /missing.json and /nothing.png get theirs.
    Reply Route(const std::string& path) {
        std::lock_guard lock(mutex);
        if (path == "/house.json") {
            // The first documentFailures requests are cut mid-body, and later ones follow
            // documentMode. With 1, the first request breaks and the second gets the whole
            // document.
            if (documentFailures > 0) {
                --documentFailures;
                Reply r = Reply::Text(document);
                r.mode = Reply::Mode::CutMidBody;
                return r;
            }
            Reply r = Reply::Text(document);
            r.mode = documentMode;
            return r;
        }
        // picturesFail affects this picture only, so a test that uses it must serve /a.png.
        if (path == "/a.png")
            return picturesFail ? Reply::Status(503)
                                : Reply::Text(ReadAsset("icon_rotor_rush.png"), "image/png");
        if (path == "/b.png") return Reply::Text(ReadAsset("interstitial_harbour_haul.png"), "image/png");
        if (path == "/c.jpg") return Reply::Text(ReadAsset("house_harbour_haul.jpg"), "image/jpeg");
        // Half of a real picture: it starts as a PNG should and then runs out of data, though the
        // HTTP answer itself is complete.
        if (path == "/truncated.png") {
            std::string png = ReadAsset("icon_rotor_rush.png");
            return Reply::Text(png.substr(0, png.size() / 2), "image/png");
        }
        if (path == "/huge.png") {
            // The length 33 must be given because the literal contains NUL bytes. Built from a
            // plain C string, it would stop at the first one, after 8 bytes. The header claims
            // 60000 x 60000, which is 3.6 billion pixels announced by 33 bytes.
            std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xea\x60\0\0\xea\x60\x08\x06\0\0\0\0\0\0\0",
                          33);
            return Reply::Text(s, "image/png");
        }
        if (path == "/drip.png") {
            // A good picture sent too slowly, so that only the request's time limit can end the
            // download.
            Reply r = Reply::Text(ReadAsset("icon_rotor_rush.png"), "image/png");
            r.mode = Reply::Mode::Drip;
            return r;
        }
        // Redirects to itself, so the chain ends only if the client limits how many redirects it
        // follows.
        if (path == "/loop") return Reply::Redirect("/loop");
        if (path == "/to-file") return Reply::Redirect("file:///etc/passwd");
        return Reply::Status(404);
    }

    /// A document whose entries pair these picture paths with these addresses.
    void SetDocument(const std::vector<std::pair<std::string, std::string>>& entries) {
        // Made an array explicitly: a default json value is null, and an empty entry list would
        // then be written as null instead of [].
        nlohmann::json units = nlohmann::json::array();
        for (auto& [picture, link] : entries)
            units.push_back(
                {{"imgurl", picture.rfind("/", 0) == 0 ? server->Url(picture) : picture}, {"adurl", link}});
        // Taken only once the entries are built, since Route needs the same mutex to answer.
        std::lock_guard lock(mutex);
        document = nlohmann::json{{"adsUnits", units}}.dump();
    }

    /// Opens the menu with the document at `path` (short request limits), and waits until
    /// the first download ended.
    void Launch(const std::string& path = "/house.json") {
        // The address must be in the environment before the menu loads.
        setenv("SKYLIFT_HOUSE_ADS_URL", server->Url(path).c_str(), 1);
        engine->LoadSceneNow("MainMenu");
        CustomAds& c = *CustomAds::instance;
        // CustomAds::instance is used only after the scene is loaded, and the limits are shortened
        // before the first frame runs. At 1.5 seconds per request, even a download that never
        // finishes ends well inside Settle's 10 seconds.
        for (HttpOptions* o : {&c.documentRequest, &c.pictureRequest}) {
            o->connectTimeoutMs = 1000;
            o->timeoutMs = 1500;
        }
        Frames(1);
        Settle();
    }

    /// Runs frames until no request has been under way for a few frames, so that routines
    /// that start a request after another one ended are waited for too (bounded by the
    /// requests' own timeouts).
    void Settle() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Five quiet frames in a row are needed, and a request seen in between sets the count back
        // to 0. One quiet frame would not do: the document may have ended while the picture
        // requests have yet to start. Reaching the deadline ends the wait without failing the
        // test, so the checks that follow must notice.
        for (int quiet = 0; quiet < 5 && std::chrono::steady_clock::now() < until;) {
            Frames(1);
            quiet = HttpRequestsInFlight() == 0 ? quiet + 1 : 0;
            // Gives the transfers real time to advance, since the frames alone may run faster than
            // the network.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    IAMAD& Slot(int i) const { return *Obj("Slot" + std::to_string(i))->GetComponent<IAMAD>(); }
    Image& SlotImage(int i) const { return *Obj("Slot" + std::to_string(i))->GetComponent<Image>(); }
    /// The width of the picture a slot shows (0: none).
    int ShownWidth(int i) const {
        const IAMAD& s = Slot(i);
        if (!SlotImage(i).Enabled() || !s.picture) return 0;
        // Every reading of a width also checks that the image really draws the slot's own picture,
        // so callers need not.
        EXPECT_EQ(SlotImage(i).sprite, s.picture->Name());
        return s.picture->Pixels().width;
    }
    void Tap(const std::string& name) {
        // Without the reset, two taps in quick succession, as on Slot0 and then Slot1, could have
        // the second address held back.
        sky::ResetAddressRateLimit();
        ASSERT_TRUE(ui->PressWidget(name)) << name;
        // A frame runs between press and release so that the two reach the interface as separate
        // steps.
        Frames(1);
        ASSERT_TRUE(ui->ReleaseWidget(name)) << name;
        Frames(1);
    }
    /// Shows the panel again, so that both slots make a new pick.
    void Reenable() {
        // No frame runs between off and on. Enabling is what makes a slot pick, and Settle then
        // waits for both pictures.
        Obj("HouseAds")->SetActive(false);
        Obj("HouseAds")->SetActive(true);
        Settle();
    }

    std::unique_ptr<LocalHttpServer> server;
    // Guards the fields below, which Route reads while answering. Take it to change them once
    // requests may be under way, and release it before running frames.
    std::mutex mutex;
    std::string document;
    Reply::Mode documentMode = Reply::Mode::Normal;
    int documentFailures = 0;
    bool picturesFail = false;
};

TEST_F(HouseAds, OneEntryFillsEverySlotAndOpensItsAddress) {
    SetDocument({{"/a.png", "https://example.com/rotor"}});
    Launch();
    ASSERT_TRUE(CustomAds::instance->jsonData.has_value());
    EXPECT_TRUE(Shown("HouseAds")) << "the download shows the panel in the menu";
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ShownWidth(i), 256);
        EXPECT_EQ(Slot(i).myLink, "https://example.com/rotor");
    }
    Tap("Slot1");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/rotor"});
    // Two slots are filled from a single download of the document.
    EXPECT_EQ(server->Requests("/house.json"), 1) << "the document is fetched once";
}

TEST_F(HouseAds, EachEnablingPicksAnEntryUniformlyAndFetchesItsPictureAgain) {
    SetDocument({{"/a.png", "https://example.com/a"},
                 {"/b.png", "https://example.com/b"},
                 {"/c.jpg", "https://example.com/c"}});
    Launch();
    std::map<int, int> shown;
    const int rounds = 45;
    for (int round = 0; round < rounds; ++round) {
        Reenable();
        // A slot without a picture counts under width 0, so failed downloads lower the three
        // totals checked below.
        for (int i : {0, 1}) ++shown[ShownWidth(i)];
    }
    // 90 picks of 3 entries: each about 30; far outside 15..45 only with a broken pick.
    for (int width : {256, 1280, 512}) {
        SCOPED_TRACE(width);
        EXPECT_GE(shown[width], 15);
        EXPECT_LE(shown[width], 45);
    }
    // 45 rounds plus the pick made during Launch give 46 enablings of two slots, so 92 picture
    // requests. The Launch picks are fetched but not counted in shown.
    EXPECT_EQ(server->Requests("/a.png") + server->Requests("/b.png") + server->Requests("/c.jpg"),
              2 * (rounds + 1))
        << "pictures are not cached";
    EXPECT_EQ(server->Requests("/house.json"), 1);
}

TEST_F(HouseAds, TwoSlotsInOneFrameKeepTheirPictureAndLinkTogether) {
    SetDocument({{"/a.png", "https://example.com/a"},
                 {"/b.png", "https://example.com/b"},
                 {"/c.jpg", "https://example.com/c"}});
    Launch();
    const std::map<int, std::string> linkOf = {
        {256, "https://example.com/a"}, {1280, "https://example.com/b"}, {512, "https://example.com/c"}};
    int different = 0;
    for (int round = 0; round < 12; ++round) {
        Reenable();
        for (int i : {0, 1}) {
            SCOPED_TRACE(i);
            // Has to stop the test here, because linkOf has no entry for 0 and at() would throw.
            ASSERT_NE(ShownWidth(i), 0);
            EXPECT_EQ(Slot(i).myLink, linkOf.at(ShownWidth(i)));
        }
        // Adds 1 for each round in which the slots differ. With independent uniform picks, all 12
        // rounds would match only about once in 531,441 runs.
        different += ShownWidth(0) != ShownWidth(1);
    }
    EXPECT_GT(different, 0) << "the slots made different picks at least once";
    opened.clear();
    Tap("Slot0");
    Tap("Slot1");
    EXPECT_EQ(opened, (std::vector<std::string>{Slot(0).myLink, Slot(1).myLink}));
}

TEST_F(HouseAds, NoNetworkAtLaunchThenTheMenuReopened) {
    SetDocument({{"/a.png", "https://example.com/a"}});
    // Only the launch download breaks; the requests made when the menu reopens get the whole
    // document.
    documentFailures = 1;
    LogCapture log;
    Launch();
    EXPECT_FALSE(CustomAds::instance->jsonData.has_value());
    EXPECT_FALSE(Shown("HouseAds")) << "a failed download shows no panel";
    EXPECT_TRUE(log.HasContaining(LogLevel::Info, "CustomAds: "));
    Go("Game");
    Go("MainMenu");
    Settle();
    EXPECT_TRUE(Shown("HouseAds")) << "the panel shows when the menu opens again";
    // One broken request at launch plus one from each of the two slots on reopening.
    EXPECT_EQ(server->Requests("/house.json"), 3) << "each slot fetched the document again";
    EXPECT_TRUE(CustomAds::instance->jsonData.has_value());
    EXPECT_EQ(ShownWidth(0), 256);
    EXPECT_EQ(ShownWidth(1), 256);
}

TEST_F(HouseAds, FaultsLeaveTheSlotsAsTheyWereAndNeverHoldAFrame) {
    struct Case {
        const char* name;
        std::string documentPath;  // where CustomAds looks
        std::string document;      // served at /house.json ("": a valid one, below)
        Reply::Mode mode = Reply::Mode::Normal;
        // Whether jsonData is set afterwards. It is true where the answer is a JSON object, even
        // one with unusable entries or pictures, and false where the transfer fails, the text does
        // not parse or the top level is a list.
        bool documentKept = false;
    };
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort()) + "/house.json";
    auto doc = [&](const std::string& picture) {
        return nlohmann::json{
            {"adsUnits", {{{"imgurl", server->Url(picture)}, {"adurl", "https://example.com/x"}}}}}
            .dump();
    };
    // In the over-the-cap case the 300 * 1024 leading spaces are legal JSON whitespace, so only
    // the size can get the document refused. Without a Content-Length the client has to count the
    // bytes as they arrive.
    const Case cases[] = {
        {"404", "/missing.json", ""},
        {"500", "/500", ""},
        {"refused", refused, ""},
        {"stops mid-body", "/house.json", doc("/a.png"), Reply::Mode::CutMidBody},
        {"drips a byte a second", "/house.json", doc("/a.png"), Reply::Mode::Drip},
        {"over the cap without Content-Length", "/house.json", std::string(300 * 1024, ' ') + doc("/a.png"),
         Reply::Mode::NoLength},
        {"redirect loop", "/loop", ""},
        {"redirect to file:", "/to-file", ""},
        {"malformed JSON", "/house.json", "{\"adsUnits\": [", Reply::Mode::Normal},
        {"100,000-deep JSON", "/house.json", std::string(100000, '[') + std::string(100000, ']')},
        {"not an object", "/house.json", "[1, 2]"},
        {"adsUnits is not a list", "/house.json", R"({"adsUnits": {"imgurl": "x"}})", Reply::Mode::Normal,
         true},
        {"empty adsUnits", "/house.json", R"({"adsUnits": []})", Reply::Mode::Normal, true},
        {"imgurl is a number", "/house.json", R"({"adsUnits": [{"imgurl": 7, "adurl": "https://e.com"}]})",
         Reply::Mode::Normal, true},
        {"no adurl", "/house.json",
         nlohmann::json{{"adsUnits", {{{"imgurl", server->Url("/a.png")}}}}}.dump(), Reply::Mode::Normal,
         true},
        {"picture 404", "/house.json", doc("/nothing.png"), Reply::Mode::Normal, true},
        {"truncated PNG", "/house.json", doc("/truncated.png"), Reply::Mode::Normal, true},
        {"PNG claiming 60000x60000", "/house.json", doc("/huge.png"), Reply::Mode::Normal, true},
        {"picture drips", "/house.json", doc("/drip.png"), Reply::Mode::Normal, true},
        {"picture from file:", "/house.json",
         R"({"adsUnits": [{"imgurl": "file:///etc/passwd", "adurl": "https://e.com"}]})", Reply::Mode::Normal,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine for each case, so that no picture, link or document from the case before
        // can satisfy or spoil the checks.
        TearDown();
        SetUp();
        {
            // The block releases the mutex before any frame runs; Route could not answer while it
            // was held.
            std::lock_guard lock(mutex);
            document = c.document;
            documentMode = c.mode;
        }
        LogCapture log;
        // The refused case carries a complete address on a closed port, while the others are paths
        // on the test's own server.
        std::string path =
            c.documentPath.rfind("http", 0) == 0 ? c.documentPath : server->Url(c.documentPath);
        setenv("SKYLIFT_HOUSE_ADS_URL", path.c_str(), 1);
        engine->LoadSceneNow("MainMenu");
        for (HttpOptions* o : {&CustomAds::instance->documentRequest, &CustomAds::instance->pictureRequest}) {
            o->connectTimeoutMs = 1000;
            o->timeoutMs = 1500;
        }
        // The frames go on while the download is under way or stuck.
        Frames(30);
        Settle();
        EXPECT_EQ(CustomAds::instance->jsonData.has_value(), c.documentKept);
        EXPECT_FALSE(Shown("HouseAds")) << "no house ad is ready: no empty panel";
        for (int i : {0, 1}) {
            EXPECT_FALSE(SlotImage(i).Enabled()) << "slot " << i;
            // "NULL" is the link of a slot that never received an ad.
            EXPECT_EQ(Slot(i).myLink, "NULL");
        }
        EXPECT_TRUE(log.HasContaining(LogLevel::Info, "CustomAds: ")) << "the failure is logged";
        // Bad outside content is logged as information and must not appear as an error of the
        // game.
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    }
}

TEST_F(HouseAds, TheGameNeverWaitsOnAStuckServer) {
    SetDocument({{"/a.png", "https://example.com/a"}});
    documentMode = Reply::Mode::Hang;
    setenv("SKYLIFT_HOUSE_ADS_URL", server->Url("/house.json").c_str(), 1);
    engine->LoadSceneNow("MainMenu");
    // Launch is not used here because its Settle would wait for the request to end. The limit is
    // long enough that 200 frames which do not block finish well before it.
    CustomAds::instance->documentRequest.timeoutMs = 5000;
    // Were a frame to wait for the answer, the request would be over once the frames are.
    Frames(200);
    EXPECT_EQ(HttpRequestsInFlight(), 1u);
    EXPECT_FALSE(CustomAds::instance->jsonData.has_value());
}

TEST_F(HouseAds, HostileAddressesAreNeverOpened) {
    struct Case {
        const char* adurl;
        bool opens;
    };
    const Case cases[] = {
        {"-x", false},
        {"--new-window=file:///etc/passwd", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--flag", false},
        {"NULL", false},
        {"", false},
        // Shell characters do no harm: the address goes to the opener as one argument, no shell.
        {"https://example.com/$(reboot);`id`|x&y", true},
        {"https://example.com/ok", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adurl);
        TearDown();
        SetUp();
        SetDocument({{"/a.png", c.adurl}});
        Launch();
        // The picture must show first. The entry is thus accepted whatever its address, and the
        // decision whether to open it falls at the tap.
        ASSERT_EQ(ShownWidth(0), 256);
        Tap("Slot0");
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(opened[0], c.adurl);
        }
    }
}

// The panel ("OUR OTHER GAMES") shows only with a house ad in it: not while its pictures fail,
// and as soon as one has arrived on a later opening of the menu, each slot fetching once.
TEST_F(HouseAds, ThePanelWaitsForAHouseAdToShow) {
    SetDocument({{"/a.png", "https://example.com/a"}});
    {
        std::lock_guard lock(mutex);
        picturesFail = true;
    }
    Launch();
    // The document did arrive, so only the missing pictures can be keeping the panel hidden.
    ASSERT_TRUE(CustomAds::instance->jsonData.has_value());
    EXPECT_FALSE(Shown("HouseAds")) << "no picture: no empty panel";
    EXPECT_EQ(server->Requests("/a.png"), 2) << "each slot tried its picture";
    {
        std::lock_guard lock(mutex);
        picturesFail = false;
    }
    Go("Game");
    Go("MainMenu");
    Settle();
    EXPECT_TRUE(Shown("HouseAds"));
    EXPECT_EQ(ShownWidth(0), 256);
    EXPECT_EQ(ShownWidth(1), 256);
    EXPECT_EQ(server->Requests("/a.png"), 4) << "once more per slot, not again when the panel shows";
}

TEST_F(HouseAds, WithoutAnAddressNothingIsFetchedAndThePanelStaysHidden) {
    LogCapture log;
    // Opens the menu without Launch, which would set an address.
    Open("MainMenu");
    Settle();
    Go("Game");
    Go("MainMenu");
    Settle();
    EXPECT_FALSE(Shown("HouseAds"));
    size_t lines = 0;
    // Counts matching lines over both openings of the menu, so a message repeated on the second
    // opening would make 2.
    for (const auto& e : log.Entries()) lines += e.text.find("no house-ads address") != std::string::npos;
    EXPECT_EQ(lines, 1u) << "one line says so";
    EXPECT_EQ(HttpRequestsInFlight(), 0u);
}

}  // namespace

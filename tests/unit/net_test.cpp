// HTTP GET against a local server started by the test, JSON reading and picture decoding:
// the answers the game expects, and the faults that outside content can bring.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/Log.h"
#include "local_http_server.h"
#include "net/Http.h"
#include "net/ImageDecode.h"
#include "net/Json.h"

using namespace sky;
using adstest::LocalHttpServer;
using adstest::Reply;

namespace {

// Checks the network and content readers mostly by tables of bad input, each row naming a part of
// the error text it must produce. The Http tests start a local server whose answer depends on the
// path alone, send requests with short limits and wait for them with Finish() before reading any
// result. The Json and Pictures tests need no server: they hand bytes straight to the parser or
// decoder. Good input is tried beside the bad, so a reader that refuses everything would fail too.
// The picture files come from the asset folder, and their sizes are written into the expectations.
std::string ReadAsset(const std::string& name) {
    return adstest::ReadFile(std::string(SKY_ASSET_DIR) + "/ads/" + name);
}

// A PNG signature and header chunk claiming a size, with no picture data after it.
std::string PngHeader(uint32_t w, uint32_t h) {
    // The length is given explicitly, here and for the five bytes below, because a plain literal
    // would end at its first zero byte.
    std::string s("\x89PNG\r\n\x1a\n", 8);
    // Appends a 32-bit number with its highest byte first, as PNG stores them: 60000 is 0xEA60 and
    // becomes 00 00 EA 60.
    auto be = [&](uint32_t v) {
        for (int shift : {24, 16, 8, 0}) s += char((v >> shift) & 0xff);
    };
    // The chunk's length counts only its data: 4 bytes of width, 4 of height and the 5 that
    // follow, without the name or the CRC.
    be(13);
    s += "IHDR";
    be(w);
    be(h);
    s += std::string("\x08\x06\x00\x00\x00", 5);
    be(0);  // CRC, never reached
    return s;
}

// Waits (bounded) for a request to end; the requests themselves carry short timeouts.
bool Finish(const std::shared_ptr<HttpRequest>& r) { return r->WaitFor(std::chrono::seconds(10)); }

// Limits small enough for a test: a request gives up after 1.5 s, well within the 10 s Finish()
// allows, and a body over 65536 bytes is refused.
HttpOptions Quick() {
    HttpOptions o;
    o.connectTimeoutMs = 1000;
    o.timeoutMs = 1500;
    o.maxBytes = 64 * 1024;
    return o;
}

// The server is a member, so each test starts its own and the request counts begin at zero.
class Http : public ::testing::Test {
protected:
    void SetUp() override { SetLogToStderr(false); }

    LocalHttpServer server{[](const std::string& path) -> Reply {
        // 102400 bytes, well over the 65536 that Quick() allows.
        const std::string big(100 * 1024, 'x');
        if (path == "/doc") return Reply::Text(R"({"adsUnits": []})");
        if (path == "/404") return Reply::Status(404);
        if (path == "/500") return Reply::Status(500);
        if (path == "/cut") {
            Reply r = Reply::Text(std::string(2000, 'y'));
            r.mode = Reply::Mode::CutMidBody;
            return r;
        }
        // Data keeps trickling in here, so only a limit on the whole request can end it; one on
        // silence alone might not.
        if (path == "/drip") {
            Reply r = Reply::Text(std::string(60, 'z'));
            r.mode = Reply::Mode::Drip;
            return r;
        }
        if (path == "/hang") {
            Reply r;
            r.mode = Reply::Mode::Hang;
            return r;
        }
        // Without an announced length the size limit can only act on the bytes as they arrive.
        if (path == "/big-nolength") {
            Reply r = Reply::Text(big);
            r.mode = Reply::Mode::NoLength;
            return r;
        }
        if (path == "/big") return Reply::Text(big);
        if (path == "/loop") return Reply::Redirect("/loop");
        // A web answer must not be able to lead the client to a local file, so the scheme has to
        // be checked on redirects as well as on the first address.
        if (path == "/to-file") return Reply::Redirect("file:///etc/passwd");
        if (path == "/to-doc") return Reply::Redirect("/doc");
        if (path == "/picture") {
            Reply r = Reply::Text(ReadAsset("icon_rotor_rush.png"), "image/png");
            return r;
        }
        return Reply::Status(404);
    }};
};

TEST_F(Http, AnswersArriveWithoutTheCallerWaiting) {
    auto r = HttpGet(server.Url("/doc"), Quick());
    ASSERT_TRUE(Finish(r));
    EXPECT_FALSE(r->IsNetworkError());
    EXPECT_FALSE(r->IsHttpError());
    EXPECT_EQ(r->ResponseCode(), 200);
    EXPECT_EQ(r->Text(), R"({"adsUnits": []})");
    EXPECT_EQ(r->Error(), "");

    auto redirected = HttpGet(server.Url("/to-doc"), Quick());
    ASSERT_TRUE(Finish(redirected));
    EXPECT_EQ(redirected->Text(), R"({"adsUnits": []})") << "a redirect to http is followed";

    // A server that never answers: the call returns at once, and the request goes on.
    HttpOptions slow = Quick();
    // The longer limit keeps the request running while Done() is checked; with the server silent,
    // nothing else would end it before Abort().
    slow.timeoutMs = 3000;
    auto hanging = HttpGet(server.Url("/hang"), slow);
    EXPECT_FALSE(hanging->Done());
    hanging->Abort();
    ASSERT_TRUE(Finish(hanging));
    EXPECT_TRUE(hanging->IsNetworkError());
}

// An HTTP error means that an answer arrived with a bad status; a network error means that no
// usable answer arrived. Each row expects exactly one of the two. The text is matched in part, and
// "imed out" leaves off its first letter so that either case fits.
TEST_F(Http, FaultsEndAsErrorsWithinTheirLimits) {
    struct Case {
        std::string url;
        bool network, http;
        const char* errorPart;
    };
    const Case cases[] = {
        {server.Url("/404"), false, true, "HTTP/1.1 404 Not Found"},
        {server.Url("/500"), false, true, "500"},
        {"http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort()) + "/doc", true, false, ""},
        {server.Url("/cut"), true, false, ""},
        {server.Url("/drip"), true, false, "imed out"},
        {server.Url("/big-nolength"), true, false, "larger than"},
        {server.Url("/big"), true, false, "larger than"},
        {server.Url("/loop"), true, false, "redirect"},
        {server.Url("/to-file"), true, false, ""},
        {"file:///etc/passwd", true, false, "only http and https"},
        {"ftp://127.0.0.1/x", true, false, "only http and https"},
        {"javascript:alert(1)", true, false, "only http and https"},
        {"-x", true, false, "only http and https"},
        {"http://127.0.0.1/a b", true, false, "space"},
        {"http://", true, false, "no host"},
        {"", true, false, "no address"},
    };
    std::vector<std::shared_ptr<HttpRequest>> requests;
    // All requests are started before the first is awaited, so the slow ones run out their time
    // side by side rather than one after another.
    for (const Case& c : cases) requests.push_back(HttpGet(c.url, Quick()));
    for (size_t i = 0; i < requests.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.url);
        ASSERT_TRUE(Finish(requests[i]));
        EXPECT_EQ(requests[i]->IsNetworkError(), c.network) << requests[i]->Error();
        EXPECT_EQ(requests[i]->IsHttpError(), c.http);
        EXPECT_NE(requests[i]->Error(), "");
        EXPECT_NE(requests[i]->Error().find(c.errorPart), std::string::npos) << requests[i]->Error();
        // Only network errors are held to an empty body, since a 404 or 500 is a complete answer.
        if (c.network) {
            EXPECT_EQ(requests[i]->Text(), "") << "no partial body is handed on";
        }
    }
    // The server's own count shows that the client stopped: 1 + 5 = 6 requests, and no seventh was
    // sent.
    EXPECT_EQ(server.Requests("/loop"), 6) << "the first request and five redirects";
    EXPECT_EQ(HttpRequestsInFlight(), 0u);
}

TEST_F(Http, APictureIsDecodedOnTheNetworkThread) {
    HttpOptions o = Quick();
    o.decodePicture = true;
    auto good = HttpGet(server.Url("/picture"), o);
    ASSERT_TRUE(Finish(good));
    ASSERT_NE(good->DecodedPicture(), nullptr) << good->PictureError();
    EXPECT_EQ(good->DecodedPicture()->width, 256);
    // That is 262144 bytes, four times the 65536 that Quick() sets, so the size limit applies to
    // the download and not to the decoded picture.
    EXPECT_EQ(good->DecodedPicture()->rgba.size(), 256u * 256u * 4u);
    // The download itself is fine here; that the bytes are no picture is reported through
    // PictureError() instead.
    auto notPicture = HttpGet(server.Url("/doc"), o);
    ASSERT_TRUE(Finish(notPicture));
    EXPECT_EQ(notPicture->DecodedPicture(), nullptr);
    EXPECT_NE(notPicture->PictureError(), "");
}

// Nesting is allowed to a depth of 32 and refused at 33. The row of 33 opening braces is also bad
// syntax, yet the depth error is expected, so the depth has to be checked before the parser gets
// to complain.
TEST(Json, RefusesWhatItCannotReadSafely) {
    std::string error;
    EXPECT_TRUE(ParseJson(R"({"a": [1, {"b": "c"}]})", &error).has_value());
    struct Case {
        std::string text;
        const char* errorPart;
    };
    const Case cases[] = {
        {"{\"a\": ", "parse"},
        {"{\"a\": 1,}", "parse"},
        {"", "parse"},
        {std::string(100000, '[') + std::string(100000, ']'), "deeper than 32"},
        {std::string(33, '{'), "deeper than 32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        // Cleared for each row, so that a message left from the row before cannot satisfy the
        // check.
        error.clear();
        EXPECT_FALSE(ParseJson(c.text, &error).has_value());
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
    // Brackets inside strings are not nesting.
    EXPECT_TRUE(ParseJson("[\"" + std::string(100, '[') + "\"]", &error).has_value());
    // Exactly at the limit, which must still be accepted.
    std::string deepest = std::string(32, '[') + std::string(32, ']');
    EXPECT_TRUE(ParseJson(deepest, &error).has_value());

    nlohmann::json doc = *ParseJson(R"({"s": "x", "n": 3, "a": [], "o": {}})", &error);
    // The member readers answer null, or an empty optional for numbers, both when the member is
    // missing and when it has another type. A caller needs only that one check before use.
    EXPECT_NE(JsonStringMember(doc, "s"), nullptr);
    EXPECT_EQ(JsonStringMember(doc, "n"), nullptr);
    EXPECT_EQ(JsonStringMember(doc, "missing"), nullptr);
    EXPECT_NE(JsonArrayMember(doc, "a"), nullptr);
    EXPECT_EQ(JsonArrayMember(doc, "o"), nullptr);
    EXPECT_NE(JsonObjectMember(doc, "o"), nullptr);
    EXPECT_EQ(JsonNumberMember(doc, "n"), 3.0);
    EXPECT_FALSE(JsonNumberMember(doc, "s").has_value());
    EXPECT_EQ(JsonStringMember(nlohmann::json::array(), "s"), nullptr) << "not an object";
}

// The size limit of 2048 applies to each side. A header claiming 60000 x 60000 would need 14.4 GB
// at four bytes a pixel, so it has to be refused before any memory is taken for the picture; 2049
// tests the first width over the limit.
TEST(Pictures, SizesAreCheckedFromTheHeaderBeforeDecoding) {
    const std::string png = ReadAsset("icon_rotor_rush.png");
    const std::string jpeg = ReadAsset("house_harbour_haul.jpg");
    std::string error;
    auto decoded = DecodePicture(png, 2048, &error);
    ASSERT_NE(decoded, nullptr) << error;
    EXPECT_EQ(decoded->width, 256);
    EXPECT_EQ(decoded->height, 256);
    auto photo = DecodePicture(jpeg, 2048, &error);
    ASSERT_NE(photo, nullptr) << error;
    EXPECT_EQ(photo->width, 512);
    EXPECT_EQ(photo->rgba.size(), 512u * 512u * 4u);

    struct Case {
        const char* name;
        std::string bytes;
        const char* errorPart;
    };
    const Case cases[] = {
        {"claims 60000x60000", PngHeader(60000, 60000), "larger than 2048x2048"},
        {"claims 2049 wide", PngHeader(2049, 16), "larger than"},
        {"claims 0 high", PngHeader(16, 0), "empty"},
        {"truncated", png.substr(0, png.size() / 2), "cannot be decoded"},
        {"header only", png.substr(0, 20), "cut short"},
        {"a JPEG cut in its markers", jpeg.substr(0, 40), "JPEG"},
        {"text", "{\"adsUnits\": []}", "not a PNG or JPEG"},
        {"a GIF", "GIF89a\x01\x00\x01\x00", "not a PNG or JPEG"},
        {"nothing", "", "not a PNG or JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        error.clear();
        EXPECT_EQ(DecodePicture(c.bytes, 2048, &error), nullptr);
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        error.clear();
        EXPECT_FALSE(CheckPicture(c.bytes, 2048, &error));
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        // The limit is on the source picture: a wanted size of only 64 x 64 does not let an
        // oversized one through.
        EXPECT_EQ(DecodePictureToFit(c.bytes, 2048, 64, 64, &error), nullptr);
    }
    EXPECT_TRUE(CheckPicture(png, 2048, &error));
    PictureHeader header;
    // Reading the header applies no limit of its own; it reports the claimed 60000, and judging it
    // is left to the caller.
    ASSERT_TRUE(ReadPictureHeader(PngHeader(60000, 60000), &header, &error));
    EXPECT_EQ(header.width, 60000);
    ASSERT_TRUE(ReadPictureHeader(jpeg, &header, &error));
    EXPECT_EQ(header.format, PictureFormat::Jpeg);
    EXPECT_EQ(header.height, 512);
}

// Shrunk to fit a size, keeping the picture's shape, each pixel the average of the block of
// pixels it covers; never enlarged.
TEST(Pictures, DecodedToFitASize) {
    std::string error;
    for (const char* name : {"icon_rotor_rush.png", "house_harbour_haul.jpg"}) {
        SCOPED_TRACE(name);
        const std::string bytes = ReadAsset(name);
        auto full = DecodePicture(bytes, 2048, &error);
        ASSERT_NE(full, nullptr) << error;
        struct Case {
            int width, height, expectWidth, expectHeight;
        };
        // One side serves for both directions because both pictures are square, 256 and 512
        // pixels.
        const int side = full->width;
        // The tighter direction decides and the scale stops at 1. For a side of 256: a 64 x 64 box
        // gives 64 x 64, 256 x 128 gives 128 x 128, and 512 x 768 leaves the picture at 256 x 256.
        const Case cases[] = {{side / 4, side / 4, side / 4, side / 4},
                              {side, side / 2, side / 2, side / 2},
                              {side * 2, side * 3, side, side}};
        for (const Case& c : cases) {
            auto fitted = DecodePictureToFit(bytes, 2048, c.width, c.height, &error);
            ASSERT_NE(fitted, nullptr) << error;
            EXPECT_EQ(fitted->width, c.expectWidth);
            EXPECT_EQ(fitted->height, c.expectHeight);
            ASSERT_EQ(fitted->rgba.size(), size_t(fitted->width) * size_t(fitted->height) * 4);
        }
        // A quarter's size: each pixel the average of a 4 x 4 block.
        auto quarter = DecodePictureToFit(bytes, 2048, side / 4, side / 4, &error);
        ASSERT_NE(quarter, nullptr);
        // Samples the corners, where a wrong block offset would run past the edge, and some points
        // inside; 13 and 29 lie within the 64 pixels of the smaller quarter picture.
        for (int y : {0, 13, side / 4 - 1})
            for (int x : {0, 29, side / 4 - 1})
                for (int k = 0; k < 4; ++k) {
                    // Each channel is summed by itself, alpha included, with no weighting of
                    // colour by alpha. Sixteen values of at most 255 add up to 4080 at most.
                    int sum = 0;
                    for (int dy = 0; dy < 4; ++dy)
                        for (int dx = 0; dx < 4; ++dx)
                            sum += full->rgba[(size_t(y * 4 + dy) * size_t(side) + size_t(x * 4 + dx)) * 4 +
                                              size_t(k)];
                    // Adding 8 before dividing by 16 rounds to the nearest value, halves upwards:
                    // a sum of 24 (1.5) gives 2, and 23 gives 1.
                    EXPECT_EQ(quarter->rgba[(size_t(y) * size_t(side / 4) + size_t(x)) * 4 + size_t(k)],
                              (sum + 8) / 16)
                        << x << "," << y << " channel " << k;
                }
    }
}

}  // namespace

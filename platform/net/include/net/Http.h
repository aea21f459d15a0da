#pragma once
// HTTP GET for content that comes from outside the game (the house-ads document and its
// pictures, an ad catalogue). Requests run on one network thread over libcurl's multi
// interface (in a browser: the browser's fetch, answered between frames, HttpFetch.cpp); the
// main loop only looks at Done() and reads the result, so no frame ever waits on the network.
// A waiting routine polls it:
//
//   auto request = sky::HttpGet(url, options);
//   while (!request->Done()) co_await sky::NextFrame();
//   if (request->IsNetworkError() || request->IsHttpError()) sky::LogInfo(request->Error());
//
// Hardened, since addresses and answers are outside input: http and https only, also on
// redirects; at most `maxRedirects` redirects; connect and total timeouts; a size cap enforced
// while the body arrives (whatever Content-Length says); no proxy for local addresses; no
// compressed bodies. A picture can be decoded on the network thread too (see ImageDecode.h).

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "core/Picture.h"

namespace sky {

struct HttpOptions {
    size_t maxBytes = 1u << 20;  ///< a larger body fails the request
    long connectTimeoutMs = 5000;
    long timeoutMs = 15000;  ///< the whole request, redirects included
    long maxRedirects = 5;
    /// Decode the body as a PNG or JPEG picture (no side above maxPictureSide) on the
    /// network thread; the result is DecodedPicture() or PictureError().
    bool decodePicture = false;
    int maxPictureSide = 2048;
};

class HttpRequest {
public:
    explicit HttpRequest(std::string url, HttpOptions options) : url_(std::move(url)), options_(options) {}

    const std::string& Url() const { return url_; }
    const HttpOptions& Options() const { return options_; }

    /// True once the request ended, whichever way. Everything below is valid from then on.
    bool Done() const { return done_.load(std::memory_order_acquire); }
    /// No answer: a refused address, no connection, a timeout, a body cut off or too large.
    bool IsNetworkError() const { return networkError_; }
    /// An answer with a status of 400 or more.
    bool IsHttpError() const { return responseCode_ >= 400; }
    /// The last status code received (0 when none).
    long ResponseCode() const { return responseCode_; }
    /// What went wrong ("" when nothing did): the transfer error or the status line.
    const std::string& Error() const { return error_; }
    /// The body, as text or as bytes.
    const std::string& Text() const { return body_; }
    /// With HttpOptions::decodePicture: the picture, or null with PictureError() set.
    std::shared_ptr<const Picture> DecodedPicture() const { return picture_; }
    const std::string& PictureError() const { return pictureError_; }

    /// Blocks the calling thread until Done() or the time is up (worker threads only; the
    /// main loop polls Done()). Returns Done(). In a browser it never waits.
    bool WaitFor(std::chrono::milliseconds timeout) const;
    /// Ends the request soon with a network error (nothing happens once it is done).
    void Abort();

private:
    friend class HttpClient;
    void Finish();

    std::string url_;
    HttpOptions options_;
    std::atomic<bool> done_{false};
    std::atomic<bool> abortRequested_{false};
    bool networkError_ = false;
    long responseCode_ = 0;
    std::string error_, body_, statusLine_;
    std::shared_ptr<const Picture> picture_;
    std::string pictureError_;
    bool tooLarge_ = false;
};

/// Starts a GET. An address that is not http or https (or is malformed) ends at once with a
/// network error; the request is still returned, already done.
std::shared_ptr<HttpRequest> HttpGet(std::string url, HttpOptions options = {});

/// Requests that are started but not done.
size_t HttpRequestsInFlight();

}  // namespace sky

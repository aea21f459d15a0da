// HTTP GET in the browser: emscripten's fetch, whose callbacks run on the main thread between
// frames, so the page needs no threads. The same checks and limits as the desktop backend: the
// address is checked before anything is sent, the total time is capped, a body over the size
// cap (announced or received) fails the request, and pictures are decoded here once they have
// arrived. The browser follows redirects itself and keeps them to http and https; it does not
// let a page count them.
#include <emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "UrlCheck.h"
#include "net/Http.h"
#include "net/ImageDecode.h"

namespace sky {

namespace {

// Stops a transfer for good: its handlers are dropped first, so nothing the browser still
// delivers can write into the fetch record once it is freed (closing alone would not stop
// the browser's own request).
EM_JS(void, sky_fetch_stop, (int id), {
    var xhr = Fetch.xhrs[id - 1];
    if (!xhr) return;
    xhr.onload = xhr.onerror = xhr.ontimeout = xhr.onprogress = xhr.onreadystatechange = null;
    xhr.abort();
});

constexpr unsigned short kFetchDone = 4;

}  // namespace

class HttpClient {
public:
    static HttpClient& Get() {
        static HttpClient client;
        return client;
    }

    void Start(std::shared_ptr<HttpRequest> request) {
        ++inFlight_;
        if (std::string why = CheckHttpUrl(request->url_); !why.empty()) {
            Fail(*request, "refused address: " + why);
            return;
        }
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = unsigned(std::max(0L, request->options_.timeoutMs));
        attr.onsuccess = &HttpClient::OnDone;
        attr.onerror = &HttpClient::OnDone;
        attr.onprogress = &HttpClient::OnProgress;
        // The callbacks find their request by number.
        const uintptr_t id = nextId_++;
        attr.userData = reinterpret_cast<void*>(id);
        Transfer& t = live_[id];
        t.request = request;
        t.fetch = emscripten_fetch(&attr, request->url_.c_str());
        if (!t.fetch) {
            live_.erase(id);
            Fail(*request, "cannot start a transfer");
        }
    }

    void Abort(HttpRequest& request) {
        for (auto it = live_.begin(); it != live_.end(); ++it)
            if (it->second.request.get() == &request) {
                Stop(it, "request aborted");
                return;
            }
    }

    size_t InFlight() const { return inFlight_; }

private:
    struct Transfer {
        std::shared_ptr<HttpRequest> request;
        emscripten_fetch_t* fetch = nullptr;
    };
    using Live = std::map<uintptr_t, Transfer>;

    void Finished(HttpRequest& request) {
        request.done_.store(true, std::memory_order_release);
        --inFlight_;
    }

    void Fail(HttpRequest& request, std::string why) {
        request.networkError_ = true;
        request.error_ = std::move(why);
        request.body_.clear();
        Finished(request);
    }

    // Ends a transfer that is under way with a network error.
    void Stop(Live::iterator it, std::string why) {
        Transfer t = std::move(it->second);
        live_.erase(it);
        sky_fetch_stop(int(t.fetch->id));
        t.fetch->readyState = kFetchDone;  // closing then reports nothing more
        emscripten_fetch_close(t.fetch);
        Fail(*t.request, std::move(why));
    }

    static std::string StatusError(const emscripten_fetch_t* fetch) {
        return "HTTP " + std::to_string(fetch->status) +
               (fetch->statusText[0] ? std::string(" ") + fetch->statusText : std::string());
    }

    // The end of a transfer, whichever way it went.
    static void OnDone(emscripten_fetch_t* fetch) {
        HttpClient& client = Get();
        auto it = client.live_.find(reinterpret_cast<uintptr_t>(fetch->userData));
        if (it == client.live_.end()) return;
        std::shared_ptr<HttpRequest> request = std::move(it->second.request);
        client.live_.erase(it);
        HttpRequest& r = *request;
        r.responseCode_ = fetch->status;
        if (fetch->status == 0) {
            emscripten_fetch_close(fetch);
            client.Fail(r, "no answer (refused, unreachable, not allowed to this page, or timed out)");
            return;
        }
        if (uint64_t(fetch->numBytes) > r.options_.maxBytes) {
            emscripten_fetch_close(fetch);
            client.Fail(r, TooLarge(r));
            return;
        }
        if (r.responseCode_ >= 400) {
            r.error_ = StatusError(fetch);
        } else {
            r.body_.assign(fetch->data, size_t(fetch->numBytes));
            if (r.options_.decodePicture)
                r.picture_ = DecodePicture(r.body_, r.options_.maxPictureSide, &r.pictureError_);
        }
        emscripten_fetch_close(fetch);
        client.Finished(r);
    }

    static void OnProgress(emscripten_fetch_t* fetch) {
        HttpClient& client = Get();
        auto it = client.live_.find(reinterpret_cast<uintptr_t>(fetch->userData));
        if (it == client.live_.end()) return;
        const HttpRequest& r = *it->second.request;
        // Whatever the length header says, the bytes received so far count too.
        const uint64_t seen = std::max<uint64_t>(fetch->totalBytes, fetch->dataOffset + fetch->numBytes);
        if (seen > r.options_.maxBytes) client.Stop(it, TooLarge(r));
    }

    static std::string TooLarge(const HttpRequest& r) {
        return "the answer is larger than " + std::to_string(r.options_.maxBytes) + " bytes";
    }

    Live live_;
    uintptr_t nextId_ = 1;
    size_t inFlight_ = 0;
};

std::shared_ptr<HttpRequest> HttpGet(std::string url, HttpOptions options) {
    auto request = std::make_shared<HttpRequest>(std::move(url), options);
    HttpClient::Get().Start(request);
    return request;
}

// Nothing may block the browser's main thread: the answer arrives between frames, so a wait
// only reports whether it already has.
bool HttpRequest::WaitFor(std::chrono::milliseconds) const { return Done(); }

void HttpRequest::Abort() {
    if (Done()) return;
    HttpClient::Get().Abort(*this);
}

size_t HttpRequestsInFlight() { return HttpClient::Get().InFlight(); }

}  // namespace sky

/*
 * Fetches web addresses in the background and gives the caller a shared request object to watch.
 * HttpGet queues the request, Run picks it up, Begin turns it into a curl transfer, the callbacks
 * gather status line and body, and Complete records the outcome. Finished then sets the done flag,
 * so results must be written before it and read only after it. The queue, stop flag and in-flight
 * count cross threads under one mutex.
 */
#include "net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "UrlCheck.h"
#include "net/ImageDecode.h"

namespace sky {

// The network thread: one curl multi handle that runs every transfer. The main thread only
// hands requests over and reads results once a request is marked done.
class HttpClient {
public:
    static HttpClient& Get() {
        static HttpClient client;
        return client;
    }

    void Start(std::shared_ptr<HttpRequest> request) {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        incoming_.push_back(std::move(request));
        ++inFlight_;
        // Cuts the poll in Run short; an idle thread could otherwise sleep up to 1000 ms before
        // taking the request. While multi_ is still null no wake is needed, since Run empties the
        // queue before its first poll.
        if (multi_) curl_multi_wakeup(multi_);
    }

    void Wake() {
        std::lock_guard lock(mutex_);
        if (multi_) curl_multi_wakeup(multi_);
    }

    size_t InFlight() {
        std::lock_guard lock(mutex_);
        return inFlight_;
    }

    // True if the request is done by the timeout. Any request's end wakes the waiter, which then
    // checks its own request again.
    bool WaitFor(const HttpRequest& request, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return doneCv_.wait_for(lock, timeout, [&] { return request.Done(); });
    }

    void Finished(HttpRequest& request) {
        {
            std::lock_guard lock(mutex_);
            // Set under the mutex that WaitFor holds while checking, so the change cannot slip
            // between its check and its sleep and lose the wake-up.
            request.done_.store(true, std::memory_order_release);
            --inFlight_;
        }
        doneCv_.notify_all();
    }

    ~HttpClient() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            if (multi_) curl_multi_wakeup(multi_);
        }
        // Joined after the lock is released, because Run needs the mutex to see stop_ and to clean
        // up.
        if (thread_.joinable()) thread_.join();
    }

private:
    // Curl keeps raw pointers to this record and its error buffer, so it stays at one heap address
    // until its easy handle is cleaned up.
    struct Transfer {
        std::shared_ptr<HttpRequest> request;
        CURL* easy = nullptr;
        char errorBuffer[CURL_ERROR_SIZE] = {};
    };

    HttpClient() { curl_global_init(CURL_GLOBAL_DEFAULT); }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        HttpRequest& r = *t->request;
        size_t n = size * count;
        if (r.abortRequested_.load(std::memory_order_relaxed)) return 0;
        // Checked before appending: with a cap of 100 and 90 bytes held, a chunk of 10 fits, while
        // 11 ends the transfer. The flag lets Complete tell this from other write errors.
        if (r.body_.size() + n > r.options_.maxBytes) {
            r.tooLarge_ = true;
            return 0;  // ends the transfer with a write error
        }
        r.body_.append(data, n);
        return n;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        std::string line(data, n);
        if (line.rfind("HTTP/", 0) == 0) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
            // Only the status line of the answer that counts (after redirects) is kept.
            t->request->statusLine_ = line.substr(0, 200);
            // A new status line starts a new answer, so bytes of an earlier one must not stay in
            // front of its body.
            t->request->body_.clear();
        }
        return n;
    }

    // A non-zero result makes curl end the transfer, so an abort works even while no body data
    // arrives.
    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* t = static_cast<Transfer*>(user);
        return t->request->abortRequested_.load(std::memory_order_relaxed) ? 1 : 0;
    }

    void Begin(std::shared_ptr<HttpRequest> request) {
        if (std::string why = CheckHttpUrl(request->url_); !why.empty()) {
            request->networkError_ = true;
            request->error_ = "refused address: " + why;
            // Refused requests must pass through Finished too, or waiters would sit out their
            // timeout and the count would stay too high.
            Finished(*request);
            return;
        }
        auto t = std::make_unique<Transfer>();
        t->request = std::move(request);
        const HttpOptions& o = t->request->options_;
        CURL* e = curl_easy_init();
        if (!e) {
            t->request->networkError_ = true;
            t->request->error_ = "cannot start a transfer";
            Finished(*t->request);
            return;
        }
        t->easy = e;
        curl_easy_setopt(e, CURLOPT_URL, t->request->url_.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, o.maxRedirects);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, o.connectTimeoutMs);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, o.timeoutMs);
        // Catches an announced length over the cap; OnBody counts what really arrives.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(o.maxBytes));
        // Keeps curl from using signals for timeouts, which are unsafe with several threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Skylift");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpClient::OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpClient::OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &HttpClient::OnProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
        // Curl calls OnProgress only with this switched off.
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        curl_multi_add_handle(multi_, e);
        transfers_.push_back(std::move(t));
    }

    void Complete(CURL* easy, CURLcode code) {
        auto it =
            std::find_if(transfers_.begin(), transfers_.end(), [&](auto& t) { return t->easy == easy; });
        if (it == transfers_.end()) return;
        std::unique_ptr<Transfer> t = std::move(*it);
        transfers_.erase(it);
        HttpRequest& r = *t->request;
        long status = 0;
        // Read before the cleanup below frees the handle.
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
        r.responseCode_ = status;
        if (code != CURLE_OK) {
            r.networkError_ = true;
            if (r.tooLarge_ || code == CURLE_FILESIZE_EXCEEDED)
                r.error_ = "the answer is larger than " + std::to_string(r.options_.maxBytes) + " bytes";
            else if (r.abortRequested_)
                r.error_ = "request aborted";
            else
                r.error_ =
                    t->errorBuffer[0] ? std::string(t->errorBuffer) : std::string(curl_easy_strerror(code));
            // A failed transfer leaves no partial body behind.
            r.body_.clear();
        } else if (status >= 400) {
            // An HTTP error such as 404 sets error_ but not networkError_, and the body is kept.
            r.error_ = r.statusLine_.empty() ? "HTTP error " + std::to_string(status) : r.statusLine_;
        } else if (r.options_.decodePicture) {
            // Decoding runs on the network thread, before the request counts as done.
            r.picture_ = DecodePicture(r.body_, r.options_.maxPictureSide, &r.pictureError_);
        }
        Finished(r);
    }

    void Run() {
        {
            std::lock_guard lock(mutex_);
            multi_ = curl_multi_init();
        }
        while (true) {
            std::vector<std::shared_ptr<HttpRequest>> incoming;
            {
                std::lock_guard lock(mutex_);
                if (stop_) break;
                // Swapping keeps the lock short, and Begin must run without it: Finished locks the
                // same mutex.
                incoming.swap(incoming_);
            }
            for (auto& r : incoming) Begin(std::move(r));
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi_, &left))
                if (m->msg == CURLMSG_DONE) Complete(m->easy_handle, m->data.result);
            // Aborted requests stop at their next callback; the poll wakes at least every 100 ms.
            curl_multi_poll(multi_, nullptr, 0, transfers_.empty() ? 1000 : 100, nullptr);
        }
        // Transfers cut off by the stop still finish, with an error, so their waiters are
        // released.
        for (auto& t : transfers_) {
            curl_multi_remove_handle(multi_, t->easy);
            curl_easy_cleanup(t->easy);
            t->request->networkError_ = true;
            t->request->error_ = "the network stopped";
            Finished(*t->request);
        }
        transfers_.clear();
        {
            std::lock_guard lock(mutex_);
            curl_multi_cleanup(multi_);
            // Cleared under the lock so that Start and Wake never touch the freed handle.
            multi_ = nullptr;
        }
        EndPictureDecodingOnThisThread();
    }

    std::mutex mutex_;
    std::condition_variable doneCv_;
    std::thread thread_;
    CURLM* multi_ = nullptr;
    bool stop_ = false;
    size_t inFlight_ = 0;
    std::vector<std::shared_ptr<HttpRequest>> incoming_;
    std::vector<std::unique_ptr<Transfer>> transfers_;  ///< the network thread's own
};

std::shared_ptr<HttpRequest> HttpGet(std::string url, HttpOptions options) {
    auto request = std::make_shared<HttpRequest>(std::move(url), options);
    HttpClient::Get().Start(request);
    return request;
}

bool HttpRequest::WaitFor(std::chrono::milliseconds timeout) const {
    return HttpClient::Get().WaitFor(*this, timeout);
}

void HttpRequest::Abort() {
    if (Done()) return;
    // Set before the wake, so the callbacks find it; the network thread then ends the request as
    // an error.
    abortRequested_.store(true);
    HttpClient::Get().Wake();
}

size_t HttpRequestsInFlight() { return HttpClient::Get().InFlight(); }

}  // namespace sky

#pragma once
// A small HTTP/1.1 server for tests, on 127.0.0.1 at a port the system picks. Each request is
// answered by the test's route; the reply can also misbehave on purpose (stop mid-body, drip
// a byte a second, send no Content-Length, never answer). Everything it does is bounded: it
// stops and joins its threads when destroyed, and waits at most a few seconds on anything.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace adstest {

struct Reply {
    enum class Mode { Normal, NoLength, CutMidBody, Drip, Hang };
    int status = 200;
    std::string body;
    std::string contentType = "application/octet-stream";
    std::vector<std::pair<std::string, std::string>> headers;
    Mode mode = Mode::Normal;

    static Reply Text(std::string body, std::string type = "application/json") {
        Reply r;
        r.body = std::move(body);
        r.contentType = std::move(type);
        return r;
    }
    static Reply Status(int status) {
        Reply r;
        r.status = status;
        r.body = "status " + std::to_string(status) + "\n";
        r.contentType = "text/plain";
        return r;
    }
    static Reply Redirect(std::string location) {
        Reply r;
        r.status = 302;
        r.headers.push_back({"Location", std::move(location)});
        return r;
    }
};

/// The bytes of a file (empty when it cannot be read): what a route serves.
std::string ReadFile(const std::string& path);

class LocalHttpServer {
public:
    using Route = std::function<Reply(const std::string& path)>;

    explicit LocalHttpServer(Route route);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int Port() const { return port_; }
    /// "http://127.0.0.1:PORT" + path.
    std::string Url(const std::string& path) const;
    /// How many requests asked for this path so far.
    int Requests(const std::string& path) const;

    /// A local port on which nothing listens (a refused connection).
    static int ClosedPort();

private:
    void Accept();
    void Serve(int fd);

    Route route_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::vector<int> openFds_;
    std::map<std::string, int> requests_;
};

}  // namespace adstest

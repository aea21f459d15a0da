/*
 * Runs a small HTTP server on the loopback address, whose replies can also be broken on purpose.
 * One thread accepts connections and starts another thread for each; that thread reads request
 * heads, counts them by path, asks the route for a Reply and sends it in the Reply's mode. The
 * mutex guards the open descriptors, the connection threads and the counts. Waiting loops check
 * stop_ at short intervals, so the destructor can end and join every thread.
 */
#include "local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace adstest {
namespace {

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// send may take only part of the data, so this repeats from the first unsent byte. MSG_NOSIGNAL
// turns a connection closed by the client into a failed send; without it, SIGPIPE could end the
// whole test process.
bool SendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

}  // namespace

// A file that can't be opened gives an empty string, just like an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

LocalHttpServer::LocalHttpServer(Route route) : route_(std::move(route)) {
    listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    addr.sin_port = 0;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, 16) != 0)
        throw std::runtime_error("the test server cannot listen on 127.0.0.1");
    socklen_t len = sizeof addr;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, once the socket is listening and the port is known. Clients can connect as
    // soon as the constructor returns, even before the first accept, because the system queues
    // them.
    acceptor_ = std::thread([this] { Accept(); });
}

LocalHttpServer::~LocalHttpServer() {
    stop_ = true;
    // Once the acceptor has ended, no connection can be added, so the lists below are complete.
    acceptor_.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        // Wakes threads that wait on their sockets. It doesn't close them, as each Serve closes
        // its own descriptor.
        for (int fd : openFds_) shutdown(fd, SHUT_RDWR);
        threads.swap(connections_);
    }
    // Joined without the lock: Serve takes the mutex on its way out, so holding it here would
    // deadlock.
    for (auto& t : threads) t.join();
    close(listenFd_);
}

std::string LocalHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int LocalHttpServer::Requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = requests_.find(path);
    return it == requests_.end() ? 0 : it->second;
}

int LocalHttpServer::ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);  // bound, never listened on: connections are refused
    return ntohs(addr.sin_port);
}

void LocalHttpServer::Accept() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 50 ms limit lets the loop notice stop_ when no client comes.
        if (poll(&p, 1, 50) <= 0) continue;
        int fd = accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        // Held until both lists have their entry. A finished thread stays in connections_ until
        // the destructor joins it.
        std::lock_guard lock(mutex_);
        openFds_.push_back(fd);
        connections_.emplace_back([this, fd] { Serve(fd); });
    }
}

void LocalHttpServer::Serve(int fd) {
    // Kept across requests: bytes that arrive after one head's blank line are the start of the
    // next.
    std::string buffer;
    auto readable = [&](int ms) {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, ms) > 0;
    };
    // The next request's head, or false once the client or the test stops.
    auto readHead = [&](std::string* head) {
        while (true) {
            size_t end = buffer.find("\r\n\r\n");
            if (end != std::string::npos) {
                *head = buffer.substr(0, end);
                buffer.erase(0, end + 4);
                return true;
            }
            if (stop_) return false;
            if (!readable(100)) continue;
            char chunk[4096];
            ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            buffer.append(chunk, size_t(n));
        }
    };
    // Answers one request; false when the connection ends with it.
    auto answer = [&](const std::string& path) {
        // Called on the connection's thread and without the lock, so the route may run on several
        // threads at once.
        Reply r = route_(path);
        std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + Reason(r.status) + "\r\n";
        out += "Content-Type: " + r.contentType + "\r\n";
        for (auto& [k, v] : r.headers) out += k + ": " + v + "\r\n";
        if (r.mode != Reply::Mode::NoLength)
            out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
        // The other modes end the connection after this reply; without a length, that close is
        // what marks the end of the body.
        if (r.mode != Reply::Mode::Normal) out += "Connection: close\r\n";
        out += "\r\n";
        switch (r.mode) {
            case Reply::Mode::Normal:
                return SendAll(fd, out) && SendAll(fd, r.body);
            case Reply::Mode::NoLength:
                if (SendAll(fd, out)) SendAll(fd, r.body);
                return false;
            case Reply::Mode::CutMidBody:
                // The header promises the full size but half is sent: for a body of 10 bytes, 5
                // arrive before the close.
                if (SendAll(fd, out)) SendAll(fd, r.body.substr(0, r.body.size() / 2));
                return false;
            case Reply::Mode::Drip:
                if (!SendAll(fd, out)) return false;
                for (char c : r.body) {
                    if (stop_ || !SendAll(fd, std::string(1, c))) return false;
                    // About one byte a second, slept in ten slices of 100 ms so that stopping
                    // doesn't wait out the full second.
                    for (int i = 0; i < 10 && !stop_; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                return false;
            case Reply::Mode::Hang:
                // Sends nothing, not even the head, until the client sends more or closes, or the
                // server stops.
                while (!stop_ && !readable(100)) {
                }
                return false;
        }
        return false;
    };
    std::string head;
    while (readHead(&head)) {
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, which gives "/a". Without a second
        // space the rest of the head is taken.
        size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
        std::string path = sp1 == std::string::npos ? "" : head.substr(sp1 + 1, sp2 - sp1 - 1);
        {
            std::lock_guard lock(mutex_);
            // Counted before the answer, so a client that has its reply finds the request already
            // in Requests.
            ++requests_[path];
        }
        if (!answer(path)) break;
    }
    {
        std::lock_guard lock(mutex_);
        // Must come before close: the system may reuse the number for a new connection, and the
        // destructor would then shut down a stale entry.
        openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
    }
    shutdown(fd, SHUT_RDWR);
    close(fd);
}

}  // namespace adstest

/*
 * Checks an address, limits how often one is opened, and passes it to a replaceable handler or to
 * the platform's own: a new tab in the browser, xdg-open elsewhere. OpenAddress runs these steps
 * in that order and logs the outcome. The settings and the time of the last opening sit in one
 * mutex-guarded state, and the mutex is released while the handler runs.
 */
#include "system/OpenAddress.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cctype>
#include <chrono>
#include <mutex>
#include <thread>

#include "core/Log.h"

#ifdef __EMSCRIPTEN__
// A new tab that cannot reach back into the game's page; false when the browser blocked it.
EM_JS(int, sky_open_in_new_tab, (const char* address), {
    var tab = window.open(UTF8ToString(address), "_blank");
    if (!tab) return 0;
    tab.opener = null;
    return 1;
});
#else
extern char** environ;
#endif

namespace sky {
namespace {

constexpr size_t kMaxAddressBytes = 2048;
constexpr std::chrono::milliseconds kMinInterval{1000};

// The mutex guards the other fields; lastOpen means something only while opened is true.
struct OpenerState {
    std::mutex mutex;
    std::string marketAddress;
    std::function<bool(const std::string&)> handler;
    bool opened = false;
    std::chrono::steady_clock::time_point lastOpen;
};

OpenerState& State() {
    static OpenerState state;
    return state;
}

// The address as it may appear in the log: printable, short.
std::string ForLog(std::string_view address) {
    std::string out;
    for (char c : address.substr(0, 160)) {
        // As unsigned, bytes from 0x80 up (UTF-8) do not compare as negative and so are not
        // replaced by '?'.
        auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    if (address.size() > 160) out += "...";
    return out;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
    // char first.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

#ifdef __EMSCRIPTEN__
// In the browser the system's handler is a new tab.
bool OpenWithSystemHandler(const std::string& address) { return sky_open_in_new_tab(address.c_str()) != 0; }
#else
bool OpenWithSystemHandler(const std::string& address) {
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(address.c_str()), nullptr};
    pid_t pid = 0;
    // This reports only whether the process started; the exit status of xdg-open is not looked at.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // Reap the handler when it ends so that it leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        // Blocks until the child ends, which is why it has its own detached thread.
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}
#endif

}  // namespace

std::string CheckAddress(std::string_view address, const std::string& marketAddress) {
    // A leading '-' would be read by xdg-open as an option rather than an address.
    if (address.empty() || address.size() > kMaxAddressBytes || address.front() == '-') return "";
    for (char c : address) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return "";
    }
    size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0) return "";
    std::string scheme = Lower(address.substr(0, colon));
    if (scheme == "market") {
        if (marketAddress.empty()) return "";
        // The replacement passes the same checks. The empty second argument refuses a replacement
        // that is itself a market: address, so the recursion goes one level deep at most.
        return CheckAddress(marketAddress, "");
    }
    if (scheme != "http" && scheme != "https") return "";
    std::string_view rest = address.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return "";
    std::string_view host = rest.substr(2);
    // For "//a/b?c" the host is "a"; without a delimiter, npos keeps the whole rest.
    host = host.substr(0, host.find_first_of("/?#"));
    if (host.empty() || host.front() == '@') return "";
    return std::string(address);
}

OpenAddressResult OpenAddress(std::string_view address) {
    auto& s = State();
    std::unique_lock lock(s.mutex);
    std::string checked = CheckAddress(address, s.marketAddress);
    if (checked.empty()) {
        LogWarning("refused to open the address \"" + ForLog(address) + "\"");
        return OpenAddressResult::Refused;
    }
    auto now = std::chrono::steady_clock::now();
    if (s.opened && now - s.lastOpen < kMinInterval) {
        LogWarning("not opening \"" + ForLog(checked) + "\": another address was opened a moment ago");
        return OpenAddressResult::RateLimited;
    }
    // Copied under the lock, so SetAddressHandler may replace the stored one while this one runs.
    auto handler = s.handler;
    // The mutex is not recursive: a handler that called back into these functions would deadlock
    // if it were still held.
    lock.unlock();
    bool ok = handler ? handler(checked) : OpenWithSystemHandler(checked);
    if (!ok) {
        LogWarning("nothing on this system can open \"" + ForLog(checked) + "\"");
        return OpenAddressResult::NoHandler;
    }
    lock.lock();
    s.opened = true;
    // The interval counts from before the handler ran. A failed opening returns earlier and does
    // not start it, so a retry is possible at once.
    s.lastOpen = now;
    LogInfo("opened \"" + ForLog(checked) + "\"");
    return OpenAddressResult::Opened;
}

void SetMarketAddress(std::string address) {
    std::lock_guard lock(State().mutex);
    State().marketAddress = std::move(address);
}

void SetAddressHandler(std::function<bool(const std::string&)> handler) {
    std::lock_guard lock(State().mutex);
    State().handler = std::move(handler);
}

void ResetAddressRateLimit() {
    std::lock_guard lock(State().mutex);
    State().opened = false;
}

}  // namespace sky

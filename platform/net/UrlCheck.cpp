/*
 * Tests an address step by step and returns the reason for the first failure, or an empty string
 * when it passes.
 */
#include "UrlCheck.h"

#include <algorithm>
#include <cctype>

namespace sky {
namespace {
constexpr size_t kMaxUrlBytes = 2048;
}  // namespace

std::string CheckHttpUrl(const std::string& url) {
    if (url.empty()) return "no address";
    if (url.size() > kMaxUrlBytes)
        return "the address is longer than " + std::to_string(kMaxUrlBytes) + " bytes";
    for (char c : url) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters without this cast.
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return "the address holds a space or a control character";
    }
    size_t colon = url.find("://");
    // Without "://" the scheme stays empty and is refused below, so colon is a real position when
    // the host test uses it.
    std::string scheme = url.substr(0, colon == std::string::npos ? 0 : colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (scheme != "http" && scheme != "https") return "only http and https addresses are fetched";
    if (url.size() == colon + 3) return "the address has no host";
    return "";
}

}  // namespace sky

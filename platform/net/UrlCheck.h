#pragma once
// The check every HTTP backend makes of an address before it connects anywhere.

#include <string>

namespace sky {

/// Why an address is refused before any connection is made ("" when it is fine): http and
/// https only, a host, no spaces or control characters, at most 2048 bytes.
std::string CheckHttpUrl(const std::string& url);

}  // namespace sky

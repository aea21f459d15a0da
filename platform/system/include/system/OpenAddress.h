#pragma once
// Opening an address (a web page, the publisher's store page) with the system's handler.
//
// Addresses come from outside (a downloaded document, a per-build setting), so every one is
// checked first: http and https only (market: is mapped to the publisher's web page on desktop),
// no leading '-', no control characters or spaces, a host after "://", at most 2048 bytes.
// An allowed address is handed to the handler as a single argument, never through a shell, and
// at most one address is opened per second. Anything refused is logged.

#include <functional>
#include <string>
#include <string_view>

namespace sky {

enum class OpenAddressResult { Opened, Refused, NoHandler, RateLimited };

/// The address that would be handed to the handler, or "" when it is refused.
/// `marketAddress` replaces any market: address ("" refuses them).
std::string CheckAddress(std::string_view address, const std::string& marketAddress);

/// Checks the address and opens it with the system's handler.
OpenAddressResult OpenAddress(std::string_view address);

/// Where market: addresses lead on this build (the publisher's web page; "" = nowhere).
void SetMarketAddress(std::string address);

/// Replaces the handler (tests, or a phone build's own); it gets the checked address and
/// returns false when nothing could open it. An empty function restores the default, which
/// starts `xdg-open` with the address as its one argument.
void SetAddressHandler(std::function<bool(const std::string&)> handler);

/// Forgets the time of the last opened address (tests).
void ResetAddressRateLimit();

}  // namespace sky

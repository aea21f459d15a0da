#pragma once
// Programming errors assert through a handler that tests can replace.

#include <functional>
#include <string_view>

namespace sky {

using AssertHandler = std::function<void(std::string_view expression, std::string_view file, int line)>;

/// Replaces the handler (the default logs and aborts); returns the previous one.
AssertHandler SetAssertHandler(AssertHandler handler);
void AssertFailed(std::string_view expression, std::string_view file, int line);

}  // namespace sky

#define SKY_ASSERT(cond)                                             \
    do {                                                             \
        if (!(cond)) ::sky::AssertFailed(#cond, __FILE__, __LINE__); \
    } while (0)

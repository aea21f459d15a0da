/*
 * Routes a failed assertion to one replaceable process-wide handler, or logs it and aborts when
 * that handler is empty.
 */
#include "core/Assert.h"

#include <cstdlib>
#include <string>

#include "core/Log.h"

namespace sky {
namespace {

AssertHandler& Handler() {
    static AssertHandler handler;
    return handler;
}

}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
    AssertHandler old = std::move(Handler());
    Handler() = std::move(handler);
    return old;
}

void AssertFailed(std::string_view expression, std::string_view file, int line) {
    if (Handler()) {
        Handler()(expression, file, line);
        // A handler that returns lets execution go on past the failed assertion.
        return;
    }
    LogError("assertion failed: " + std::string(expression) + " at " + std::string(file) + ":" +
             std::to_string(line));
    std::abort();
}

}  // namespace sky

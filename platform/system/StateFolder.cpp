#include "system/StateFolder.h"

#include <cstdlib>

namespace sky {

std::string StateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // Relative XDG paths are invalid and must be ignored.
    if (state && state[0] == '/') return std::string(state) + "/skylift";
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.local/state/skylift" : "";
}

}  // namespace sky

/*
 * Maps names to ids through a list that only grows, an id being the position plus one.
 */
#include "render/RenderTextures.h"

#include <vector>

namespace sky {
namespace {
std::vector<std::string>& Names() {
    static std::vector<std::string> names;
    return names;
}
}  // namespace

uint32_t RenderTextureId(std::string_view name) {
    if (name.empty()) return 0;
    auto& names = Names();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return uint32_t(i + 1);
    // Append only: removing or reordering entries would change ids already handed out.
    names.emplace_back(name);
    return uint32_t(names.size());
}

std::string RenderTextureName(uint32_t id) {
    auto& names = Names();
    return id >= 1 && id <= names.size() ? names[id - 1] : std::string();
}

}  // namespace sky

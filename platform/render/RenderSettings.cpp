/*
 * Keeps one process-wide sky look, a copy of an entry in a fixed table. SetSky replaces the whole
 * copy, fog included, so fog overrides have to be set after it.
 */
#include "render/RenderSettings.h"

#include <algorithm>
#include <cctype>

#include "core/Log.h"

namespace sky {
namespace {

SkyLook& Current() {
    // A copy, so that fog overrides leave the table's own distances intact. The table's first
    // entry is the default.
    static SkyLook look = SkyLooks().front();
    return look;
}

bool SameName(std::string_view a, std::string_view b) {
    // The size test keeps std::equal from reading past b; the casts are needed because tolower is
    // undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
           });
}

}  // namespace

const std::vector<SkyLook>& SkyLooks() {
    static const std::vector<SkyLook> looks{
        {"Day",
         {0.23f, 0.47f, 0.86f, 1},
         {0.72f, 0.84f, 0.95f, 1},
         {0.55f, 0.6f, 0.62f, 1},
         {0.72f, 0.84f, 0.95f, 1},
         {0.47f, 0.5f, 0.56f, 1},
         250,
         1400,
         0.68f},
        {"Storm",
         {0.13f, 0.15f, 0.18f, 1},
         {0.34f, 0.36f, 0.39f, 1},
         {0.2f, 0.21f, 0.22f, 1},
         {0.34f, 0.36f, 0.39f, 1},
         {0.36f, 0.38f, 0.42f, 1},
         60,
         550,
         0.3f},
    };
    return looks;
}

const SkyLook* FindSkyLook(std::string_view name) {
    for (const auto& l : SkyLooks())
        if (SameName(l.name, name)) return &l;
    return nullptr;
}

bool SetSky(std::string_view name) {
    const SkyLook* look = FindSkyLook(name);
    if (!look) {
        LogWarning("unknown sky \"" + std::string(name) + "\"; the sky stays " + Current().name);
        return false;
    }
    Current() = *look;
    return true;
}

const SkyLook& CurrentSky() { return Current(); }

void SetFogDistances(float start, float end) {
    // Never null, since the current name always comes from the table. Starting from the table
    // means an earlier override does not linger.
    const SkyLook* base = FindSkyLook(Current().name);
    Current().fogStart = start > 0 ? start : base->fogStart;
    Current().fogEnd = end > 0 ? end : base->fogEnd;
    // Keeps the fog range above zero: Storm with start 600 and no end would give 600 to 550, and
    // becomes 600 to 601.
    if (Current().fogEnd <= Current().fogStart) Current().fogEnd = Current().fogStart + 1;
}

void ResetSky() { Current() = SkyLooks().front(); }

}  // namespace sky

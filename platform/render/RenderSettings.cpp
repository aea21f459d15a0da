/*
 * Keeps one mutable sky look, a copy of a preset from a fixed table, and derives from it the look
 * with weather applied. Choosing a sky or setting fog, storminess or flash changes that shared
 * copy, while the blend works on a copy of its own, so weather never accumulates from call to
 * call.
 */
#include "render/RenderSettings.h"

#include <algorithm>
#include <cctype>

#include "core/Log.h"

namespace sky {
namespace {

SkyLook& Current() {
    static SkyLook look = SkyLooks().front();
    return look;
}

bool SameName(std::string_view a, std::string_view b) {
    // Sizes are compared first because std::equal reads as many characters from b as a has. The
    // casts matter as std::tolower is undefined for negative chars.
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
         0.3f,
         1},
    };
    return looks;
}

// Ignores case and returns null for an unknown name. The pointer leads into the static table, so
// it stays valid after the call.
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
    // The weather is saved before the whole look is overwritten, so changing the sky in mid-storm
    // keeps the storm.
    const float storminess = Current().storminess, flash = Current().flash;
    Current() = *look;
    Current().storminess = storminess;
    Current().flash = flash;
    return true;
}

namespace {
float Unit(float v) { return v >= 0 ? std::min(v, 1.0f) : 0.0f; }  // NaN fails v >= 0
}  // namespace

void SetStorminess(float storminess) { Current().storminess = Unit(storminess); }
void SetFlash(float flash) { Current().flash = Unit(flash); }

SkyLook WeatheredSky() {
    SkyLook look = Current();
    // Dereferenced unchecked, so the table must keep an entry named "Storm".
    const SkyLook& storm = *FindSkyLook("Storm");
    // A storm over a look that is already the storm's changes nothing; over a fair sky it
    // moves every colour, the fog and the sun towards the storm's.
    const float s = look.storminess;
    auto toward = [s](Color& c, Color target) {
        c = {c.r + (target.r - c.r) * s, c.g + (target.g - c.g) * s, c.b + (target.b - c.b) * s, c.a};
    };
    toward(look.zenith, storm.zenith);
    toward(look.horizon, storm.horizon);
    toward(look.ground, storm.ground);
    toward(look.fog, storm.fog);
    toward(look.ambient, storm.ambient);
    // The min lets a storm only draw fog nearer: a start of 200 against the storm's 60 at s = 0.5
    // gives 130, while a start of 40 stays 40.
    look.fogStart += (std::min(storm.fogStart, look.fogStart) - look.fogStart) * s;
    look.fogEnd += (std::min(storm.fogEnd, look.fogEnd) - look.fogEnd) * s;
    look.sunScale += (std::min(storm.sunScale, look.sunScale) - look.sunScale) * s;
    // A flash: a cold white light over the sky and on every surface.
    const float f = look.flash;
    auto lit = [f](Color& c, float amount) {
        // Added after the storm blend, so clouds don't dim it. Sums are not clamped and may exceed
        // 1.
        c = {c.r + 0.85f * amount * f, c.g + 0.9f * amount * f, c.b + 1.0f * amount * f, c.a};
    };
    lit(look.zenith, 0.7f);
    lit(look.horizon, 0.8f);
    lit(look.ground, 0.4f);
    lit(look.fog, 0.6f);
    lit(look.ambient, 0.9f);
    look.storminess = std::max(look.storminess, look.stormy);
    return look;
}

const SkyLook& CurrentSky() { return Current(); }

void SetFogDistances(float start, float end) {
    // Zero, negative or NaN distances restore the preset's own value. The current name always
    // comes from the table, so the lookup succeeds.
    const SkyLook* base = FindSkyLook(Current().name);
    Current().fogStart = start > 0 ? start : base->fogStart;
    Current().fogEnd = end > 0 ? end : base->fogEnd;
    // Keeps the end beyond the start: 2000 and 1500 become 2000 and 2001.
    if (Current().fogEnd <= Current().fogStart) Current().fogEnd = Current().fogStart + 1;
}

void ResetSky() { Current() = SkyLooks().front(); }  // the looks carry no weather

}  // namespace sky

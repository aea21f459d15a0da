#pragma once
// The scene's look: which sky (a clear day or a dark storm) and the distance fog that goes
// with it. Game code selects a sky by name; the renderer reads the current look every frame.

#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"

namespace sky {

struct SkyLook {
    std::string name;
    Color zenith;   ///< straight up
    Color horizon;  ///< at the horizon; distant objects fade into the fog colour
    Color ground;   ///< below the horizon
    Color fog;
    Color ambient;  ///< light from the sky on every surface
    float fogStart = 0;
    float fogEnd = 0;
    float sunScale = 1;  ///< the sun's intensity under this sky
    float stormy = 0;    ///< how stormy the look is of itself (clouds, waves): the storm's is 1
    /// The weather over the look, set by game code (both 0 unless it does; a change of sky
    /// keeps them): 0..1 from fair to a full storm (a darker sky and clouds, nearer and
    /// heavier haze, white caps on the water), and a lightning flash lighting sky and world.
    float storminess = 0;
    float flash = 0;
};

/// The built-in looks: "Day" and "Storm".
const std::vector<SkyLook>& SkyLooks();
/// A look by name (case-insensitive), or null.
const SkyLook* FindSkyLook(std::string_view name);

/// Selects the scene's sky; an unknown name logs a warning and keeps the current one.
bool SetSky(std::string_view name);
/// The look in effect (with any fog distances a SceneSky set).
const SkyLook& CurrentSky();
/// Overrides the fog distances of the current look (values <= 0 keep the look's own).
void SetFogDistances(float start, float end);
/// Sets CurrentSky().storminess / flash, clamped to 0..1 (not a number: 0).
void SetStorminess(float storminess);
void SetFlash(float flash);
/// The current look as drawn: its colours, fog and sun moved towards the storm's by its
/// storminess, and lit up by its flash; its storminess there is at least the look's own.
SkyLook WeatheredSky();
/// Back to the day sky without weather (tests, scene changes without a SceneSky).
void ResetSky();

}  // namespace sky

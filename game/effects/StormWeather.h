#pragma once
// The storm's lightning and thunder, on the object the storm levels show (the rain).
//
// While it is enabled, lightning strikes every `strikeInterval` seconds (a random span between
// its two values, game time) at a random place `strikeDistance` metres from the listener.
// Every strike, its own or one another effect reports through Lightning(where):
// - raises `onLightning` at once, with the strike's distance in metres (a flash listens here);
// - lights the scene for a moment by raising the sun's intensity by `flashBoost` and flashing
//   the sky (the sky's flash), less for strikes farther than `nearDistance`;
// - plays thunder from the strike's place once sound has come that far (distance /
//   `speedOfSound`): the near clap within `nearDistance`, the far roll beyond.
//
// - draws the stroke on `bolt` (a Lightning particle emitter), from the cloud base down to
//   where it struck, branching, for a moment.
// Of its own strikes, `strikeAhead` of them fall in front of the view, where they are seen.
//
// A flash drawn elsewhere calls Lightning(where) for its thunder, and sets strikeInterval to
// [0, 0] and flashBoost to 0 so that the weather strikes and lights nothing of its own.
//
// While it blows the sky is as stormy as `storminess` (dark clouds, heavy haze, white caps).
// The storm's `wind` blows the rain (the ParticleEmitter on the same object) aslant, harder in
// gusts that roll across the land with it (GustAt; WindSway bends the trees with them).

#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Random.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class AudioSource;
class Light;
class ParticleEmitter;
}  // namespace sky

namespace skylift {

class StormWeather : public sky::Component {
public:
    /// The storm blowing now (the enabled one), or null.
    static StormWeather* instance;

    /// Positional sources the thunder plays on, taken in turn (one that is free first).
    std::vector<sky::Handle<sky::AudioSource>> thunder;
    std::string nearThunder = "synth:thunder";
    std::string farThunder = "synth:thunder_far";
    float nearDistance = 700;
    sky::Vec2 strikeInterval{6, 15};
    sky::Vec2 strikeDistance{250, 1800};
    float speedOfSound = 343;
    float flashBoost = 1.2f;
    /// How stormy the sky is while the storm blows (0..1).
    float storminess = 1;
    sky::EventList onLightning;
    /// Where the strokes are drawn (a Lightning emitter that does not play on its own), or none.
    sky::Handle<sky::ParticleEmitter> bolt;
    /// Height of the cloud base the strokes come down from.
    float cloudBase = 320;
    /// Share of its own strikes (0..1) that fall within 60 degrees of where the view looks.
    float strikeAhead = 0.7f;
    /// The wind in a lull (metres a second, level) and how much more blows in the strongest gust.
    sky::Vec3 wind{7, 0, 3};
    float gustStrength = 1.2f;

    /// Strikes so far and where the last one fell.
    int32_t strikes = 0;
    sky::Vec3 lastStrike{0};

    /// A strike at `where` (world position): the notice, the flash and the thunder to come.
    void Lightning(sky::Vec3 where);
    /// A strike now, at a random place around the listener.
    void Strike();
    /// Thunder on its way (strikes whose sound has not arrived yet).
    size_t ThunderOnItsWay() const { return pending_.size(); }
    /// The gust at `where` at game time `time`: 0 in a lull, 1 in the strongest gust. Gusts
    /// sweep across the land downwind, so neighbours bend together and a wave runs through.
    float GustAt(sky::Vec3 where, double time) const;
    /// The wind at `where` now: `wind` grown by the gust blowing there.
    sky::Vec3 WindAt(sky::Vec3 where) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

private:
    struct Rumble {
        double arrives;  ///< game time
        sky::Vec3 where;
        float distance;
    };
    struct Playing {
        sky::Handle<sky::AudioSource> source;
        sky::Vec3 where;
    };

    sky::Vec3 Listener() const;
    void ScheduleNextStrike();
    void PlayThunder(const Rumble& r);
    void UpdateFlash();
    void EndFlash();
    void DrawBolt(sky::Vec3 where, float distance);

    std::vector<Rumble> pending_;
    std::vector<Playing> playing_;
    size_t nextSource_ = 0;
    double nextStrike_ = -1;
    // Its own generator: the storm draws nothing from the game's, so runs stay repeatable.
    sky::Random random_{0x5707u};
    // The strokes' shapes draw from one of their own, so drawing changes no strike.
    sky::Random boltRandom_{0xb017u};
    sky::Handle<sky::Light> flashLight_;
    float flashBase_ = 0, flashPeak_ = 0;
    double flashStart_ = -1;  ///< unscaled time; negative: no flash
};

}  // namespace skylift

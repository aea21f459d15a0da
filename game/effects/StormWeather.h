#pragma once
// The storm's lightning and thunder, on the object the storm levels show (the rain).
//
// While it is enabled, lightning strikes every `strikeInterval` seconds (a random span between
// its two values, game time) at a random place `strikeDistance` metres from the listener.
// Every strike, its own or one another effect reports through Lightning(where):
// - raises `onLightning` at once, with the strike's distance in metres (a flash listens here);
// - lights the scene for a moment by raising the sun's intensity by `flashBoost`, less for
//   strikes farther than `nearDistance`;
// - plays thunder from the strike's place once sound has come that far (distance /
//   `speedOfSound`): the near clap within `nearDistance`, the far roll beyond.
//
// A flash drawn elsewhere calls Lightning(where) for its thunder, and sets strikeInterval to
// [0, 0] and flashBoost to 0 so that the weather strikes and lights nothing of its own.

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
    sky::EventList onLightning;

    /// Strikes so far and where the last one fell.
    int32_t strikes = 0;
    sky::Vec3 lastStrike{0};

    /// A strike at `where` (world position): the notice, the flash and the thunder to come.
    void Lightning(sky::Vec3 where);
    /// A strike now, at a random place around the listener.
    void Strike();
    /// Thunder on its way (strikes whose sound has not arrived yet).
    size_t ThunderOnItsWay() const { return pending_.size(); }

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

    std::vector<Rumble> pending_;
    std::vector<Playing> playing_;
    size_t nextSource_ = 0;
    double nextStrike_ = -1;
    // Its own generator: the storm draws nothing from the game's, so runs stay repeatable.
    sky::Random random_{0x5707u};
    sky::Handle<sky::Light> flashLight_;
    float flashBase_ = 0, flashPeak_ = 0;
    double flashStart_ = -1;  ///< unscaled time; negative: no flash
};

}  // namespace skylift

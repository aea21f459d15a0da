// The world's sounds in the shipped game: where the traffic and the surf are heard from, the
// storm levels' rain and thunder, the police cars' sirens in the chases.

#include <gtest/gtest.h>

#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "effects/AreaSound.h"
#include "effects/StormWeather.h"
#include "level_launch_fixture.h"

namespace {

class ShippedSounds : public flowtest::LevelLaunchFixture {
protected:
    void SetUp() override {
        LevelLaunchFixture::SetUp();
        sky::AddAudio(*engine, true);
    }
    const sky::AudioSource* SourceOn(const std::string& name) const {
        const sky::Object* o = Obj(name);
        return o ? o->GetComponent<sky::AudioSource>() : nullptr;
    }
};

TEST_F(ShippedSounds, TrafficIsHeardOverTheCityAndTheSurfAtTheCoast) {
    engine->LoadSceneNow("Game");
    Frames(1);
    const auto* city = Obj("CityTraffic")->GetComponent<skylift::AreaSound>();
    const auto* surf = Obj("Surf")->GetComponent<skylift::AreaSound>();
    const float cityNear = SourceOn("CityTraffic")->minDistance, surfNear = SourceOn("Surf")->minDistance;
    // Distance from a place to where each sound comes from there.
    auto far = [](const skylift::AreaSound* s, sky::Vec3 p) { return glm::distance(s->NearestPoint(p), p); };
    const struct {
        const char* where;
        sky::Vec3 at;
        bool city, surf;  // heard in full (within the near distance)
    } cases[] = {
        {"a city street at roof height", {435, 20, 525}, true, false},
        {"the ring road", {200, 5, 550}, true, false},
        {"the highway", {0, 10, -450}, true, false},
        {"the harbour's quay", {1040, 8, -520}, false, true},
        {"over the sea", {1300, 30, 200}, false, true},
        {"the airfield", {-75, 10, 0}, false, false},
        {"the lake", {-500, 10, 520}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(far(city, c.at) <= cityNear, c.city) << c.where;
        EXPECT_EQ(far(surf, c.at) <= surfNear, c.surf) << c.where;
    }
    EXPECT_GT(far(city, {-75, 10, 0}), 8 * cityNear) << "the airfield is quiet";
}

TEST_F(ShippedSounds, StormLevelsRainAndThunderAndPoliceChasesWail) {
    const struct {
        int level;
        bool storm, police;
    } cases[] = {{1, false, false}, {8, false, true}, {10, true, false}, {23, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        std::string error;
        ASSERT_TRUE(Launch(c.level, &error)) << error;
        EXPECT_EQ(SourceOn("RainSound")->IsPlaying(), c.storm);
        EXPECT_EQ(skylift::StormWeather::instance != nullptr, c.storm);
        const sky::AudioSource* siren = SourceOn("Siren");
        EXPECT_EQ(siren && siren->IsPlaying(), c.police);
        if (siren) {
            EXPECT_TRUE(siren->spatial && siren->loop);
            EXPECT_EQ(siren->group, "effects");
        }
        if (!c.storm) continue;
        // A strike 1 km away is heard about three seconds later (past the objective dialog).
        sky::SetTimeScale(1);
        skylift::StormWeather& storm = *skylift::StormWeather::instance;
        storm.strikeInterval = {0, 0};
        storm.Lightning(heli().Position() + sky::Vec3(1000, 0, 0));
        Frames(140);
        EXPECT_EQ(storm.ThunderOnItsWay(), 1u);
        Frames(20);
        EXPECT_EQ(storm.ThunderOnItsWay(), 0u);
        EXPECT_TRUE(SourceOn("ThunderA")->IsPlaying() || SourceOn("ThunderB")->IsPlaying());
    }
}

}  // namespace

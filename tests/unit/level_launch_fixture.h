#pragma once
// The shipped game scene started on a chosen level, as the command line's --level N does.

#include <string>

#include "flow/LevelLaunch.h"
#include "flow_fixture.h"

namespace flowtest {

class LevelLaunchFixture : public FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        UseShippedContent();
        skylift::ResetLevelLaunch();
        sky::SetTimeScale(1);
    }
    void TearDown() override {
        skylift::ResetLevelLaunch();
        sky::SetTimeScale(1);
        FlowFixture::TearDown();
    }
    /// Loads the game scene, asks for the level and runs the first frames as the app does.
    bool Launch(int level, std::string* error, double dt = 0.02) {
        engine->LoadSceneNow("Game");
        if (!skylift::PrepareLevelLaunch(*engine, level, error)) return false;
        Frames(1, dt);
        skylift::FinishLevelLaunch(*engine);
        Frames(2, dt);
        return true;
    }
};

}  // namespace flowtest

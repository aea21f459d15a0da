#pragma once
// The fixture of the tests that walk the shipped levels: the shipped content with time running,
// the game scene's level list, and a level's tree built on its own.

#include <memory>
#include <string>
#include <vector>

#include "data/SceneFile.h"
#include "flow/LevelManager.h"
#include "flow_fixture.h"
#include "world_boxes.h"

namespace worldtest {

class ShippedLevelsFixture : public flowtest::FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        UseShippedContent();
        sky::SetTimeScale(1);
    }
    void TearDown() override {
        sky::SetTimeScale(1);
        FlowFixture::TearDown();
    }

    /// Loads the game scene; the numbers of the levels in its list whose files exist.
    std::vector<int> Levels() {
        Load("Game");
        list_ = engine->FindComponent<skylift::LevelManager>()->_levelPrefabs;
        return ExistingLevels(list_);
    }
    /// Level n's tree, built apart from the world.
    std::unique_ptr<sky::Object> Build(int n) {
        return engine->LoadTemplate(list_[size_t(n)]).Build(*engine);
    }

    std::vector<std::string> list_;
};

}  // namespace worldtest

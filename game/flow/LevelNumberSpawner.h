#pragma once
// A level marker in the world: shows the level's earned stars and starts the level when the
// helicopter flies into it.

#include <cstdint>
#include <vector>

#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class LevelManager;

class LevelNumberSpawner : public sky::Component {
public:
    int32_t levelNumber = 0;
    sky::Handle<LevelManager> LM;
    /// Star 1, 2 and 3 of the marker.
    std::vector<sky::Handle<sky::Object>> levelsStars;

    void OnFirstFrame() override;
    void OnContactEnter(const sky::ContactNotice& notice) override;

    /// Starts the marker's level.
    void LevelSpawner();
};

}  // namespace skylift

#pragma once
// Creates a level inside the running world from its template: the level's number is its
// index in `_levelPrefabs` (template names under assets/levels/).

#include <cstdint>
#include <string>
#include <vector>

#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class LevelHandler;

class LevelManager : public sky::Component {
public:
    std::vector<std::string> _levelPrefabs;

    /// Creates and enters a level; an index outside the list, or a template that cannot be
    /// read, is logged and leaves the world in free flight.
    void StartLevel(int32_t levelIndex);
    /// Opens the objective dialog of the level just loaded, with the world paused.
    void CustomeLevelTutorial();

    bool HasLevel(int32_t levelIndex) const;

private:
    sky::Handle<LevelHandler> loaded_;
};

}  // namespace skylift

#pragma once
// The main menu's attract mode. When the menu's main view has been left alone for a while,
// the game world plays behind the menu's panels: the game scene opens with a level, flown by
// the autopilot, its HUD out of sight, while the menu's panels stay on top. One level follows
// another. Any key, click, touch or controller button brings the menu back as it was.
//
// Nothing of it is saved: the settings are held from its start and put back at its end (the
// coin total too), so the player's progress and choices stay as they were.

#include <cstdint>
#include <vector>

#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class GameManager;

class AttractMode : public sky::Component {
public:
    /// Seconds the menu waits untouched (real time) before the game plays behind it.
    float idleSeconds = 40;
    /// The levels shown, in turn (the ones that exist; level numbers from 1).
    std::vector<int32_t> levels{1, 2, 3, 5, 4, 8};
    /// Game seconds a level plays at most before the next one is shown.
    float levelSeconds = 150;
    /// The menu's music: it plays on while the game is shown behind the panels.
    sky::Handle<sky::Object> music;

    void OnFrame() override;
    void OnRemove() override;

    /// The game plays behind the menu now.
    bool Playing() const { return playing_; }
    /// Starts at once (what the idle time leads to).
    void Begin();
    /// Back to the menu as it was.
    void End();

private:
    bool AnyInput() const;
    bool MenuIdle() const;
    /// Opens the game scene on the next level to show.
    void ShowNextLevel();

    bool playing_ = false;
    float idle_ = 0;
    size_t next_ = 0;
    int32_t coins_ = 0;
    sky::Handle<sky::Object> panels_;
    sky::Handle<sky::Object> music_;
    sky::Handle<GameManager> scene_;
    double levelStart_ = 0;
    double endedAt_ = -1;
};

}  // namespace skylift

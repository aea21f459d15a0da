#pragma once
// A run of the game flown by the autopilot (the command line's --autopilot and --campaign).
// It watches each level from its start to its end screen and prints one line per level on
// standard output:
//
//   level N: won, S stars, T s, in view P%
//
// T is the seconds of game time from the level's start; P the share of the level's frames in
// which its current objective, while within 250 m and in front of the helicopter, showed in the
// chase camera's picture clear of the HUD (the worst of a 4:3, a 16:9 and a 21:9 screen).
// Frames of a cut scene are left out.
//
//   level N: lost: REASON
//   level N: timed out
//
// One level (--autopilot) ends the run at its end screen. The campaign (--campaign) goes on
// through the game's own flow: the success screen's CONTINUE opens the next level there is;
// after a loss or a timeout the next level is opened the way CONTINUE opens it. Level 0 is
// reached as a player reaches it, through the tutorial's trigger (or its marker). The campaign
// ends with a summary line. The exit code is 0 only when every level played was won with 3
// stars.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "autopilot/PilotHands.h"
#include "scene/Component.h"
#include "scene/Handle.h"
#include "ui/UiPainter.h"

namespace sky {
class Engine;
}

namespace skylift {

class Autopilot;
class GameManager;

class AutopilotRun : public sky::Component {
public:
    /// Play every level in order, or only the one in play (or the next one to win).
    bool campaign = false;
    /// Game seconds a level may take, and the way to it in free flight.
    float levelTimeout = 900;
    /// Real seconds the last end screen stays up before the run ends (watched runs).
    float lingerSeconds = 0;

    void OnFrame() override;
    /// Measures the framing of the objective, once the camera has moved for the frame.
    void OnLateFrame() override;

    /// Ends the run (also when it was cut short): the line of a level still in play, the
    /// campaign's summary. Returns the exit code.
    int Conclude();
    bool Finished() const { return finished_; }

    /// Where the lines go (standard output by default).
    std::FILE* out = stdout;

private:
    enum class Phase { Travelling, Playing, Ended };

    void Print(const std::string& line);
    void Result(const std::string& what, bool threeStars);
    /// The level after `level`; -1 past the last.
    int32_t NextLevel(int32_t level) const;
    /// The level a single run flies to: the first one not yet won with 3 stars.
    int32_t FirstToWin() const;
    std::string LostReason() const;
    /// ", in view P%" for the level that just ended ("-" when no frame counted).
    std::string InView() const;
    void GoOn();
    void Finish();

    Phase phase_ = Phase::Travelling;
    bool started_ = false;
    bool finished_ = false;
    int32_t level_ = -1;
    int32_t target_ = -1;
    /// The level the campaign goes on to after the one that just ended (-1: none).
    int32_t next_ = -1;
    double levelStart_ = 0;
    double travelStart_ = 0;
    double endedAt_ = 0;
    bool lastWon_ = false;
    /// The scene whose level just ended: what comes next waits for the scene after it.
    sky::Handle<GameManager> leftScene_;
    int played_ = 0;
    int perfect_ = 0;
    double flownSeconds_ = 0;
    /// This level's frames with the objective near and ahead, and of those the ones in which it
    /// showed clear of the HUD on each of the screen shapes.
    int framed_ = 0;
    std::array<int, 3> clear_{};
    /// The HUD's rectangles on each screen shape, and the game time they were laid out at.
    std::vector<std::vector<sky::UiRect>> cover_;
    double coverAt_ = 0;
};

/// Starts an autopilot run on the scene just loaded: an object that survives scene loads,
/// with the Autopilot and the AutopilotRun. Watched runs leave screens up long enough to read.
/// The autopilot plays through that one device.
AutopilotRun* StartAutopilotRun(sky::Engine& engine, bool campaign, bool watched,
                                autopilot::PilotDevice device = autopilot::PilotDevice::Touch);

}  // namespace skylift

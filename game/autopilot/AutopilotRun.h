#pragma once
// A run of the game flown by the autopilot (the command line's --autopilot and --campaign).
// It watches each level from its start to its end screen and prints one line per level on
// standard output:
//
//   level N: won, S stars, T s        (T: seconds of game time from the level's start)
//   level N: lost: REASON
//   level N: timed out
//
// One level (--autopilot) ends the run at its end screen. The campaign (--campaign) goes on
// through the game's own flow: the success screen's CONTINUE opens the next level there is;
// after a loss or a timeout the next level is opened the way CONTINUE opens it. Level 0 is
// reached as a player reaches it, through the tutorial's trigger (or its marker). The campaign
// ends with a summary line. The exit code is 0 only when every level played was won with 3
// stars.

#include <cstdint>
#include <cstdio>
#include <string>

#include "autopilot/PilotHands.h"
#include "scene/Component.h"
#include "scene/Handle.h"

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
};

/// Starts an autopilot run on the scene just loaded: an object that survives scene loads,
/// with the Autopilot and the AutopilotRun. Watched runs leave screens up long enough to read.
/// The autopilot plays through that one device.
AutopilotRun* StartAutopilotRun(sky::Engine& engine, bool campaign, bool watched,
                                autopilot::PilotDevice device = autopilot::PilotDevice::Touch);

}  // namespace skylift

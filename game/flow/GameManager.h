#pragma once
// The game scene's controller and blackboard: the helicopter, cameras, minimap, guide arrow,
// weather, skies, free-flight start points, the level markers' parent and the root of the
// level currently in the world. Other components reach it through `instance`.

#include <cstdint>
#include <string>
#include <vector>

#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class HelicopterController;
class LevelHandler;
class LevelManager;

class GameManager : public sky::Component {
public:
    /// The first live GameManager; a later one is left alone and not published.
    static GameManager* instance;

    bool isGameOver = false;
    bool isGamePaused = false;
    sky::Handle<sky::Object> _player;
    sky::Handle<sky::Object> _followCamera;
    sky::Handle<sky::Object> _miniMapCamera;
    sky::Handle<sky::Object> miniMap;
    /// The camera rig that carries CameraAngles.
    sky::Handle<sky::Object> smoothCamera;
    /// HUD elements hidden while the tutorial runs.
    std::vector<sky::Handle<sky::Object>> gamePlayToBeShownUI;
    /// Root of the level in the world (carries its LevelHandler); empty until a level loads.
    sky::TransformRef _levelManager;
    sky::Handle<sky::Object> LevelSelectionParent;
    /// Free-flight start points; the first three are used.
    std::vector<sky::Handle<sky::Object>> PlayerPosition;
    sky::Handle<sky::Object> rope;
    sky::Handle<sky::Object> magneticRope;
    /// The guide arrow; its first child carries the visible mesh.
    sky::Handle<sky::Object> FollowArrow;
    sky::Handle<sky::Object> RainParticles;
    /// Sky names: entry 0 for extreme weather, entry 1 the normal sky.
    std::vector<std::string> skyBoxes;
    int32_t currentLevelNumber = 0;
    /// While the tutorial's lines are shown (set by the TutorialManager; the chase camera
    /// keeps its normal view meanwhile).
    bool tutorialRunning = false;

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnRemove() override;

    /// Marks the running level as over.
    void GameOver();
    void TutorialStarted();
    void TutorialFinished();
    /// Bound to the HUD's retry button.
    void restartLevel();

    /// The helicopter's controller on `_player` (null when missing; see flow/HeliLink.h).
    HelicopterController* Helicopter() const;
    /// The LevelHandler of the level in the world (null in free flight).
    LevelHandler* CurrentLevelHandler() const;
    /// The LevelHandler of the published GameManager's level (null when there is none).
    static LevelHandler* CurrentLevel();
};

/// True while the camera that draws the screen is not the game's own camera rig (the
/// published GameManager's follow camera): a cut scene has the screen, the flight controls
/// stand still and the guide arrow hides.
bool CutSceneCameraOn();

}  // namespace skylift

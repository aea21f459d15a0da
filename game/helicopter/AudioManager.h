#pragma once
// The game scene's sounds: the player's mute setting and the crash sound.

#include <string>

#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class AudioSource;
}

namespace skylift {

class AudioManager : public sky::Component {
public:
    /// The first live AudioManager; a later one stays but is not published.
    static AudioManager* instance;

    sky::Handle<sky::AudioSource> _audioSource;
    /// Clip name of the crash sound.
    std::string explosionSound;
    bool muteSounds = false;

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnRemove() override;

    void PlayCrashSound();
};

}  // namespace skylift

#pragma once
// Where the sound is heard from: the listener follows its object's position and orientation
// (usually the camera). With several, the one enabled last is used.

#include <vector>

#include "scene/Component.h"

namespace sky {

class AudioListener : public Component {
public:
    /// The listener in use, or null.
    static AudioListener* Current();

    ~AudioListener() override;

    void OnEnable() override;
    void OnDisable() override;

private:
    static std::vector<AudioListener*>& Active();
};

}  // namespace sky

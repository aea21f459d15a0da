/*
 * Keeps the enabled listeners in the order they were enabled; the last one is current, and
 * disabling or destroying it hands the role back to the one before.
 */
#include "audio/AudioListener.h"

#include <algorithm>

#include "reflect/Reflect.h"

namespace sky {

SKY_REGISTER(AudioListener) {}

std::vector<AudioListener*>& AudioListener::Active() {
    static std::vector<AudioListener*> active;
    return active;
}

AudioListener* AudioListener::Current() { return Active().empty() ? nullptr : Active().back(); }

void AudioListener::OnEnable() { Active().push_back(this); }

void AudioListener::OnDisable() { std::erase(Active(), this); }

AudioListener::~AudioListener() { std::erase(Active(), this); }

}  // namespace sky

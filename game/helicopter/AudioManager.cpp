/*
 * Publishes one shared instance, reads the stored mute setting once on the first frame, and plays
 * the crash clip through its own object's audio source.
 */
#include "helicopter/AudioManager.h"

#include "audio/AudioSource.h"
#include "flow/GameConstants.h"
#include "reflect/Reflect.h"
#include "store/SettingsStore.h"

namespace skylift {

AudioManager* AudioManager::instance = nullptr;

SKY_REGISTER(AudioManager) {
    r.Field("explosionSound", &AudioManager::explosionSound).Names("clip");
    r.Method("PlayCrashSound", &AudioManager::PlayCrashSound);
}

void AudioManager::OnCreate() {
    if (!instance) instance = this;
}

void AudioManager::OnRemove() {
    // Removing a later duplicate must not unpublish the first one.
    if (instance == this) instance = nullptr;
}

void AudioManager::OnFirstFrame() {
    _audioSource = GetObject().GetComponent<sky::AudioSource>();
    auto& store = sky::SettingsStore::Get();
    // A stored 1 mutes; without the key, muteSounds keeps its present value.
    if (store.HasKey(GameConstants::PLAYER_PREFS_Sound))
        muteSounds = store.GetInt(GameConstants::PLAYER_PREFS_Sound) == 1;
}

void AudioManager::PlayCrashSound() {
    if (muteSounds || !_audioSource) return;
    _audioSource->SetClip(explosionSound);
    _audioSource->Play();
}

}  // namespace skylift

/*
 * Exempts its object from destruction on scene loads once started.
 */
#include "sound/AudioManager.h"

void AudioManager::start() { eng::GameObject::dontDestroyOnLoad(gameObject()); }

/*
 * Copies a template's clips into this object's player once and refreshes the clip name list every
 * frame.
 */
#include "fx/LoadAnim.h"

#include "engine/animation.h"

void LoadAnim::update() {
  auto* player = gameObject()->getComponent<eng::AnimationPlayer>();
  if (!player) return;
  if (isGenerate && exampleObj) {
    if (auto* from = exampleObj->getComponentInChildren<eng::AnimationPlayer>(true)) {
      for (const std::string& name : from->clipNames())
        if (const eng::ClipState* s = from->state(name); s && s->clip) player->addClip(s->clip);
    }
    // Cleared even if the template has no player.
    isGenerate = false;
  }
  m_States = player->clipNames();
}

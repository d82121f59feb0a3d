/*
 * Keeps the skater and the two avatar attachment objects found by name below this transform.
 */
#include "skater/SkaterEdit.h"

void SkaterEdit::SetSkater(Skater* s) {
  skater = s;
  if (eng::Transform* m = transform().find("attachAvaterMan")) avMan = m->gameObject();
  if (eng::Transform* w = transform().find("attachAvaterWomen")) avWomen = w->gameObject();
}

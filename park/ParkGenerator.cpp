/*
 * Builds a random park through a ParkEditor: five sections laid out as a plus, then four fixed
 * objects on the diagonals between its arms. Each section puts pieces around a central block, and
 * the side and corner steps record in allInfoUwa the spots where generateUwamono later stands
 * objects. Everything placed gathers in sectionObjs_, so a finished section can be pushed outward
 * as a whole until its box clears placedBoxes. The steps share member state and depend on their
 * order, and resetValue must close each section. A seeded run repeats only while the number and
 * order of draws stay the same, so an added draw changes what a seed produces.
 */
#include "park/ParkGenerator.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/random.h"
#include "park/ParkEditor.h"

using eng::Vec3;

float ParkGenerator::rand() { return drawSource ? drawSource() : eng::Random::value(); }

// Relies on AppearJib selecting what it places and returns that selection. The result is null
// without an editor or when the placement is refused, so callers check it before use.
eng::Transform* ParkGenerator::place(int idp) {
  if (!editor) return nullptr;
  if (!editor->AppearJib(idp, false)) return nullptr;
  if (editor->SelectTransform) sectionObjs_.push_back(editor->SelectTransform);
  return editor->SelectTransform;
}

// Transforms all eight corners of each mesh's bounds, because a rotated object's world extent
// cannot be had from two corners. The box starts inverted so that the first corner sets it; a null
// transform returns it still inverted.
ParkGenerator::Box ParkGenerator::BoxOf(eng::Transform* t) {
  Box b{1e9f, 1e9f, -1e9f, -1e9f};
  if (!t) return b;
  for (auto* r : t->gameObject()->getComponentsInChildren<eng::MeshRenderer>()) {
    if (!r->mesh || r->mesh->positions.empty()) continue;
    Vec3 mn, mx;
    r->mesh->bounds(mn, mx);
    for (int k = 0; k < 8; ++k) {
      Vec3 c{k & 1 ? mx.x : mn.x, k & 2 ? mx.y : mn.y, k & 4 ? mx.z : mn.z};
      Vec3 w = r->transform().transformPoint(c);
      b.minX = std::min(b.minX, w.x);
      b.maxX = std::max(b.maxX, w.x);
      b.minZ = std::min(b.minZ, w.z);
      b.maxZ = std::max(b.maxZ, w.z);
    }
  }
  if (b.minX > b.maxX) {  // nothing drawn: the object's position only
    Vec3 p = t->position();
    b = {p.x, p.z, p.x, p.z};
  }
  return b;
}

// Pushes the whole section outward along its arm until it is kGap away from the earlier boxes,
// then records its box for the sections and fixed objects that follow. The centre has no
// direction, so it stays put and is only recorded.
void ParkGenerator::keepSectionClear() {
  Box box{1e9f, 1e9f, -1e9f, -1e9f};
  for (eng::Transform* t : sectionObjs_) {
    Box o = BoxOf(t);
    box = {std::min(box.minX, o.minX), std::min(box.minZ, o.minZ), std::max(box.maxX, o.maxX),
           std::max(box.maxZ, o.maxZ)};
  }
  // Without objects the box is still inverted and must not reach placedBoxes.
  if (sectionObjs_.empty()) return;
  // The arm of the plus this section stands on (section 0 is the centre).
  Vec3 dir{0};
  if (indSec == 1) dir = {1, 0, 0};
  if (indSec == 2) dir = {0, 0, 1};
  if (indSec == 3) dir = {-1, 0, 0};
  if (indSec == 4) dir = {0, 0, -1};
  if (dir != Vec3{0}) {
    float shift = 0;
    // Clearing one box can run into the next, so the test repeats, up to eight passes. Only the
    // box moves here; the objects move once afterwards by the summed shift.
    for (int pass = 0; pass < 8; ++pass) {
      float need = 0;
      for (const Box& o : placedBoxes) {
        if (!box.overlaps(o, kGap)) continue;
        // Example on the +x arm: with o.maxX at 25 and box.minX at 20, the section needs 5 + kGap
        // more.
        if (dir.x > 0) need = std::max(need, o.maxX + kGap - box.minX);
        if (dir.x < 0) need = std::max(need, box.maxX - (o.minX - kGap));
        if (dir.z > 0) need = std::max(need, o.maxZ + kGap - box.minZ);
        if (dir.z < 0) need = std::max(need, box.maxZ - (o.minZ - kGap));
      }
      if (need <= 0) break;
      // The extra bit carries the box just past the gap, so rounding does not make the next pass
      // find the same overlap.
      need += 1e-3f;
      box.minX += dir.x * need;
      box.maxX += dir.x * need;
      box.minZ += dir.z * need;
      box.maxZ += dir.z * need;
      shift += need;
    }
    if (shift > 0) {
      for (eng::Transform* t : sectionObjs_) t->setPosition(t->position() + dir * shift);
      centerOfSection += dir * shift;
    }
  }
  placedBoxes.push_back(box);
  sectionObjs_.clear();
}

// Steps the object 2 units at a time away from the park's centre, at most 60 times, and records
// its box once clear so that later fixed objects avoid it too. An object at the origin has no
// outward direction and goes along +x.
void ParkGenerator::keepFixedClear(eng::Transform* o) {
  if (!o) return;
  Vec3 p = o->position();
  Vec3 dir = glm::length(p) > 1e-3f ? glm::normalize(Vec3{p.x, 0, p.z}) : Vec3{1, 0, 0};
  for (int tries = 0; tries < 60; ++tries) {
    Box b = BoxOf(o);
    bool clear =
        std::none_of(placedBoxes.begin(), placedBoxes.end(), [&](const Box& x) { return b.overlaps(x, kGap); });
    if (clear) {
      placedBoxes.push_back(b);
      return;
    }
    o->setPosition(o->position() + dir * 2.0f);
  }
  // Far out and still in the way: leave it out of the park.
  eng::Log::info("ParkGenerator: fixed object " + o->gameObject()->name + " left out, no clear place");
  o->setPosition(p);
  // ToRemove takes no object and works on the selection, hence the check that o is still selected.
  if (editor && editor->SelectTransform == o) editor->ToRemove();
}

std::array<float, 5> ParkGenerator::Shuffle(std::array<float, 5> a) {
  // A generator of its own, derived from the game seed so a seeded run repeats.
  if (!shuffleSeeded_) {
    shuffleRng_.seed(eng::Random::currentSeed() ^ 0x5eed5a1dULL);
    shuffleSeeded_ = true;
  }
  // Fisher-Yates from the end: the first round swaps a random one of the five entries into slot 4,
  // the next one of the remaining four into slot 3, and so on.
  for (size_t m = a.size(); m >= 2; --m) {
    std::uniform_int_distribution<size_t> pick(0, m - 1);
    size_t j = pick(shuffleRng_);
    std::swap(a[j], a[m - 1]);
  }
  return a;
}

// Expects indSec to be 0 on entry, since generate() has a position only for sections 0 to 4. The
// five shuffled heights are dealt one to a section, and the fixed objects come last because they
// must avoid all five section boxes.
void ParkGenerator::Generate(bool /*isMatRandom*/) {
  placedBoxes.clear();
  sectionObjs_.clear();
  scaYselection = Shuffle(scaYselection);
  for (int k = 0; k < 5; ++k) {
    generate();
    indSec += 1;
  }
  generateNnJibs();
}

// Makes the block narrow: the smaller size ends up as 1 or 2 and the other is usually larger. For
// example d = 1, e = 4 becomes 1 and 5, while d = 4, e = 5 redraws d below 3. Zero is raised after
// the redraw, so a redrawn 0 is caught as well.
void ParkGenerator::fixSizes(int& d, int& e) {
  if (e < d) {
    if (e > 2) e = draw(2.999f);
    if (e == 0) e = 1;
    if (d < 3) d += 1;
  } else {
    if (d < 3)
      e += 1;
    else
      d = draw(2.999f);
    if (d == 0) d = 1;
  }
}

void ParkGenerator::generate() {
  int d = draw(5.999f);
  int e = draw(5.999f);
  fixSizes(d, e);
  lastD = d;
  lastE = e;

  eng::Transform* block = place(2);
  baseScaY = scaYselection[static_cast<size_t>(indSec) % scaYselection.size()];
  // Taller sections stand further out. The centre's own value is kept in outPosCenter and added to
  // each arm's, so section 0 has to come first: a centre of height 2 gives 32, an arm of height 1
  // gives 27, and that arm's centre lies 59 out.
  float f = baseScaY * 5 + 22;
  switch (indSec) {
    case 0:
      outPosCenter = f;
      break;
    case 1:
      centerOfSection = Vec3{f + outPosCenter, 0, 0};
      break;
    case 2:
      centerOfSection = Vec3{0, 0, f + outPosCenter};
      break;
    case 3:
      centerOfSection = Vec3{-outPosCenter - f, 0, 0};
      break;
    case 4:
      centerOfSection = Vec3{0, 0, -outPosCenter - f};
      break;
    default:
      break;
  }
  if (block) {
    if (indSec != 0) block->setPosition(centerOfSection);
    block->setLocalScale(Vec3{e * 0.5f + 0.5f, baseScaY, d * 0.5f + 0.5f});
  }
  // Scaled in place for this section's height; resetValue puts the unscaled tables back, otherwise
  // the heights would multiply from section to section.
  for (auto& v : sideScaZengo) v *= baseScaY;
  for (auto& v : posAddJibCenter) v *= baseScaY;

  // Pieces per side, less one. Dividing by 2.001 keeps a draw near 1 from reaching the next whole
  // number: e = 1 always gives one piece, and e = 6, the largest fixSizes leaves, gives up to
  // four, the most generateSideJibs has offsets for.
  int o = static_cast<int>(std::floor((e + 1) * rand() / 2.001f));
  int r = static_cast<int>(std::floor((d + 1) * rand() / 2.001f));
  int t = static_cast<int>(std::floor((e + 1) * rand() / 2.001f));
  int u = static_cast<int>(std::floor((d + 1) * rand() / 2.001f));
  // Half the block's length on each axis: e = 3 gives a scale of 2 and a half length of 12.
  basePosX = (e * 0.5f + 0.5f) * 6;
  basePosZ = (d * 0.5f + 0.5f) * 6;

  // The sides are walked around the block in this order, each adding its first and last piece kind
  // to hasiSideN. The corner calls below depend on that layout.
  generateSideJibs(o + 1, 180);
  generateSideJibs(r + 1, 270);
  generateSideJibs(t + 1, 0);
  generateSideJibs(u + 1, 90);

  // Each corner joins the last piece of one side to the first of the next: entries 1 and 2 are the
  // end of side 180 and the start of side 270. The last corner wraps around to entry 0.
  generateKadoJibs(180, hasiSideN[1], hasiSideN[2]);
  generateKadoJibs(270, hasiSideN[3], hasiSideN[4]);
  generateKadoJibs(0, hasiSideN[5], hasiSideN[6]);
  generateKadoJibs(90, hasiSideN[7], hasiSideN[0]);

  if (e < d && d >= 2 && d <= 4)
    allInfoUwa.push_back({Vec3{centerOfSection.x, baseScaY, centerOfSection.z}, -1, 0});
  else if (e >= d && e >= 2 && e <= 4)
    allInfoUwa.push_back({Vec3{centerOfSection.x, baseScaY, centerOfSection.z}, -1, 90});

  // These objects must be placed before keepSectionClear so that they shift with their section,
  // and resetValue must wait until both have used the section's values.
  generateUwamono();
  keepSectionClear();
  resetValue();
}

void ParkGenerator::generateSideJibs(int div, float rot) {
  const int irot = static_cast<int>(rot);
  const bool along = irot == 90 || irot == 270;
  const float L = along ? basePosZ : basePosX;
  const float T = along ? basePosX : basePosZ;
  const float s = (irot == 90 || irot == 180) ? -1.0f : 1.0f;
  const float cx = centerOfSection.x, cz = centerOfSection.z;
  int prev = 99;
  for (int i = 0; i < div; ++i) {
    int b = draw(8.999f);
    int k = -1;
    // When a side has only one or two pieces, some kinds are swapped for kind 1, 2 or 6.
    if (div <= 2 && b == 5) k = draw(2.999f);
    if (div == 1 && (b == 4 || b == 7 || b == 8)) k = draw(2.999f);
    int n = k == 0 ? 1 : k == 1 ? 2 : k == 2 ? 6 : b;

    eng::Transform* obj = place(sideIds[n]);
    allSideN.push_back(n);
    // A side with a single piece records its kind twice, as both first and last, which keeps two
    // entries per side.
    if (i == 0 && indSKJ < 8) hasiSideN[indSKJ++] = n;
    if (i == div - 1 && indSKJ < 8) hasiSideN[indSKJ++] = n;

    // A quarter of the piece's slot, so an x scale of 1 covers 4 units. With L = 12 and two pieces
    // the slot is 12 and w is 3; kinds 6 and 8 take half that scale.
    float w = (2 * L / div) * 0.25f;
    Vec3 sca;
    if (n == 4)
      sca = Vec3{w, 0.75f * baseScaY, sideScaZengo[n]};
    else if (n == 5)
      sca = Vec3{w, 0.6f * baseScaY, sideScaZengo[n]};
    else if (n == 6 || n == 8)
      sca = Vec3{w * 0.5f, baseScaY, sideScaZengo[n]};
    else
      sca = Vec3{w, baseScaY, sideScaZengo[n]};

    // Offset of the slot's centre from the middle of the side: with L = 12, three pieces sit at 8,
    // 0 and -8. The sign s turns the order so that the walk continues around the block. A single
    // piece stays at 0.
    float off = 0;
    if (div == 4) {
      static const float f4[4] = {1.5f, 0.5f, -0.5f, -1.5f};
      off = s * (2 * L / 4) * f4[i];
    } else if (div == 3) {
      off = i == 0 ? s * 2 * L / 3 : i == 1 ? 0 : -s * 2 * L / 3;
    } else if (div == 2) {
      off = i == 0 ? s * L * 0.5f : -s * L * 0.5f;
    }
    float B = posAddJibCenter[n];
    Vec3 p;
    if (irot == 180)
      p = Vec3{cx + off, 0, cz + T + B};
    else if (irot == 0)
      p = Vec3{cx + off, 0, cz - T - B};
    else if (irot == 270)
      p = Vec3{cx + T + B, 0, cz + off};
    else
      p = Vec3{cx - T - B, 0, cz + off};
    if (obj) {
      obj->setEulerAngles(Vec3{0, rot, 0});
      obj->setLocalScale(sca);
      obj->setPosition(p);
    }

    if ((w >= 6 && n != 6) || (w >= 3 && n > 6) || (w >= 8 && n == 6)) allInfoUwa.push_back({p, n, rot});

    // Records a spot at the seam with the previous piece. Half a slot is 2 * w, so q lies 0.1
    // short of the shared edge, on this piece's side.
    if (i > 0 && n != 0 && n != 7) {
      if (prev == 8 && (n == 1 || n == 2)) {
        // The piece is already placed, so this changes only prev: a run of kinds 1 and 2 after an
        // 8 gets no seam spots.
        n = 8;
      } else {
        Vec3 q = p;
        if (irot == 0)
          q = Vec3{p.x + 2 * w - 0.1f, 0, p.z};
        else if (irot == 270)
          q = Vec3{p.x, 0, p.z + 2 * w - 0.1f};
        else if (irot == 180)
          q = Vec3{p.x + 0.1f - 2 * w, 0, p.z};
        else
          q = Vec3{p.x, 0, p.z + 0.1f - 2 * w};
        allInfoUwa.push_back({q, n, rot});
      }
    }
    prev = n;
  }
}

// Fills the corner between two sides, where jn is the last kind on one and je the first on the
// next. Kinds 0 to 2 do not join kinds 3 to 5, so such a corner stays empty. Otherwise c takes one
// of the two kinds and picks the template.
void ParkGenerator::generateKadoJibs(float rot, int jn, int je) {
  const int irot = static_cast<int>(rot);
  auto low = [](int v) { return v >= 0 && v <= 2; };
  auto mid = [](int v) { return v >= 3 && v <= 5; };
  if ((mid(jn) && low(je)) || (mid(je) && low(jn))) return;
  int c = (jn >= 1 && jn <= 3) ? jn : jn == 6 ? 6 : je;
  if ((jn == 8 || je == 8) && c < 3) return;
  eng::Transform* obj = place(kadoIds[c]);
  const float cx = centerOfSection.x, cz = centerOfSection.z;
  const float X = basePosX, Z = basePosZ;
  if (c < 3) {
    // The two sides may differ in depth, so each axis takes its offset and scale from the side it
    // borders. Kind 6 counts as 0 here.
    int a = jn == 6 ? 0 : jn, b = je == 6 ? 0 : je;
    Vec3 p;
    if (irot == 180)
      p = Vec3{cx + X + posAddJibCenter[b], 0, cz + Z + posAddJibCenter[a]};
    else if (irot == 270)
      p = Vec3{cx + X + posAddJibCenter[a], 0, cz - Z - posAddJibCenter[b]};
    else if (irot == 0)
      p = Vec3{cx - X - posAddJibCenter[b], 0, cz - Z - posAddJibCenter[a]};
    else
      p = Vec3{cx - X - posAddJibCenter[a], 0, cz + Z + posAddJibCenter[b]};
    if (obj) {
      obj->setPosition(p);
      obj->setLocalScale(Vec3{sideScaZengo[b], baseScaY, sideScaZengo[a]});
      obj->setEulerAngles(Vec3{0, rot, 0});
    }
    return;
  }
  float B = posAddJibCenter[c], A = sideScaZengo[c];
  Vec3 p;
  if (irot == 180)
    p = Vec3{cx + X + B, 0, cz + Z + B};
  else if (irot == 270)
    p = Vec3{cx + X + B, 0, cz - Z - B};
  else if (irot == 0)
    p = Vec3{cx - X - B, 0, cz - Z - B};
  else
    p = Vec3{cx - X - B, 0, cz + Z + B};
  // The same height factors as side kinds 5 and 4, so the corner's top meets theirs.
  float h = c == 5 ? baseScaY * 0.6f : c == 4 ? baseScaY * 0.75f : baseScaY;
  if (obj) {
    obj->setPosition(p);
    obj->setLocalScale(Vec3{A, h, A});
    obj->setEulerAngles(Vec3{0, rot + 90, 0});
  }
  float q = (c >= 3 && c <= 5) ? 2.5f : c == 7 ? 2.0f : 4.0f;
  float a = 90, r2 = rot, dx = 0, dz = 0;
  if (irot == 0) {
    dx = -q;
    dz = -q;
  } else if (irot == 90) {
    dx = -q;
    dz = q;
    a = -90;
    r2 = 180;
  } else if (irot == 180) {
    dx = q;
    dz = q;
  } else {
    dx = q;
    dz = -q;
    a = -90;
    r2 = 360;
  }
  // The 45 degree turn makes generateUwamono treat this spot as off-axis and use a flatter pitch.
  if (c > 6 && jn == je) allInfoUwa.push_back({p, c, rot + 45});
  if (jn == je) return;
  if (c == 7 && ((jn == 7 && je != 0 && je != 7) || (je == 7 && jn != 0 && jn != 7))) return;
  // c equals one of the two kinds, and the spot goes on the seam with the side of the other kind.
  // For c = 4 at height 2, A is 2 and the shift is 2.5 * 1.98 = 4.95, just short of the corner
  // piece's edge.
  bool useX = ((irot == 180 || irot == 0) && c == je) || ((irot == 90 || irot == 270) && c == jn);
  if (useX)
    allInfoUwa.push_back({p - Vec3{dx * (A - 0.02f), 0, 0}, c, r2});
  else
    allInfoUwa.push_back({p - Vec3{0, 0, dz * (A - 0.02f)}, c, a + r2});
}

// Stands one object on each recorded spot. The kind underneath picks the template and the pitch p;
// a spot whose placement is refused is skipped.
void ParkGenerator::generateUwamono() {
  const float H = baseScaY;
  for (const InfoUwamonoPosition& pl : allInfoUwa) {
    int t = 20;
    float p = 0;
    auto coin = [&] { return rand() > 0.5f; };
    int ir = static_cast<int>(std::lround(pl.rot));
    bool axis = std::fabs(pl.rot - std::round(pl.rot)) < 1e-4f && (ir == 0 || ir == 90 || ir == 180 || ir == 270);
    switch (pl.baseN) {
      case 0:
        t = coin() ? 20 : 25;
        p = -20.5f;
        break;
      case 1:
        t = coin() ? 21 : 26;
        p = -14;
        break;
      case 2:
        t = coin() ? 21 : 26;
        p = -10.5f;
        break;
      case 3:
        t = 21;
        p = coin() ? -14 : 0;
        break;
      case 4:
        t = 36;
        p = coin() ? -20.5f : 0;
        break;
      case 5:
        t = 36;
        p = -20.5f;
        break;
      case 6:
        t = 21;
        p = 0;
        break;
      case 7:
        t = axis ? 25 : 26;
        p = axis ? -20.5f : -14;
        break;
      case 8:
        t = axis ? 26 : 27;
        p = axis ? -10.5f : -8;
        break;
      case -1:
        t = 28;
        p = 0;
        break;
      default:
        t = 20;
        p = 0;
        break;
    }
    eng::Transform* obj = place(t);
    if (!obj) continue;
    bool pitched = p != 0;
    Vec3 up{0, 1, 0};
    Vec3 pos = pl.pos;
    Vec3 sca{1};
    if (t < 25) {
      // At height 2 a pitched object drops by 1.3 and is scaled 1.7 in y and 2 in z.
      if (pitched) pos.y -= H - 0.7f;
      sca = Vec3{1, 1 + 0.7f * (H - 1), H};
    } else if (t == 36) {
      // The yaw has to be set before forward() is read, because the object is set back along its
      // own direction.
      obj->setEulerAngles(Vec3{0, pl.rot, 0});
      pos = pl.pos + up * (pitched ? H - 0.3f : H - 0.08f) - obj->forward() * (pitched ? 6.0f : 2.0f);
      sca = Vec3{H};
    } else {
      float su = H;
      if (pitched)
        pos = pl.pos - up * ((H - 1) / 4);
      else
        pos = pl.pos + up * ((H - 1) / 2);
      // At height 3 a pitched object drops by 0.5, is raised by 0.5 again and gets a scale of 2.5
      // instead of 3.
      if (H > 2) {
        if (pitched) pos.y += 0.5f;
        su = H - 0.5f;
      }
      sca = Vec3{su};
    }
    obj->setPosition(pos);
    obj->setEulerAngles(Vec3{p, pl.rot, 0});
    // The object on top of the block keeps its natural size whatever the section's height.
    if (pl.baseN == -1) sca = Vec3{1};
    obj->setLocalScale(sca);
  }
}

void ParkGenerator::resetValue() {
  baseScaY = basePosX = basePosZ = 0;
  allSideN.clear();
  hasiSideN.fill(0);
  indSKJ = 0;
  allInfoUwa.clear();
  sideScaZengo = {1, 1.5f, 2, 1.5f, 1, 1, 1, 1, 1};
  posAddJibCenter = {2, 3, 4, 3.75f, 2.5f, 1.5f, 4, 2, 4};
  if (editor) editor->SelectTransform = nullptr;
}

void ParkGenerator::generateNnJibs() {
  sectionObjs_.clear();
  int j = draw(8.999f);
  if (eng::Transform* o = place(nnIds[j])) {
    o->setPosition(Vec3{55, 0, -55});
    o->setEulerAngles(Vec3{0, -135, 0});
    keepFixedClear(o);
  }
  int k = draw(8.999f);
  // One redraw makes a repeat of j less likely but does not rule it out.
  if (k == j) k = draw(8.999f);
  if (eng::Transform* o = place(nnIds[k])) {
    o->setPosition(Vec3{-55, 0, 55});
    o->setEulerAngles(Vec3{0, -135, 0});
    keepFixedClear(o);
  }
  if (eng::Transform* o = place(40)) {
    o->setPosition(Vec3{55, 0, 55});
    o->setEulerAngles(Vec3{0, 135, 0});
    keepFixedClear(o);
  }
  if (eng::Transform* o = place(511)) {
    o->setPosition(Vec3{-65, 0, -65});
    o->setEulerAngles(Vec3{0, 225, 0});
    keepFixedClear(o);
  }
  // place() listed these objects too; they were cleared one by one, so the list is dropped without
  // a section box.
  sectionObjs_.clear();
  if (editor) editor->SelectEnd();
}

// Mixes in one byte at a time with wrapping 64-bit arithmetic, so the order of characters matters.
// Reading bytes as unsigned gives the same seed whether or not char is signed. An empty name
// returns the starting value.
uint64_t ParkGenerator::SeedOf(const std::string& name) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : name) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

// Runs Generate with draws and shuffle both derived from seed, then restores the draw source,
// shuffle state and section index. The tables are not restored, so scaYselection stays in its
// shuffled order.
void ParkGenerator::GenerateSeeded(uint64_t seed) {
  // Start from the values of a fresh generator: a second run on this one would otherwise
  // go on from the section index and tables the first run left.
  const ParkGenerator fresh;
  auto savedDraw = drawSource;
  auto savedIndSec = indSec;
  sideIds = fresh.sideIds;
  kadoIds = fresh.kadoIds;
  sideScaZengo = fresh.sideScaZengo;
  posAddJibCenter = fresh.posAddJibCenter;
  scaYselection = fresh.scaYselection;
  nnIds = fresh.nnIds;
  basePosX = fresh.basePosX;
  basePosZ = fresh.basePosZ;
  baseScaY = fresh.baseScaY;
  allSideN.clear();
  hasiSideN = fresh.hasiSideN;
  indSKJ = 0;
  allInfoUwa.clear();
  outPosCenter = fresh.outPosCenter;
  centerOfSection = fresh.centerOfSection;
  indSec = 0;
  if (editor) editor->SelectTransform = nullptr;
  std::mt19937_64 rng(seed);
  // 24 random bits a draw, as a float in [0, 1): the same on every standard library.
  drawSource = [&rng] { return static_cast<float>(rng() >> 40) * (1.0f / 16777216.0f); };
  std::mt19937_64 savedShuffle = shuffleRng_;
  bool savedSeeded = shuffleSeeded_;
  shuffleRng_.seed(seed ^ 0x5eed5a1dULL);
  // Marked as seeded so that Shuffle does not reseed from the game's seed.
  shuffleSeeded_ = true;
  Generate(false);
  // The lambda refers to the local rng, so it must not outlive this call.
  drawSource = std::move(savedDraw);
  shuffleRng_ = savedShuffle;
  shuffleSeeded_ = savedSeeded;
  indSec = savedIndSec;
}

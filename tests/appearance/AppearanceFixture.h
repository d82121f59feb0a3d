// Skaters made from the skater template on the skater test world, with helpers to read
// what they wear: the part holders, the model names and the pictures of each material.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "../skater/SkaterFixture.h"
#include "appearance/Avater.h"
#include "appearance/SkaterEdit.h"
#include "content/Clothing.h"
#include "engine/graphics.h"
#include "startup/HostBridge.h"

struct CountingHost : Host::HostApp {
  std::vector<std::string> calls;
  bool has(const std::string&) const override { return true; }
  void invoke(const std::string& m) override { calls.push_back(m); }
  int count(const std::string& m) const { return int(std::count(calls.begin(), calls.end(), m)); }
};

class AppearanceTest : public SkaterTest {
 protected:
  Skater* player = nullptr;
  SkaterEdit* edit = nullptr;

  void SetUp() override {
    SkaterTest::SetUp();
    player = spawn({0, 0, 0});
    ASSERT_TRUE(player && player->skedi);
    edit = player->skedi;
  }

  SKINS& skins() { return *edit->GetSkins(); }

  void dress(const std::string& code) { edit->SetAllTex(WearCode::ToTable(*WearCode::Parse(code))); }

  // The picture path of material k of a part (the same on every piece).
  static std::string tex(content::SkinnedPart* part, int k) {
    if (!part || part->pieces.empty()) return "<none>";
    auto* r = part->pieces.front()->getComponent<eng::MeshRenderer>();
    if (!r || size_t(k) >= r->materials.size()) return "<none>";
    return r->materials[size_t(k)].texturePath;
  }
  static std::string startsWith(const std::string& s, size_t n) { return s.substr(0, std::min(n, s.size())); }
  static bool shown(content::SkinnedPart* part) {
    if (!part || part->pieces.empty()) return false;
    for (auto* p : part->pieces)
      if (auto* r = p->getComponent<eng::MeshRenderer>())
        if (!r->visible || !p->activeInHierarchy()) return false;
    return true;
  }
  // Every piece hangs on the bone it names, below the current body model.
  void expectBound(content::SkinnedPart* part, const char* what) { expectBoundOn(edit, part, what); }
  static void expectBoundOn(SkaterEdit* edit, content::SkinnedPart* part, const char* what = "part") {
    ASSERT_NE(part, nullptr) << what;
    ASSERT_FALSE(part->pieces.empty()) << what;
    for (auto* p : part->pieces) {
      auto* bp = p->getComponent<content::BonePiece>();
      ASSERT_NE(bp, nullptr) << what;
      ASSERT_NE(p->transform().parent(), nullptr) << what;
      EXPECT_EQ(p->transform().parent()->gameObject()->name, bp->bone) << what;
      EXPECT_TRUE(p->transform().isChildOf(&edit->goPerson->transform())) << what << " on the current body";
    }
  }
};

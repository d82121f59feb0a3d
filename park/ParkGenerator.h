// Builds a random park for a first start: five raised blocks in a plus-shaped layout,
// each lined with side objects, closed at its corners, decorated on top, and four fixed
// objects around. Everything is placed through ParkEditor::AppearJib.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

class ParkEditor;

class InfoUwamonoPosition {
 public:
  eng::Vec3 pos{0};
  int baseN = -1;  // side index of the object below, -1 for a block top
  float rot = 0;   // heading, degrees
};

class ParkGenerator : public eng::Component {
 public:
  ParkEditor* editor = nullptr;
  std::array<int, 9> sideIds{5, 5, 5, 8, 9, 10, 17, 30, 32};
  std::array<int, 9> kadoIds{6, 7, 7, 11, 12, 13, 18, 31, 33};
  std::array<float, 9> sideScaZengo{1, 1.5f, 2, 1, 1, 1, 1, 1, 1};
  std::array<float, 9> posAddJibCenter{2, 3, 4, 2.5f, 2.5f, 1.5f, 4, 2, 4};
  std::array<float, 5> scaYselection{1, 1.5f, 2, 2.5f, 3};
  std::array<int, 9> nnIds{500, 503, 504, 505, 506, 507, 508, 509, 510};
  float basePosX = 0, basePosZ = 0, baseScaY = 0;
  std::vector<int> allSideN;
  std::array<int, 8> hasiSideN{};
  int indSKJ = 0;
  std::vector<InfoUwamonoPosition> allInfoUwa;
  float outPosCenter = 0;
  eng::Vec3 centerOfSection{0};
  int indSec = 0;

  // The d and e drawn by the last section (after the rules of step 2).
  int lastD = 0, lastE = 0;
  // Where the uniform draws come from; empty means the game's random generator. Tests
  // script the draws with it.
  std::function<float()> drawSource;

  void Generate(bool isMatRandom);
  // The park of another skater: generated as on a first start, every draw and the
  // shuffle taken from `seed` alone, so one seed always gives one park. The game's own
  // random sequence is left untouched.
  void GenerateSeeded(uint64_t seed);
  // A stable seed for a name (64-bit FNV-1a of its bytes).
  static uint64_t SeedOf(const std::string& name);
  std::array<float, 5> Shuffle(std::array<float, 5> a);
  void generate();
  // Step 2 of a section: the rules that keep both sizes at least 1.
  void fixSizes(int& d, int& e);
  void generateSideJibs(int div, float rot);
  void generateKadoJibs(float rot, int jn, int je);
  void generateUwamono();
  void resetValue();
  void generateNnJibs();

  // Ground-plane boxes (x and z of min and max) of what the generator has placed: one per
  // finished section, then one per fixed object. Sections never overlap each other.
  struct Box {
    float minX, minZ, maxX, maxZ;
    bool overlaps(const Box& o, float gap) const {
      return minX < o.maxX + gap && o.minX < maxX + gap && minZ < o.maxZ + gap && o.minZ < maxZ + gap;
    }
  };
  std::vector<Box> placedBoxes;
  // The ground-plane box of one object with its parts.
  static Box BoxOf(eng::Transform* t);
  static constexpr float kGap = 0.5f;

 private:
  float rand();
  int draw(float mul) { return static_cast<int>(std::floor(rand() * mul)); }
  eng::Transform* place(int idp);
  // Moves the section just built outwards along its arm of the plus until it is clear of
  // everything placed before it.
  void keepSectionClear();
  // Moves a fixed object outwards along its diagonal until it is clear, else takes it out.
  void keepFixedClear(eng::Transform* o);
  std::vector<eng::Transform*> sectionObjs_;
  std::mt19937_64 shuffleRng_{0};
  bool shuffleSeeded_ = false;
};

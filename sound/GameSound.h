// The riding sound effects and the three pieces of music, on the scene object "Attach".
//
// Only the player's skater sends effects here (the skater wrappers skip bots). Every
// operation but EndWait is silent while the sound setting is off.
#pragma once

#include <string>

#include "engine/object.h"

namespace eng {
class AudioSource;
}

class GameSound : public eng::Behaviour {
 public:
  // Sources; those the scene did not set are made on this object when first needed.
  eng::AudioSource* audioSe = nullptr;         // one-shot effects
  eng::AudioSource* audioSeRide = nullptr;     // the rolling sound
  eng::AudioSource* audioBgmWait = nullptr;    // battle lobby music
  eng::AudioSource* audioBgmBattle = nullptr;  // battle music
  eng::AudioSource* audioBgmGacha = nullptr;   // gacha music

  // Clip names (registered with eng::Audio, see content/Sounds.h).
  std::string clipRide = "ride";
  std::string clipPushInit = "pushInit";
  std::string clipPush = "push";
  std::string clipOllie = "ollie";
  std::string clipRanding = "randing";
  std::string clipRand = "rand";
  std::string clipRandingForward = "randingForward";
  std::string clipBrake = "brake";
  std::string clipRail = "rail";
  std::string clipRailTo = "railto";
  std::string clipEdge = "edge";
  std::string clipSlide = "slide";
  std::string clipNoSlide = "noslide";
  std::string clipFallover = "fallover";
  std::string clipRun = "run";
  std::string clipSeChi = "seChi";
  std::string clipSeShu = "seShu";
  std::string clipSeCoin = "seCoin";
  std::string clipBgmWait = "bgmWait";
  std::string clipBgmBattle = "bgmBattle";
  std::string clipBgmGacha = "bgmGacha";

  // The player's park plays the gacha music's first 15 s as a loop while the sound is on.
  bool parkMusic = true;
  float parkMusicVolume = 0.25f;

  // Plays the effect of the key once on audioSe at volume v (unknown keys play nothing).
  void put(const std::string& clip, float v);
  void stop();
  void switchRide(bool isr, float velmag);
  void switchGrind(float velmag);
  void pushAdjust(float velmag);
  void StartWait();
  void EndWait();
  void StartBattle();
  void StartGacha();
  void EndGacha();

  // The clip name of an effect key, or "" when the key is not an effect.
  std::string clipForKey(const std::string& key) const;

  void awake() override;
  void update() override;

 private:
  // Makes the sources the scene did not set, on this object.
  void ensureSources();
};

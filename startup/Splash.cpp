/*
 * Builds the title scene and runs its buttons. buildSplashScene makes the camera, light, rider and
 * widgets, then ties the buttons to a Splash component through click handlers. Splash keeps the
 * music choice in the preferences, where 0 or no entry means on and 1 means off, and applies it by
 * pausing audio as a whole. The host is told of the start, of leaving for the park, of opening the
 * settings and of a data removal request; its answers are ignored.
 */
#include "startup/Splash.h"

#include "appearance/Preview.h"
#include "data/DB.h"
#include "content/SkaterModel.h"
#include "content/Sounds.h"
#include "engine/audio.h"
#include "engine/graphics.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scenes.h"
#include "engine/ui.h"
#include "startup/HostBridge.h"
#include "ui/Style.h"
#include "ui/WidgetKit.h"

using eng::Anchor;
using eng::Widget;
using eng::WidgetKind;

void Splash::start() {
  Host::Call(Host::kShowStartVideo);
  eng::Audio::setPaused(eng::Prefs::getInt(kMusicKey, 0) != 0);
  content::registerGameSounds();
  // A source assigned beforehand is kept with its own clip and loop setting; just its volume is
  // set below.
  if (!music) {
    music = gameObject()->addComponent<eng::AudioSource>();
    music->loop = true;
    music->setClip(kTitleMusicClip);
  }
  music->setVolume(titleMusicVolume);
  // Played even when the switch is off: MusicOn merely lifts the pause and would not start a
  // silent source.
  music->play();
  ShowMusicChoice();
}

void Splash::ShowMusicChoice() {
  bool on = eng::Prefs::getInt(kMusicKey, 0) == 0;
  // Either button may be null, since the scene builder assigns them after it has added the
  // component.
  if (btnMusicOn) btnMusicOn->color = on ? Style::kAccent : Style::kButton;
  if (btnMusicOff) btnMusicOff->color = on ? Style::kButton : Style::kAccent;
}

void Splash::Load() {
  Host::Call(Host::kShowStart);
  eng::Scenes::load("SoloPark");
}

void Splash::OpenSetting() {
  Host::Call(Host::kShowStart);
  if (settingPanel) settingPanel->visible = true;
}

void Splash::CloseSetting() {
  if (settingPanel) settingPanel->visible = false;
}

void Splash::MusicOn() {
  eng::Prefs::setInt(kMusicKey, 0);
  // Written out at once, so the choice does not depend on a later save.
  eng::Prefs::flush();
  eng::Audio::setPaused(false);
  ShowMusicChoice();
}

void Splash::MusicOff() {
  eng::Prefs::setInt(kMusicKey, 1);
  eng::Prefs::flush();
  eng::Audio::setPaused(true);
  ShowMusicChoice();
}

// Passes the request on and deletes nothing here. On the desktop, DesktopHost answers with its own
// yes/no panel, so this returns before the player has decided.
void Splash::Zhuxiao() {
  Host::Call(Host::kCleanPackageData);
  if (settingPanel) settingPanel->visible = true;
}

// The step is per frame and ignores frame time: at 60 frames a second a full turn takes 6 s.
void EntryPoint::update() { transform().rotate(eng::kUp, 1, eng::Space::Self); }

void QuitOnEscapeOrBack::update() {
  if (eng::Input::keyDown("Escape")) eng::App::quit();
}

void ShowTest::onEnable() { eng::Log::debug(gameObject()->name + "Show"); }
void ShowTest::onDisable() { eng::Log::debug(gameObject()->name + "Hide"); }

namespace {
Widget* addButton(Widget* parent, const char* name, const char* label, eng::Vec2 pos, eng::Vec2 size) {
  return WidgetKit::addButton(parent, name, label, eng::Anchor::Center, pos, size, 44);
}
}  // namespace

void buildSplashScene() {
  eng::GameObject* camGo = eng::GameObject::create("Main Camera");
  camGo->tag = "MainCamera";
  auto* cam = camGo->addComponent<eng::Camera>();
  cam->background = {0.16f, 0.2f, 0.3f, 1};
  camGo->transform().setPosition({0, 1.1f, -4.2f});
  camGo->transform().lookAt({0, 0.75f, 0});

  eng::GameObject* sun = eng::GameObject::create("Sun");
  sun->addComponent<eng::Light>();
  sun->transform().setEulerAngles({50, -30, 0});

  // The rider turning slowly on the title screen.
  eng::GameObject* spinner = eng::GameObject::create("EntryPoint");
  spinner->addComponent<EntryPoint>();
  // Dressed in the player's wear.
  appearance::makePreviewSkater(*spinner, DB::instance().Textures);

  eng::GameObject* go = eng::GameObject::create("Splash");
  Splash* splash = go->addComponent<Splash>();
  go->addComponent<QuitOnEscapeOrBack>();

  Widget* canvas = eng::UI::root().add(WidgetKind::Panel, "SplashCanvas");
  canvas->anchor = Anchor::Stretch;
  canvas->size = {0, 0};
  canvas->color = {0, 0, 0, 0};
  canvas->blocksPointer = false;

  Widget* title = canvas->add(WidgetKind::Text, "txTitle");
  title->anchor = Anchor::Top;
  title->position = {0, 170};
  title->size = {1200, 200};
  title->text = "JIBPARK";
  title->fontSize = 150;
  title->textColor = {1, 1, 1, 1};
  title->blocksPointer = false;

  Widget* start = addButton(canvas, "btnStart", "START", {0, 330}, {420, 130});
  start->color = Style::kAccent;
  // The handlers hold a bare Splash pointer, so these buttons must not be pressed after that
  // component is gone.
  start->onClick = [splash] { splash->Load(); };
  addButton(canvas, "btnSetting", "SETTING", {0, 470}, {320, 90})->onClick = [splash] { splash->OpenSetting(); };

  // The settings dim the whole title screen, so the buttons behind take no presses.
  Widget* panel = canvas->add(WidgetKind::Panel, "settingPanel");
  panel->anchor = Anchor::Stretch;
  panel->size = {0, 0};
  panel->color = {0, 0, 0, 0.6f};
  panel->modal = true;
  panel->visible = false;
  // Splash gets the outer dimming panel, not the box, so one visible flag covers the backdrop and
  // the buttons together.
  splash->settingPanel = panel;
  Widget* box = panel->add(WidgetKind::Panel, "settingBox");
  box->size = {900, 640};
  box->color = Style::kPanel;
  box->shape = eng::WidgetShape::Rounded;
  // From here on panel means the box, which makes the buttons below its children and places them
  // from its centre.
  panel = box;
  splash->btnMusicOn = addButton(panel, "btnMusicOn", "MUSIC ON", {-200, -160}, {340, 110});
  splash->btnMusicOn->onClick = [splash] { splash->MusicOn(); };
  splash->btnMusicOff = addButton(panel, "btnMusicOff", "MUSIC OFF", {200, -160}, {340, 110});
  splash->btnMusicOff->onClick = [splash] { splash->MusicOff(); };
  addButton(panel, "btnZhuxiao", "DELETE DATA", {0, 20}, {500, 110})->onClick = [splash] { splash->Zhuxiao(); };
  addButton(panel, "btnSettingClose", "CLOSE", {0, 200}, {300, 100})->onClick = [splash] { splash->CloseSetting(); };
}

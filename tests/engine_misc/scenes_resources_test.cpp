/*
 * Checks application state, scene loading and the content registry, all of them global and reached
 * through static calls. A scene change takes two steps: load notes the request, and applyPending
 * clears the old objects and runs the registered builder, which a world frame also does at its
 * end. Content is registered under a path or name and looked up later; a miss gives null and a log
 * line, caught here by a temporary handler. The two fixtures empty their registry around a test
 * and own the World in which objects are built.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/animation.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scenes.h"
#include "engine/ui.h"
#include "engine/world.h"

using namespace eng;

namespace {

TEST(App, LanguageIsTheLeadingLettersOfTheLocale) {
  // The letters are lowered, so DE_de gives de. The fallback is en: for C and POSIX, which name no
  // language, for a single letter, and for text that starts with no ASCII letter.
  struct Case {
    const char* locale;
    const char* lang;
  } cases[] = {
      {"ja_JP.UTF-8", "ja"}, {"zh_CN", "zh"}, {"en_US.UTF-8", "en"}, {"fr_FR@euro", "fr"}, {"DE_de", "de"},
      {"ja", "ja"},          {"", "en"},      {"C", "en"},           {"POSIX", "en"},     {"C.UTF-8", "en"},
      {"1234", "en"},        {"x", "en"},     {"\xff\xfe", "en"},
  };
  for (const Case& c : cases) EXPECT_EQ(App::languageFromLocale(c.locale), c.lang) << c.locale;
}

struct EnvGuard {
  // An empty optional means the variable was not set at all, which is different from being set to
  // an empty string.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  // Clears the three variables after saving them, so the locale of the machine running the tests
  // has no say in the result.
  EnvGuard() {
    for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* cur = std::getenv(v);
      // Copied at once, because the pointer from getenv may stop being valid when the environment
      // is changed below.
      saved.push_back({v, cur ? std::optional<std::string>(cur) : std::nullopt});
      unsetenv(v);
    }
  }
  // Restores both cases: a saved value is written back over whatever the test set, and a variable
  // that was absent is removed again.
  ~EnvGuard() {
    for (auto& [k, v] : saved) {
      if (v) setenv(k.c_str(), v->c_str(), 1);
      else unsetenv(k.c_str());
    }
  }
};

TEST(App, LanguageFollowsTheUsualVariablePrecedence) {
  struct Case {
    // The first non-empty value of LC_ALL, LC_MESSAGES and LANG decides. In the last row C counts
    // as a value, so the result is en and ja_JP is not consulted.
    const char *all, *messages, *lang, *expected;
  } cases[] = {
      {nullptr, nullptr, nullptr, "en"},
      {nullptr, nullptr, "ja_JP.UTF-8", "ja"},
      {nullptr, "zh_CN", "ja_JP.UTF-8", "zh"},
      {"fr_FR", "zh_CN", "ja_JP.UTF-8", "fr"},
      {"", "", "ja_JP", "ja"},  // empty values do not count
      {"C", nullptr, "ja_JP", "en"},
  };
  for (const Case& c : cases) {
    // Made inside the loop, so its destructor undoes one row before the next begins; otherwise a
    // null entry would inherit the previous row's value.
    EnvGuard g;
    if (c.all) setenv("LC_ALL", c.all, 1);
    if (c.messages) setenv("LC_MESSAGES", c.messages, 1);
    if (c.lang) setenv("LANG", c.lang, 1);
    EXPECT_EQ(App::language(), c.expected) << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-")
                                           << " " << (c.lang ? c.lang : "-");
  }
}

TEST(App, QuitScreenSizeAndHeadless) {
  App::resetQuit();
  EXPECT_FALSE(App::quitRequested());
  App::quit();
  EXPECT_TRUE(App::quitRequested());
  App::resetQuit();
  EXPECT_FALSE(App::quitRequested());

  EXPECT_EQ(App::screenWidth(), 1920);
  EXPECT_EQ(App::screenHeight(), 1080);
  App::setScreenSize(2340, 1080);
  EXPECT_EQ(App::screenWidth(), 2340);
  // A bad size is refused as a whole: the stored width and height both stay as they were.
  App::setScreenSize(0, -5);  // refused
  EXPECT_EQ(App::screenWidth(), 2340);
  EXPECT_EQ(App::screenHeight(), 1080);
  App::setScreenSize(1920, 1080);

  EXPECT_TRUE(App::headless());  // until a renderer says otherwise
  App::setHeadless(false);
  EXPECT_FALSE(App::headless());
  // Put back because the flag is global and other tests may count on the default.
  App::setHeadless(true);
}

struct SceneFixture : ::testing::Test {
  World world;
  std::vector<std::string> built;
  void SetUp() override {
    Scenes::clearRegistry();
    UI::reset();
    Scenes::registerScene("Start", 0, [this] {
      built.push_back("Start");
      GameObject::create("StartThing");
    });
    Scenes::registerScene("SoloPark", 1, [this] {
      built.push_back("SoloPark");
      GameObject::create("ParkThing");
    });
  }
  // The builders capture this, so they must be gone from the registry before the fixture is
  // destroyed.
  void TearDown() override { Scenes::clearRegistry(); }
};

TEST_F(SceneFixture, LoadingIsDeferredAndKeepsOnlySurvivors) {
  GameObject* keep = GameObject::create("DB");
  GameObject::dontDestroyOnLoad(keep);
  GameObject::create("Old");
  UI::root().add(WidgetKind::Panel, "OldScreen");

  // Reads -1 while no scene is current, since 0 is a real scene index.
  EXPECT_EQ(Scenes::currentIndex(), -1);
  Scenes::load("SoloPark");
  EXPECT_TRUE(Scenes::pending());
  EXPECT_TRUE(built.empty());
  // The old scene stays whole until the switch, so code still running in this frame keeps its
  // objects.
  EXPECT_NE(GameObject::find("Old"), nullptr);

  Scenes::applyPending();
  EXPECT_FALSE(Scenes::pending());
  EXPECT_EQ(built, std::vector<std::string>{"SoloPark"});
  EXPECT_EQ(Scenes::current(), "SoloPark");
  EXPECT_EQ(Scenes::currentIndex(), 1);
  EXPECT_EQ(GameObject::find("Old"), nullptr);
  EXPECT_NE(GameObject::find("DB"), nullptr);
  EXPECT_NE(GameObject::find("ParkThing"), nullptr);
  EXPECT_EQ(UI::find("OldScreen"), nullptr);  // screens belong to the scene

  Scenes::applyPending();  // nothing pending: nothing happens
  EXPECT_EQ(built.size(), 1u);

  // Scenes can be asked for by registered index as well as by name; 0 is Start.
  Scenes::load(0);
  Scenes::applyPending();
  EXPECT_EQ(Scenes::current(), "Start");
  EXPECT_EQ(GameObject::find("ParkThing"), nullptr);
}

TEST_F(SceneFixture, TheWorldLoadsAtTheEndOfTheFrame) {
  installStandardSystems(world);
  Scenes::load("Start");
  world.frame(1.f / 60);
  EXPECT_EQ(built, std::vector<std::string>{"Start"});
  EXPECT_NE(GameObject::find("StartThing"), nullptr);
}

TEST_F(SceneFixture, UnknownScenesAreRefusedWithALogLine) {
  std::vector<std::string> lines;
  int h = Log::addHandler([&](LogLevel, const std::string& l) { lines.push_back(l); });
  Scenes::load("Nowhere");
  Scenes::load(42);
  // The handler writes to a local vector, so it must be removed before that vector goes away.
  Log::removeHandler(h);
  // The check is made in load itself, so a bad name or index leaves nothing for applyPending to
  // trip over.
  EXPECT_FALSE(Scenes::pending());
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_FALSE(Scenes::has("Nowhere"));
  EXPECT_TRUE(Scenes::has("SoloPark"));
}

TEST_F(SceneFixture, ABuilderMayAskForTheNextSceneAtOnce) {
  Scenes::registerScene("Splash", 2, [this] {
    built.push_back("Splash");
    Scenes::load("Start");
  });
  Scenes::load("Splash");
  Scenes::applyPending();
  // The builder's own request has to survive the applyPending that ran it. The old request must
  // therefore be cleared before the builder is called, not after. The new one waits for the next
  // call, so loads do not nest.
  EXPECT_TRUE(Scenes::pending());
  Scenes::applyPending();
  EXPECT_EQ(built, (std::vector<std::string>{"Splash", "Start"}));
}

struct ResourceFixture : ::testing::Test {
  World world;
  void SetUp() override { Resources::clearAll(); }
  void TearDown() override { Resources::clearAll(); }
};

TEST_F(ResourceFixture, TemplatesBuildFreshTrees) {
  int builds = 0;
  // The builder receives a root that already exists and fills it in. It runs once per instantiate,
  // so two instances share no child objects.
  Resources::registerTemplate("Prefab/chara/Skater", [&](GameObject& root) {
    ++builds;
    root.tag = "Skater";
    GameObject::create("Board", &root.transform());
  });
  ASSERT_TRUE(Resources::hasTemplate("Prefab/chara/Skater"));
  GameObject* a = Resources::instantiate("Prefab/chara/Skater");
  GameObject* b = Resources::instantiate("Prefab/chara/Skater", Vec3{1, 2, 3}, angleAxis(90, kUp));
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(builds, 2);
  // The root is named after the last part of the path: Prefab/chara/Skater gives Skater.
  EXPECT_EQ(a->name, "Skater");
  EXPECT_EQ(a->tag, "Skater");
  EXPECT_NE(a->transform().find("Board"), nullptr);
  EXPECT_NE(a->transform().find("Board"), b->transform().find("Board"));
  EXPECT_NEAR(glm::length(b->transform().position() - Vec3{1, 2, 3}), 0, 1e-5f);
  // A quarter turn about up takes forward, +z, to +x, which is kRight.
  EXPECT_NEAR(glm::length(b->transform().forward() - kRight), 0, 1e-5f);

  GameObject* child = Resources::instantiate("Prefab/chara/Skater", &a->transform());
  ASSERT_TRUE(child);
  EXPECT_EQ(child->transform().parent(), &a->transform());
}

TEST_F(ResourceFixture, UnknownPathsGiveNoneAndALogLine) {
  std::vector<std::string> lines;
  int h = Log::addHandler([&](LogLevel, const std::string& l) { lines.push_back(l); });
  EXPECT_EQ(Resources::instantiate("Prefab/none"), nullptr);
  EXPECT_EQ(Resources::texture("Texture/none"), nullptr);
  EXPECT_EQ(Resources::texture("Texture/none"), nullptr);  // logged once
  EXPECT_EQ(Resources::mesh("Mesh/none"), nullptr);
  EXPECT_EQ(Resources::clip("none"), nullptr);
  EXPECT_EQ(Resources::text("none"), nullptr);
  Log::removeHandler(h);
  // Six lookups give five lines, because the repeated texture path is logged once.
  EXPECT_EQ(lines.size(), 5u);
}

TEST_F(ResourceFixture, ASelfNestingTemplateStops) {
  int depth = 0;
  Resources::registerTemplate("Loop", [&](GameObject& root) {
    // Counts builder runs. Nesting is cut off after 32, the outermost included, and the outer call
    // still returns its tree.
    ++depth;
    Resources::instantiate("Loop", &root.transform());
  });
  EXPECT_NE(Resources::instantiate("Loop"), nullptr);
  EXPECT_EQ(depth, 32);
}

TEST_F(ResourceFixture, ContentByPath) {
  auto tex = std::make_shared<Texture>();
  Resources::registerTexture("Texture/ui/thm0", tex);
  EXPECT_EQ(Resources::texture("Texture/ui/thm0"), tex);
  // Registering also writes the path into the texture, so the shared object is changed by it.
  EXPECT_EQ(tex->path, "Texture/ui/thm0");
  auto mesh = std::make_shared<Mesh>();
  Resources::registerMesh("Mesh/board", mesh);
  EXPECT_EQ(Resources::mesh("Mesh/board"), mesh);
  auto clip = std::make_shared<Clip>();
  clip->name = "Idle";
  // No path is passed here: the clip's own name is the key, so it must be set first.
  Resources::registerClip(clip);
  EXPECT_EQ(Resources::clip("Idle"), clip);
  Resources::registerText("Park/battle", "{\"idmg\":1}");
  ASSERT_NE(Resources::text("Park/battle"), nullptr);
  EXPECT_EQ(*Resources::text("Park/battle"), "{\"idmg\":1}");
  Resources::registerTemplate("B", [](GameObject&) {});
  Resources::registerTemplate("A", [](GameObject&) {});
  // B was registered before A, so the list comes back sorted and not in order of registration.
  EXPECT_EQ(Resources::templatePaths(), (std::vector<std::string>{"A", "B"}));
}

}  // namespace

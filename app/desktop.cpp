/*
 * Runs the windowed game from start-up to exit code. runDesktop() opens a DesktopShell and then
 * loops: pumpEvents() turns SDL events, a playing script and the on-screen sticks into input,
 * runFrame() steps the World and draws through its onDraw hook, and present() swaps the buffers.
 * While a replay is active, DesktopReplay drives the frame instead. Two worker threads make
 * content: one must be joined before the first scene loads, the other starts after the first
 * frame. open() can fail halfway, so close() has to cope with whatever part was built.
 */
#ifdef JIB_HAVE_RENDER
#include "app/desktop.h"

#include "otherpark/ParkShare.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <time.h>
#include <vector>

#include "app/desktop_icon.h"
#include "app/desktop_replay.h"
#include "app/desktop_shell.h"
#include "app/headless.h"
#include "app/script_player.h"
#include "content/SkaterClips.h"
#include "content/Sounds.h"
#include "content/jibContent.h"
#include "engine/audio.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scenes.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "render/ScreenCapture.h"
#include "ui/UISetting.h"
#include "startup/ScreenNote.h"
#include "startup/StartTrace.h"

namespace app {

// ---------------------------------------------------------------- VirtualSticks

namespace {
bool gSticksVisible = false;
std::function<bool()> gSticksRule;
}  // namespace

namespace VirtualSticks {
void setVisible(bool on) { gSticksVisible = on; }
// While a rule is set it decides alone and the flag from setVisible() is ignored; the flag keeps
// its value and counts again once the rule is emptied.
bool visible() { return gSticksRule ? gSticksRule() : gSticksVisible; }
void setVisibleWhen(std::function<bool()> rule) { gSticksRule = std::move(rule); }
}  // namespace VirtualSticks

// ---------------------------------------------------------------- DesktopShell

DesktopShell::DesktopShell() = default;
// close() also joins the worker threads; destroying a std::thread that is still joinable would end
// the process.
DesktopShell::~DesktopShell() { close(); }

// Builds everything in dependency order and returns false at the first step the game can't do
// without. It doesn't undo the earlier steps itself: the caller runs close(), as runDesktop()
// does. Missing sound is no failure.
bool DesktopShell::open(const DesktopOptions& opt, bool vsync, bool sound) {
  // The animation clips, the park's material pictures and the park's music are made in
  // code and need no window: a second core makes them while the window and the GL driver
  // start. The game thread touches none of them until the join below.
  prewarm_ = std::thread([] {
    content::registerGameSounds();
    content::skaterClipNames();
    jibcontent::prepareMaterialTextures();
    // The park plays this from its first frame, and making it takes tens of milliseconds.
    const auto& sounds = content::gameSoundNames();
    if (std::find(sounds.begin(), sounds.end(), "bgmGacha") != sounds.end()) eng::Audio::clip("bgmGacha")->pcm();
  });
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive as touches only
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // After a failure here sdlVideo_ is still false, so close() joins the prewarm thread and leaves
  // the rest alone.
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    eng::Log::error(std::string("desktop: SDL video could not start: ") + SDL_GetError());
    return false;
  }
  // From here on close() does the full teardown, also when a later step fails; it tests the window
  // and the GL context one by one.
  sdlVideo_ = true;
  StartTrace::mark("sdl video");
  // The settings' policy button opens its page in the desktop's browser.
  UISetting::urlOpener = [](const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) eng::Log::warning(std::string("desktop: could not open the browser: ") + SDL_GetError());
  };
  // SDL reads these attributes when the window and context are created, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);  // the scene draws here directly when the glow is off
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (opt.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Jibpark", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(64, opt.width),
                             std::max(64, opt.height), flags);
  if (!window_) {
    eng::Log::error(std::string("desktop: no window: ") + SDL_GetError());
    return false;
  }
  {
    // The same picture the desktop entry shows (desktop/jibpark.svg), drawn in code.
    std::vector<uint8_t> icon = iconPixels(64);
    // The surface borrows the pixels of icon, so the vector must outlive it. A row is 64 * 4 = 256
    // bytes. SDL keeps its own copy for the window, so the surface can go at once.
    if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), 64, 64, 32, 64 * 4, SDL_PIXELFORMAT_RGBA32)) {
      SDL_SetWindowIcon(window_, s);
      SDL_FreeSurface(s);
    }
  }
  gl_ = SDL_GL_CreateContext(window_);
  if (!gl_) {
    eng::Log::error(std::string("desktop: no OpenGL 3.3 core context: ") + SDL_GetError());
    return false;
  }
  SDL_GL_MakeCurrent(window_, gl_);
  StartTrace::mark("gl context");
  if (vsync) {
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);  // adaptive when offered
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  eng::Log::debug(std::string("desktop: OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
                 reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

  eng::App::setHeadless(false);
  updateSize();
  world_ = std::make_unique<eng::World>();
  eng::installStandardSystems(*world_);

  StartTrace::mark("world");
  auto& ts = render::textSystem();
  ts.init();
  ts.installMeasurer();
  StartTrace::mark("font");
  // These create GL objects, so the context must be current by now. If the renderer fails, the UI
  // painter isn't started.
  if (!renderer_.init(&textures_, &text_) || !ui_.init(&textures_, &text_)) {
    eng::Log::error("desktop: the renderer could not start");
    return false;
  }
  StartTrace::mark("renderer");
  devices_.open();
  // audioOn_ is set only once the backend is installed. Without it afterFirstFrame() makes no
  // sounds and close() leaves the engine's audio as it is.
  if (sound && audio_.open()) {
    eng::Audio::setBackend(&audio_);
    audioOn_ = true;
  }
  world_->onDraw = [this]() { draw(); };

  StartTrace::mark("devices and audio");
  // The join is the hand-over: the scene loaded below may use the clips and pictures, so no scene
  // may start before it.
  if (prewarm_.joinable()) prewarm_.join();
  StartTrace::mark("prewarmed");
  registerDesktopTestScene();
  if (opt.startGame) {
    opt.startGame();
  } else {
    eng::Scenes::load(0);
    // Applies the load at once, so the scene is in place before the first frame rather than still
    // pending.
    eng::Scenes::applyPending();
  }
  StartTrace::mark("scene");
  return true;
}

void DesktopShell::afterFirstFrame() {
  // The sounds are made off the game thread, and only once the first frame is up so they
  // do not take a core from it; a clip played before its turn is made on the spot.
  if (audioOn_ && !soundMaker_.joinable())
    soundMaker_ = std::thread([clips = eng::Audio::allClips()] {
      for (const auto& c : clips) c->pcm();
    });
}

// Tears down in reverse dependency order. It can be called repeatedly: runDesktop() closes the
// shell and the destructor closes it again, and the second call ends at the sdlVideo_ test.
void DesktopShell::close() {
  if (prewarm_.joinable()) prewarm_.join();
  if (!sdlVideo_) return;
  eng::Prefs::flush();
  // Waits until the sound thread has gone through its whole clip list; there is no early stop.
  if (soundMaker_.joinable()) soundMaker_.join();
  // The engine lets go of the backend before the backend closes, so no source is synced to a
  // closed device.
  if (audioOn_) {
    eng::Audio::setBackend(nullptr);
    audio_.close();
    audioOn_ = false;
  }
  devices_.close();
  // GL objects are released while their context still exists; the context itself goes further
  // down.
  if (gl_) {
    ui_.shutdown();
    renderer_.shutdown();
    text_.clear();
    textures_.clear();
  }
  // The renderer is already shut down here, so the hook is removed first and nothing in the
  // World's end can draw.
  if (world_) world_->onDraw = nullptr;
  world_.reset();
  render::textSystem().shutdown();
  if (SDL_IsTextInputActive()) SDL_StopTextInput();
  if (gl_) SDL_GL_DeleteContext(gl_);
  if (window_) SDL_DestroyWindow(window_);
  gl_ = nullptr;
  window_ = nullptr;
  SDL_Quit();
  sdlVideo_ = false;
}

// Framebuffer pixels and window points differ on high-density displays, so both are kept. The
// floor of 1 protects the divisions by winW_ and keeps the drawing size above zero.
void DesktopShell::updateSize() {
  SDL_GL_GetDrawableSize(window_, &fbW_, &fbH_);
  SDL_GetWindowSize(window_, &winW_, &winH_);
  fbW_ = std::max(1, fbW_);
  fbH_ = std::max(1, fbH_);
  winW_ = std::max(1, winW_);
  winH_ = std::max(1, winH_);
  eng::App::setScreenSize(fbW_, fbH_);
}

void DesktopShell::updateTextInput() {
  eng::Widget* w = eng::UI::focusedInput();
  if (w && w->visibleInHierarchy()) {
    if (!SDL_IsTextInputActive()) SDL_StartTextInput();
    // The IME shows its candidates next to the field.
    render::UiView v = render::UiView::fit(fbW_, fbH_);
    // Framebuffer pixels per window point. With 2560 pixels across a 1280 point window it is 2, so
    // a field at pixel 400 is reported to SDL at point 200.
    float ppp = float(fbW_) / float(winW_);
    eng::Vec2 tl = v.toPixels(w->worldTopLeft()) / ppp;
    eng::Vec2 sz = w->worldSize() * v.scale / ppp;
    SDL_Rect r{int(tl.x), int(tl.y), int(sz.x), int(sz.y)};
    SDL_SetTextInputRect(&r);
  } else if (SDL_IsTextInputActive()) {
    SDL_StopTextInput();
  }
}

// Collects one frame of input and returns false once the run should end. beginFrame() comes first
// so the events below count for this frame; f12_ is cleared with it, so one press asks for one
// screenshot.
bool DesktopShell::pumpEvents() {
  eng::Input::beginFrame();
  f12_ = false;
  const render::UiView view = render::UiView::fit(fbW_, fbH_);
  const float ppp = float(fbW_) / float(winW_);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) updateSize();
        break;
      case SDL_KEYDOWN:
        // Key repeats are ignored, otherwise holding F11 would flip between window and full
        // screen.
        if (!e.key.repeat && e.key.keysym.sym == SDLK_F11) {
          bool fs = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
          SDL_SetWindowFullscreen(window_, fs ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
          updateSize();
        }
        if (!e.key.repeat && e.key.keysym.sym == SDLK_F12) f12_ = true;
        break;
      case SDL_DROPFILE:
        // A park file dropped on the window joins the park list.
        if (e.drop.file) {
          ParkShare::ImportDropped(e.drop.file);
          // SDL hands over ownership of the path, so it is freed here. The continue then keeps
          // devices_ from seeing an event whose pointer is dead.
          SDL_free(e.drop.file);
        }
        continue;
      default:
        break;
    }
    devices_.handle(e, view, ppp);
  }
  // Runs after the events, so a resize in this batch is already applied, and before apply(), which
  // works the sticks on this layout.
  followHudSticks();
  // A script plays as in a headless run: its events of this frame before the frame runs,
  // at the game time before this frame; the devices then add to what it holds.
  ScriptPlayer* script = desktopScript();
  // scriptTime_ grows in runFrame() after the World's step, so here it is still the time before
  // this frame. A false answer from the script ends the run.
  if (script && !script->applyDue(scriptTime_)) quit_ = true;
  devices_.apply(VirtualSticks::visible(), script);
  updateTextInput();
  return !quit_;
}

// The skate HUD lays out the stick areas ("rectUiJoyStick", "rectUiJoyStickOllie" under
// "CanvasJoy") and has its own jump button; the shell works the sticks on those areas
// and shows them while the HUD shows its stick panel.
void DesktopShell::followHudSticks() {
  eng::Widget* joy = eng::UI::find("CanvasJoy");
  eng::Widget* move = eng::UI::find("rectUiJoyStick");
  eng::Widget* trick = eng::UI::find("rectUiJoyStickOllie");
  // Without all three widgets the pad keeps its last layout. The visibility rule answers false by
  // itself when "CanvasJoy" is gone.
  if (!joy || !move || !trick) return;
  auto& L = devices_.pad().layout;
  L.moveCenter = move->worldTopLeft() + move->worldSize() * 0.5f;
  // Half the shorter side, so the circle stays inside its area: a 300 by 200 area gives a radius
  // of 100.
  L.moveRadius = 0.5f * std::min(move->worldSize().x, move->worldSize().y);
  L.trickCenter = trick->worldTopLeft() + trick->worldSize() * 0.5f;
  L.trickRadius = 0.5f * std::min(trick->worldSize().x, trick->worldSize().y);
  L.jumpRadius = 0;  // the HUD's jump button takes the press
  if (!stickRuleSet_) {
    // Installed once. The rule looks the widgets up by name on each call instead of keeping
    // pointers, so it stays valid when a scene change or resetWorld() replaces them.
    VirtualSticks::setVisibleWhen([] {
      eng::Widget* j = eng::UI::find("CanvasJoy");
      eng::Widget* help = eng::UI::find("CanvasHelp");  // the help overlay covers them
      return j && j->visibleInHierarchy() && !(help && help->visibleInHierarchy());
    });
    stickRuleSet_ = true;
  }
}

// Draws the scene and then the UI over it, and records the time of each. GL calls return before
// the GPU is done, so glFinish() at each boundary charges the work to the right part; as it stalls
// the pipeline, it runs only when profiling or tracing the first frame.
void DesktopShell::draw() {
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
  if (profiling_) glFinish();
  auto t0 = Clock::now();
  const bool traced = !drawnOnce_ && StartTrace::on();
  if (traced) StartTrace::mark("first frame logic");
  renderer_.drawScene(fbW_, fbH_, eng::Time::deltaTime());
  if (profiling_ || traced) glFinish();
  if (traced) StartTrace::mark("first scene draw");
  auto t1 = Clock::now();
  ui_.draw(render::UiView::fit(fbW_, fbH_), devices_.look(VirtualSticks::visible()));
  text_.endFrame();
  if (profiling_) glFinish();
  auto t2 = Clock::now();
  if (traced) {
    glFinish();
    StartTrace::mark("first ui draw");
  }
  split_.scene = ms(t0, t1);
  split_.ui = ms(t1, t2);
  drawn_ = true;
  drawnOnce_ = true;
}

void DesktopShell::runFrame(float dt) {
  drawn_ = false;
  auto t0 = std::chrono::steady_clock::now();
  world_->frame(dt);
  scriptTime_ += dt;
  // drawn_ is set by draw(). If the World's frame didn't call the hook, the picture is made here,
  // so each frame is drawn at least once.
  if (!drawn_) draw();
  // Logic is what remains of the whole after drawing: 12 ms in all with 5 for the scene and 2 for
  // the UI leaves 5.
  split_.logic = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() -
                 split_.scene - split_.ui;  // a World without the draw hook still gets its picture
  render::serveCaptureRequests(fbW_, fbH_);
}

// Swaps in an empty World while window, renderer and devices stay open. The old hook goes first so
// the dying World can't draw, and the new World needs its own hook and standard systems.
void DesktopShell::resetWorld() {
  if (world_) world_->onDraw = nullptr;
  world_.reset();
  eng::UI::reset();
  world_ = std::make_unique<eng::World>();
  eng::installStandardSystems(*world_);
  world_->onDraw = [this]() { draw(); };
}

bool DesktopShell::screenshot(const std::string& path) { return render::saveScreenshot(path, fbW_, fbH_); }

void DesktopShell::present() { SDL_GL_SwapWindow(window_); }

// ---------------------------------------------------------------- runDesktop

namespace {
std::string stampedName() {
  std::time_t t = std::time(nullptr);
  // The name is 30 characters long and fits easily. It carries local time to the second.
  char buf[64];
  std::tm tm{};
  localtime_r(&t, &tm);
  std::strftime(buf, sizeof buf, "screenshot-%Y%m%d-%H%M%S.png", &tm);
  return buf;
}
}  // namespace

// Returns 0 after a normal run, 1 when the shell can't open or the requested screenshot fails, and
// 2 when the replay can't start or the recorded ride can't be written. A failed recording replaces
// an earlier 1.
int runDesktop(const DesktopOptions& opt) {
  const bool timed = opt.benchFrames > 0;
  const bool shot = !opt.screenshotPath.empty() && opt.screenshotFrame > 0;
  DesktopShell shell;
  if (!shell.open(opt, !(timed || shot))) {
    shell.close();
    return 1;
  }
  using Clock = std::chrono::steady_clock;
  // Taken after open(), so loading time doesn't count as game time in the first frame.
  auto last = Clock::now();
  std::vector<double> times, cpu;
  // JIB_PROFILE=1 with --bench-frames: medians of each part of the frame as well.
  const bool profile = timed && std::getenv("JIB_PROFILE");
  shell.setProfiling(profile);
  // Slots 0 to 2 hold logic, scene and UI; the renderer's passes follow from slot 3.
  std::vector<std::vector<double>> parts(3 + render::FrameStats::kPasses);
  // CPU time of the whole process, so with several threads busy it can exceed the frame's wall
  // time.
  auto cpuMs = [] {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
  };
  int frame = 0, code = 0;
  const int warmup = 10;
  if (!opt.scriptPath.empty()) DesktopReplay::setScript(opt.scriptPath);
  if (!opt.replayPath.empty()) {
    std::string why;
    if (!DesktopReplay::start(shell, opt.replayPath, opt.replayAt, true, why)) {
      std::fprintf(stderr, "jibpark: %s\n", why.c_str());
      shell.close();
      DesktopReplay::stop(shell, false);
      return 2;
    }
  } else {
    DesktopReplay::installListHandler();
  }
  replay::FrameClock frameClock;
  while (shell.pumpEvents()) {
    ++frame;
    auto t0 = Clock::now();
    const double c0 = timed ? cpuMs() : 0;
    float dt = std::chrono::duration<float>(t0 - last).count();
    last = t0;
    // Timed and screenshot runs step a steady 60 Hz so their pictures do not depend on speed.
    if (timed || shot) dt = 1.f / 60.f;
    // A long stall must not become one huge step: after a 2 second hang the game moves on by 0.1
    // seconds.
    dt = std::clamp(dt, 0.f, 0.1f);
    // Whole replay units, so a ride can be recorded and replayed exactly.
    dt = frameClock.next(dt);
    if (DesktopReplay::active()) DesktopReplay::displayFrame(shell, dt);
    else shell.runFrame(dt);
    DesktopReplay::afterFrame(shell, dt);
    // Screenshots are taken before present(), because GL leaves the back buffer undefined after a
    // swap.
    if (shell.screenshotRequested()) {
      const std::string path = eng::Files::dataPath(stampedName());
      screenNote().show(shell.screenshot(path) ? "Screenshot saved to " + path : "The screenshot could not be saved to " + path);
    }
    bool done = false;
    if (shot && frame >= opt.screenshotFrame) {
      if (!shell.screenshot(opt.screenshotPath)) code = 1;
      done = true;
    }
    shell.present();
    // Finishing the GPU's work first makes the logged time cover the picture itself, not just the
    // queued commands.
    if (frame == 1) {
      glFinish();
      eng::Log::info("desktop: first frame drawn " +
                     std::to_string(std::lround(StartTrace::sinceStart())) +
                     " ms after start");
      shell.afterFirstFrame();
    }
    if (timed) {
      glFinish();
      // The first 10 frames aren't counted. With benchFrames 100, samples come from frames 11 to
      // 110 and the run ends there.
      if (frame > warmup) {
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        cpu.push_back(cpuMs() - c0);
        if (profile) {
          const auto& sp = shell.split();
          parts[0].push_back(sp.logic);
          parts[1].push_back(sp.scene);
          parts[2].push_back(sp.ui);
          for (int p = 0; p < render::FrameStats::kPasses; ++p) parts[size_t(3 + p)].push_back(shell.stats().passMs[p]);
        }
      }
      if (int(times.size()) >= opt.benchFrames) done = true;
    }
    if (eng::App::quitRequested()) done = true;
    if (done) break;
  }
  // A run that quits during warm-up has no samples, and the indexing below needs at least one.
  if (timed && !times.empty()) {
    // JIB_TIMES names a file for the raw times, in frame order.
    if (const char* tf = std::getenv("JIB_TIMES")) {
      if (FILE* f = std::fopen(tf, "w")) {
        for (double t : times) std::fprintf(f, "%.2f\n", t);
        std::fclose(f);
      }
    }
    std::vector<double> s = times;
    std::sort(s.begin(), s.end());
    // With 100 samples this is s[50], the upper of the middle two, and the p90 below is s[90]. The
    // object and draw counts aren't medians but the stats as the run left them.
    double med = s[s.size() / 2];
    std::sort(cpu.begin(), cpu.end());
    const auto& st = shell.stats();
    std::printf("bench: %zu frames at %dx%d, median frame time %.2f ms (%.1f fps), p90 %.2f ms; "
                "CPU time of all threads %.2f ms a frame; %d mesh renderers, %d drawn, %d culled, %d batched in %d draws, "
                "%d shadow draws, %d figure draws, %ld triangles\n",
                s.size(), shell.fbWidth(), shell.fbHeight(), med, 1000.0 / med, s[s.size() * 9 / 10], cpu[cpu.size() / 2], st.objects,
                st.drawn, st.culled, st.batched, st.batchDraws, st.shadowDraws, st.rigs, st.triangles);
    if (profile) {
      // Indexed by slot of parts, so the names must follow the same order and there must be 3 +
      // kPasses of them.
      const char* names[] = {"logic", "scene", "ui", "collect", "shadow", "opaque", "transparent", "fx", "glow",
                             "backdrop", "post"};
      std::printf("profile (medians, ms):");
      for (size_t p = 0; p < parts.size(); ++p) {
        auto v = parts[p];
        std::sort(v.begin(), v.end());
        std::printf(" %s %.2f", names[p], v.empty() ? 0.0 : v[v.size() / 2]);
      }
      std::printf("\n");
    }
    std::fflush(stdout);
  }
  if (!opt.recordPath.empty() && !writeRecordedRide(opt.recordPath)) code = 2;
  shell.close();
  DesktopReplay::stop(shell, false);
  return code;
}

}  // namespace app
#endif  // JIB_HAVE_RENDER

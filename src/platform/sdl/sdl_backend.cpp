/*
 * Connects the engine to an SDL window: Open builds window, renderer and caches step by step, and
 * the destructor undoes whatever steps were reached. BeginFrame applies the changes Screen has
 * gathered and measures the frame time, PollInput turns SDL events into queued Input, and Render
 * draws the current Presentation's list. Drawing uses the 1920 x 1080 design coordinates, which
 * the renderer's logical size scales to the window. Code that switches the logical size or render
 * target has to put it back for the frames that follow.
 */
#include "platform/sdl/sdl_backend.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/audio_clip.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/monotonic_clock.h"
#include "platform/presentation.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_pictures.h"
#include "platform/sdl/sdl_text.h"
#include "platform/sdl/sdl_virtual_gamepad.h"
#include "platform/system_info.h"

namespace bb::platform::sdl {
namespace {

// The same mask starts and quits, which keeps SDL's count per subsystem balanced and leaves audio
// to its own device class.
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;

// Clamped first, then rounded by the added half: 0.5 gives 127.5 + 0.5, so 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

SDL_Color ToSdl(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

// The graphics chip as OpenGL names it, and whether it can draw instanced
// (OpenGL 3.3 / ES 3.0 and later).
void ReportGraphics(const std::string& rendererName) {
  std::string chip = rendererName == "software" ? "Software renderer" : rendererName;
  bool instancing = false;
  if (rendererName.rfind("opengl", 0) == 0) {
    using GetString = const unsigned char* (*)(unsigned int);
    // Looked up through SDL, and only answered while an OpenGL context is current, so the renderer
    // must exist before this runs.
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get ? get(0x1F01) : nullptr;     // GL_RENDERER
    const unsigned char* version = get ? get(0x1F02) : nullptr;  // GL_VERSION
    if (name) chip = reinterpret_cast<const char*>(name);
    if (version) {
      std::string v = reinterpret_cast<const char*>(version);
      const bool es = v.rfind("OpenGL ES", 0) == 0;
      // Drops the ten characters of "OpenGL ES ", leaving "3.2" of "OpenGL ES 3.2"; desktop
      // versions start with the number. Desktop 3.2 falls short of instancing, while ES 3.0 has
      // it.
      if (es) v = v.substr(10);
      int major = 0, minor = 0;
      if (std::sscanf(v.c_str(), "%d.%d", &major, &minor) >= 1)
        instancing = es ? major >= 3 : (major > 3 || (major == 3 && minor >= 3));
    }
  } else if (rendererName.rfind("direct3d", 0) == 0 || rendererName == "metal") {
    instancing = true;
  }
  SystemInfo::ReportGraphics(chip, instancing);
}

// The desktop's first preferred locale as "language_REGION".
void ReportPreferredLocale() {
  // SDL returns one allocated list that ends in an entry with a null language, so the first entry
  // may already be the end. The country may be null too, which leaves just the language.
  SDL_Locale* locales = SDL_GetPreferredLocales();
  if (!locales) return;
  if (locales[0].language) {
    std::string locale = locales[0].language;
    if (locales[0].country) locale += std::string("_") + locales[0].country;
    SystemInfo::ReportPreferredLocale(locale);
  }
  SDL_free(locales);
}

std::filesystem::path NewScreenshotPath() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  const auto folder = Paths::DataFolder();
  auto path = folder / ("screenshot-" + std::string(stamp) + ".png");
  // The stamp counts whole seconds, so a second picture within the same second gets "-2", the next
  // "-3".
  for (int i = 2; Files::Exists(path); ++i) path = folder / ("screenshot-" + std::string(stamp) + "-" + std::to_string(i) + ".png");
  return path;
}

}  // namespace

// SDL_Quit ends every subsystem whatever its count, so it must come after the last user of SDL is
// gone, the audio device included.
void ShutDownSdl() { SDL_Quit(); }

// When Open fails, the unique_ptr destroys the half-built backend, which releases what was already
// started. The scratch string lets Open write its reason even if the caller passed no error.
std::unique_ptr<SdlBackend> SdlBackend::Create(const SdlOptions& options, std::string* error) {
  std::unique_ptr<SdlBackend> b(new SdlBackend());
  std::string scratch;
  if (!b->Open(options, error ? error : &scratch)) return nullptr;
  return b;
}

bool SdlBackend::Open(const SdlOptions& options, std::string* error) {
  // SDL reads this hint when a texture is created, so it has to be set before the first one; "1"
  // means linear filtering.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  // Touches are read as touches; the mouse is the mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(kSubsystems) != 0) {
    *error = std::string("no display could be opened (") + SDL_GetError() + ")";
    return false;
  }
  // Noted right after the start has worked, so that the destructor quits SDL on any later failure.
  sdlStarted_ = true;
  // With no display SDL falls back to drawing off screen; a player would see
  // nothing, so that counts as no display unless it was asked for by name.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && SDL_strcasecmp(asked, driver.c_str()) == 0)) {
    *error = "no display found (neither DISPLAY nor WAYLAND_DISPLAY leads to one)";
    return false;
  }
  if (TTF_Init() != 0) {
    *error = std::string("the font library did not start (") + TTF_GetError() + ")";
    return false;
  }
  ttfStarted_ = true;
  IMG_Init(IMG_INIT_PNG);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN;
  bool full = options.fullScreen;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, width = options.width, height = options.height;
  if (options.fitDisplay || options.place) {
    // Starts as the requested size. The usable bounds leave out task bars and docks, and the full
    // display bounds are the second choice.
    SDL_Rect usable{0, 0, options.width, options.height};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    const WindowPlace fit = Fit(options.place, usable.x, usable.y, usable.w, usable.h);
    x = fit.x, y = fit.y, width = fit.width, height = fit.height;
    // Either source can ask for full screen: the options themselves or the stored place.
    full = full || (options.place && options.place->fullScreen);
  }
  // The desktop kind of full screen keeps the monitor's mode and covers the screen with the
  // window.
  if (full) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options.title.c_str(), x, y, width, height, flags);
  if (!window_) {
    *error = std::string("no window could be opened (") + SDL_GetError() + ")";
    return false;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | (options.vSync ? SDL_RENDERER_PRESENTVSYNC : 0));
  // The software renderer is the second choice and is created without vsync, whatever the options
  // ask.
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    *error = std::string("no renderer could be created (") + SDL_GetError() + ")";
    return false;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  rendererName_ = info.name ? info.name : "";
  ReportGraphics(rendererName_);
  ReportPreferredLocale();
  // From here on drawing calls use design units; SDL scales them to the window and centres the
  // result with bars.
  SDL_RenderSetLogicalSize(renderer_, Screen::designWidth, Screen::designHeight);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  // Plain colours are drawn with a 1 x 1 white picture, so they rotate like pictures.
  white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
  const Uint32 pixel = 0xFFFFFFFFu;
  SDL_UpdateTexture(white_, nullptr, &pixel, 4);
  // The draw blend mode set above covers fills and lines only; a texture has its own.
  SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
  pictures_ = std::make_unique<SdlPictures>(renderer_);
  text_ = std::make_unique<SdlText>(renderer_);
  paceFrames_ = options.paceFrames;
  // Reports what the renderer really has, which may differ from what the options asked for.
  Screen::ReportVSync((info.flags & SDL_RENDERER_PRESENTVSYNC) != 0);

  const auto mappings = Paths::ResourcesFolder() / "gamecontrollerdb.txt";
  if (Files::Exists(mappings)) SDL_GameControllerAddMappingsFromFile(mappings.string().c_str());
  // Without this SDL may send no SDL_TEXTINPUT events, which HandleEvent passes on as typed text.
  SDL_StartTextInput();
  // Fills Screen with real values before the first frame asks for them.
  ReportWindow();
  return true;
}

// Releases in reverse order of dependence: text and pictures were built on the renderer, textures
// belong to it, and the renderer belongs to the window. Fonts go before SDL_ttf stops, and SDL's
// subsystems come last. The checks allow for an Open that stopped halfway.
SdlBackend::~SdlBackend() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  virtualPad_.reset();  // while SDL's game-controller part still runs
  text_.reset();
  pictures_.reset();
  if (white_) SDL_DestroyTexture(white_);
  if (backBuffer_) SDL_DestroyTexture(backBuffer_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (ttfStarted_) TTF_Quit();
  if (sdlStarted_) SDL_QuitSubSystem(kSubsystems);
}

void SdlBackend::ReportWindow() {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const Uint32 flags = SDL_GetWindowFlags(window_);
  // The desktop kind of full screen contains this bit as well, so both kinds count.
  Screen::ReportWindow(w, h, (flags & SDL_WINDOW_FULLSCREEN) != 0);
  // A failed lookup gives a negative index, which becomes display 0.
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  SDL_DisplayMode mode{};
  Resolution current;
  if (SDL_GetDesktopDisplayMode(display, &mode) == 0) current = {mode.w, mode.h, mode.refresh_rate};
  std::vector<Resolution> modes;
  for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
    if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
    const Resolution r{mode.w, mode.h, mode.refresh_rate};
    // SDL can list the same size and rate once per pixel format, so repeats are dropped.
    if (std::find(modes.begin(), modes.end(), r) == modes.end()) modes.push_back(r);
  }
  Screen::ReportDisplay(current, std::move(modes));
}

// Without a usable stored place, takes the largest 16:9 window that fits and centres it. A usable
// area of 1920 x 1040 at 0, 0 gives 1040 * 16 / 9 = 1848 wide, 1039 high, at x 36 and y 0, with
// integer division throughout.
WindowPlace SdlBackend::Fit(const std::optional<WindowPlace>& want, int ux, int uy, int uw, int uh) {
  WindowPlace p;
  if (!want || want->width <= 0 || want->height <= 0) {
    p.width = std::min(uw, uh * 16 / 9);
    p.height = p.width * 9 / 16;
    p.x = ux + (uw - p.width) / 2;
    p.y = uy + (uh - p.height) / 2;
    return p;
  }
  p = *want;
  // A stored place may come from a larger or missing display, so size is limited first and
  // position after it: width 3000 on a 1920 wide area becomes 1920, which forces x to the left
  // edge. The inner max keeps each upper bound at or above the lower one, as std::clamp requires,
  // even on an area below 320 x 180.
  p.width = std::clamp(p.width, 320, std::max(320, uw));
  p.height = std::clamp(p.height, 180, std::max(180, uh));
  p.x = std::clamp(p.x, ux, std::max(ux, ux + uw - p.width));
  p.y = std::clamp(p.y, uy, std::max(uy, uy + uh - p.height));
  return p;
}

// Yields the same kind of value that Open accepts in options.place; without a window it is a
// default one.
WindowPlace SdlBackend::place() const {
  WindowPlace p;
  if (!window_) return p;
  const Uint32 flags = SDL_GetWindowFlags(window_);
  p.fullScreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_GetWindowPosition(window_, &p.x, &p.y);
  SDL_GetWindowSize(window_, &p.width, &p.height);
  return p;
}

// Takes the gathered changes, so a request that cannot be met is not tried again next frame.
void SdlBackend::ApplyScreenRequests() {
  const Screen::Request r = Screen::TakeRequest();
  if (r.size) {
    const bool full = r.fullScreen.value_or(Screen::fullScreen());
    if (full) {
      SDL_DisplayMode want{0, r.size->width, r.size->height, 0, nullptr}, got{};
      const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
      // Zero format and refresh rate leave both to SDL. If no mode is large enough, the window
      // keeps the mode it had.
      if (SDL_GetClosestDisplayMode(display, &want, &got)) SDL_SetWindowDisplayMode(window_, &got);
      // This kind of full screen switches the monitor to the chosen mode, unlike the plain toggle
      // below, which keeps the desktop's.
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN);
    } else {
      // Full screen is left first, so that size and position apply to an ordinary window.
      SDL_SetWindowFullscreen(window_, 0);
      SDL_SetWindowSize(window_, r.size->width, r.size->height);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  } else if (r.fullScreen) {
    SDL_SetWindowFullscreen(window_, *r.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  if (r.cursorVisible) SDL_ShowCursor(*r.cursorVisible ? SDL_ENABLE : SDL_DISABLE);
  // Reported only when the renderer accepts the change, so Screen goes on showing the real state.
  if (r.vSync && SDL_RenderSetVSync(renderer_, *r.vSync ? 1 : 0) == 0) Screen::ReportVSync(*r.vSync);
  if (r.size || r.fullScreen) ReportWindow();
}

// Returns the seconds since the previous call, any pacing wait included. The first call has
// nothing to measure from and returns one nominal frame: the target's length, or 1/60 s without a
// target.
double SdlBackend::BeginFrame(Engine& engine) {
  ApplyScreenRequests();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  const double target = engine.targetFrameRate > 0 ? 1.0 / engine.targetFrameRate : 0.0;
  Uint64 now = SDL_GetPerformanceCounter();
  if (lastFrame_ == 0) {
    lastFrame_ = now;
    return target > 0 ? target : 1.0 / 60.0;
  }
  if (paceFrames_ && target > 0) {
    // Sleep most of the wait, then spin the last millisecond for an even rate.
    const Uint64 due = lastFrame_ + static_cast<Uint64>(target * frequency);
    while (now < due) {
      const double left = static_cast<double>(due - now) / frequency;
      // With 10.5 ms left this sleeps 9 ms and looks at the clock again; at 2 ms or less it only
      // spins, because a sleep may overrun.
      if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
      now = SDL_GetPerformanceCounter();
    }
  }
  const double dt = static_cast<double>(now - lastFrame_) / frequency;
  // Set to the actual time rather than the due time, so a late frame is not followed by shortened
  // ones to catch up.
  lastFrame_ = now;
  return dt;
}

// Takes x and y as fractions of the window. In a 1280 x 1024 window 0.5, 0.5 is pixel 640, 512;
// less the 152 pixel bar and divided by 0.667 that is 960, 540, the design centre. Points on the
// bars fall outside the design area.
Vec2 SdlBackend::TouchToDesign(float x, float y) const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const Screen::Viewport v = Screen::Letterbox(w, h);
  if (v.scale <= 0) return {};
  return {(x * static_cast<float>(w) - v.x) / v.scale, (y * static_cast<float>(h) - v.y) / v.scale};
}

namespace {

// An event's SDL stamp (ms since SDL started) on the monotonic clock: how long
// ago it happened, taken from now.
double EventTime(Uint32 stamp) {
  // Unsigned subtraction survives the wrap of the tick counter: stamp 4294967290 and ticks 4 give
  // 10. A stamp slightly ahead of the ticks gives a huge number instead, which the limit below
  // turns into "just now".
  const Uint32 ago = SDL_GetTicks() - stamp;
  return MonotonicSeconds() - (ago < 1000 ? ago / 1000.0 : 0.0);
}

}  // namespace

void SdlBackend::HandleEvent(Engine& engine, const SDL_Event& e) {
  Input& in = engine.input();
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_APP_LOWMEMORY:  // a phone short of memory: the song kept for the next goes first
      if (AudioClip::ReleaseSpareSamples()) Log::Info("Low on memory: let the last song's samples go");
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const char* name = KeyName(e.key.keysym.scancode);
      if (!name) break;
      // Repeats are queued apart from presses, and leaving here also keeps a held F11 or F12 from
      // firing again and again.
      if (e.key.repeat) {
        if (e.type == SDL_KEYDOWN) in.QueueKeyRepeat(name);
        break;
      }
      const bool down = e.type == SDL_KEYDOWN;
      down ? in.QueueKeyDown(name, EventTime(e.key.timestamp)) : in.QueueKeyUp(name);
      if (down && e.key.keysym.scancode == SDL_SCANCODE_F12) RequestScreenshot();
      // Only a request: the window changes at the next ApplyScreenRequests.
      if (down && e.key.keysym.scancode == SDL_SCANCODE_F11) Screen::SetFullScreen(!Screen::fullScreen());
      break;
    }
    case SDL_TEXTINPUT:
      in.QueueText(e.text.text);
      break;
    case SDL_DROPFILE:
      if (e.drop.file) {
        in.QueueDroppedFile(e.drop.file);
        // SDL allocates the path for whoever receives the event, who has to free it.
        SDL_free(e.drop.file);
      }
      break;
    case SDL_MOUSEMOTION:
      // With a logical size set, SDL has already converted mouse positions to design units.
      if (e.motion.which != SDL_TOUCH_MOUSEID) in.QueueMouseMove({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      // Numbers the buttons left 0, right 1, middle 2; others become -1 and are dropped.
      const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                         : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
      if (button >= 0)
        in.QueueMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN,
                            {static_cast<float>(e.button.x), static_cast<float>(e.button.y)},
                            EventTime(e.button.timestamp));
      break;
    }
    case SDL_MOUSEWHEEL:
      // With reversed scrolling SDL delivers opposite signs, and the factor turns them back.
      in.QueueScroll(e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
      in.QueueTouch(static_cast<int>(e.tfinger.fingerId), phase, TouchToDesign(e.tfinger.x, e.tfinger.y),
                    EventTime(e.tfinger.timestamp));
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
        // In the added event "which" is a device index, but later events carry the instance id, so
        // the map is keyed by that.
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (pads_.count(id)) break;
        pads_[id] = pad;
        const char* name = SDL_GameControllerName(pad);
        in.QueueGamepadAdded(id, name ? name : "Gamepad");
        Log::Info(std::string("Gamepad connected: ") + (name ? name : "Gamepad"));
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
        in.QueueGamepadRemoved(e.cdevice.which);
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const char* name = GamepadButtonName(e.cbutton.button))
        in.QueueGamepadButton(e.cbutton.which, name, e.type == SDL_CONTROLLERBUTTONDOWN, EventTime(e.cbutton.timestamp));
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (const char* name = GamepadAxisName(e.caxis.axis))
        in.QueueGamepadAxis(e.caxis.which, name, static_cast<float>(e.caxis.value) / 32767.0f);
      break;
    case SDL_WINDOWEVENT:
      // Arrives for resizes by the player as well as those made by code.
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) ReportWindow();
      break;
    default:
      break;
  }
}

bool SdlBackend::AttachVirtualGamepad(const std::filesystem::path& commands, std::string* error) {
  virtualPad_ = SdlVirtualGamepad::Attach(commands, error);
  return virtualPad_ != nullptr;
}

void SdlBackend::PollInput(Engine& engine) {
  // Pumped before the loop, so that events it causes are read in the same poll.
  if (virtualPad_) virtualPad_->Pump();
  // SDL tells of a pad once, when it connects; the window outlives an engine
  // (the menus hand it to the run and back), so a new engine is told of the
  // pads already connected, or their buttons would reach nobody.
  for (const auto& [id, pad] : pads_) {
    const auto& known = engine.input().gamepads();
    if (std::none_of(known.begin(), known.end(), [id = id](const Gamepad& g) { return g.id == id; })) {
      const char* name = SDL_GameControllerName(pad);
      engine.input().QueueGamepadAdded(id, name ? name : "Gamepad");
    }
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(engine, e);
}

// Only notes the wish; the next Render takes the picture. A second request before then replaces
// the first, and without a file a name is made from the time.
void SdlBackend::RequestScreenshot(std::optional<std::filesystem::path> file) {
  screenshotWanted_ = true;
  screenshotFile_ = std::move(file);
}

void SdlBackend::SaveScreenshot() {
  screenshotWanted_ = false;
  // The whole window, bars included: drop the design scaling while reading.
  SDL_RenderSetLogicalSize(renderer_, 0, 0);
  SDL_RenderSetViewport(renderer_, nullptr);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  const bool read = shot && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0;
  // Put back before any return, since later frames draw in design units.
  SDL_RenderSetLogicalSize(renderer_, Screen::designWidth, Screen::designHeight);
  const auto path = screenshotFile_ ? *screenshotFile_ : NewScreenshotPath();
  // Forgotten at once, so that a later request without a file does not overwrite this picture.
  screenshotFile_.reset();
  if (!read) {
    Log::Error(std::string("The screenshot could not be taken: ") + SDL_GetError());
    if (shot) SDL_FreeSurface(shot);
    return;
  }
  // Written beside the target and renamed, so a crash never leaves half a picture.
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  const auto temp = path.string() + ".part";
  const bool saved = IMG_SavePNG(shot, temp.c_str()) == 0;
  SDL_FreeSurface(shot);
  // The error_code overloads make a disk failure end in the log instead of an exception in the
  // middle of a frame.
  if (saved) std::filesystem::rename(temp, path, ec);
  if (!saved || ec) {
    std::filesystem::remove(temp, ec);
    Log::Error("The screenshot could not be saved to " + path.string());
    return;
  }
  // Changes only on success, so it keeps naming the last picture that was really written.
  lastScreenshot_ = path;
  Log::Info("Screenshot saved to " + path.string());
}

void SdlBackend::Render(Engine& engine) {
  const Presentation* presentation = Presentation::Current();
  // Without a presentation the empty list still clears the window and presents it.
  const DrawList empty;
  const DrawList& list = presentation ? presentation->drawList() : empty;
  // A smaller back buffer when one is asked for: drawn into, then stretched to the window.
  int windowW = 0, windowH = 0;
  SDL_GetRendererOutputSize(renderer_, &windowW, &windowH);
  const Resolution wanted = Screen::renderSize();
  // Only a size with fewer pixels than the window counts: 1920 x 1080 is 2073600 against 8294400
  // for a 3840 x 2160 window. The products are taken in long long so that large sizes cannot
  // overflow int.
  const bool reduced = wanted.width > 0 && wanted.height > 0 &&
                       static_cast<long long>(wanted.width) * wanted.height < static_cast<long long>(windowW) * windowH;
  if (reduced) {
    int bw = 0, bh = 0;
    if (backBuffer_) SDL_QueryTexture(backBuffer_, nullptr, nullptr, &bw, &bh);
    // The buffer is kept between frames and made anew only for another size.
    if (!backBuffer_ || bw != wanted.width || bh != wanted.height) {
      if (backBuffer_) SDL_DestroyTexture(backBuffer_);
      backBuffer_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, wanted.width, wanted.height);
      if (!backBuffer_) Log::Error(std::string("No back buffer of the reduced size: ") + SDL_GetError());
    }
  }
  // If the buffer is lacking or cannot be a target, the frame is drawn straight to the window at
  // full size.
  const bool intoBuffer = reduced && backBuffer_ && SDL_SetRenderTarget(renderer_, backBuffer_) == 0;
  // A texture target starts without a logical size, so it is set again after each switch.
  if (intoBuffer) SDL_RenderSetLogicalSize(renderer_, Screen::designWidth, Screen::designHeight);
  lastFrameSize_ = intoBuffer ? Resolution{wanted.width, wanted.height, 0} : Resolution{windowW, windowH, 0};
  // The bars outside the design area stay black; the area itself takes the camera's colour.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Color clear = ToSdl(list.clearColor);
  SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
  const SDL_FRect all{0, 0, static_cast<float>(Screen::designWidth), static_cast<float>(Screen::designHeight)};
  SDL_RenderFillRectF(renderer_, &all);

  // Text is rasterised at the window's own pixel size, so it stays sharp when
  // the design area is scaled up (and small when it is scaled down).
  int outW = 0, outH = 0;
  // Asked again because with a target set SDL gives the target's size, and text must match the
  // buffer then.
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const float scale = std::max(0.25f, Screen::Letterbox(outW, outH).scale);

  std::optional<Rect> clip;
  for (const DrawItem& d : list.items) {
    // The clip is renderer state, so it is touched only when it differs from the previous item's.
    if (d.clip != clip) {
      clip = d.clip;
      if (clip) {
        const SDL_Rect r{static_cast<int>(std::floor(clip->x)), static_cast<int>(std::floor(clip->y)),
                         static_cast<int>(std::ceil(clip->w)), static_cast<int>(std::ceil(clip->h))};
        SDL_RenderSetClipRect(renderer_, &r);
      } else {
        SDL_RenderSetClipRect(renderer_, nullptr);
      }
    }
    const SDL_Color c = ToSdl(d.color);
    // Applies to any kind of item: zero alpha here also skips triangles, whatever their vertex
    // colours.
    if (c.a == 0) continue;
    if (d.kind == DrawItem::Kind::Text) {
      TextStyle style = d.style;
      // Size 40 at scale 0.667 is rasterised at 27 pixels. The lower limits here keep small text
      // at 4 pixels and a wanted outline at 1.
      style.fontSize = std::max(4, static_cast<int>(std::lround(static_cast<float>(d.style.fontSize) * scale)));
      if (d.style.outlineWidth > 0)
        style.outlineWidth = std::max(1, static_cast<int>(std::lround(static_cast<float>(d.style.outlineWidth) * scale)));
      const int wrap = d.style.wrap ? std::max(1, static_cast<int>(d.dst.w * scale)) : 0;
      const SdlText::Block& b = text_->Get(d.text, style, d.color, wrap, engine.frameCount);
      if (!b.texture) continue;
      // From pixels back to design units, so the renderer's scaling lands the text at its
      // rasterised size.
      const float w = static_cast<float>(b.width) / scale, h = static_cast<float>(b.height) / scale;
      float x = d.dst.x, y = d.dst.y;
      // Left and top need no shift. Centred text 150 wide in a box of 400 moves right by 125.
      if (d.style.hAlign == HAlign::Center) x += (d.dst.w - w) * 0.5f;
      if (d.style.hAlign == HAlign::Right) x += d.dst.w - w;
      if (d.style.vAlign == VAlign::Middle) y += (d.dst.h - h) * 0.5f;
      if (d.style.vAlign == VAlign::Bottom) y += d.dst.h - h;
      SDL_SetTextureAlphaMod(b.texture, c.a);
      // Snapped to whole output pixels to avoid blur: x 100.3 at scale 0.667 is pixel 66.9,
      // rounded to 67, which is 100.5 in design units.
      const SDL_FRect dst{std::round(x * scale) / scale, std::round(y * scale) / scale, w, h};
      SDL_RenderCopyF(renderer_, b.texture, nullptr, &dst);
      continue;
    }
    SDL_Texture* tex = white_;
    int tw = 1, th = 1;
    if (!d.picture.empty()) {
      const auto& p = pictures_->Get(d.picture);
      if (!p.texture) continue;
      tex = p.texture;
      tw = p.textureWidth;
      th = p.textureHeight;
    }
    // The tint stays on a texture after drawing, and items share textures, so it is set anew for
    // each item.
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    if (d.kind == DrawItem::Kind::Triangles) {
      std::vector<SDL_Vertex> v;
      v.reserve(d.vertices.size());
      for (const auto& x : d.vertices) v.push_back({{x.position.x, x.position.y}, ToSdl(x.color), {x.uv.x, x.uv.y}});
      // Triangles carry a colour in each vertex, so the texture's own tint goes back to neutral.
      SDL_SetTextureColorMod(tex, 255, 255, 255);
      SDL_SetTextureAlphaMod(tex, 255);
      // Without an index list the vertices are read three at a time, in order.
      SDL_RenderGeometry(renderer_, tex, v.data(), static_cast<int>(v.size()), nullptr, 0);
      continue;
    }
    // Fractions of the texture become pixels: 0.25 of a 512 wide picture starts at 128. The
    // minimum of 1 keeps the source from being empty, as with the 1 x 1 white picture.
    const SDL_Rect src{static_cast<int>(d.uv.x * static_cast<float>(tw)), static_cast<int>(d.uv.y * static_cast<float>(th)),
                       std::max(1, static_cast<int>(d.uv.w * static_cast<float>(tw))),
                       std::max(1, static_cast<int>(d.uv.h * static_cast<float>(th)))};
    const SDL_FRect dst{d.dst.x, d.dst.y, d.dst.w, d.dst.h};
    const int flip = (d.flipX ? SDL_FLIP_HORIZONTAL : 0) | (d.flipY ? SDL_FLIP_VERTICAL : 0);
    // The null centre turns the item about the middle of dst, in degrees clockwise.
    SDL_RenderCopyExF(renderer_, tex, &src, &dst, d.rotation, nullptr, static_cast<SDL_RendererFlip>(flip));
  }
  // Left in place, the last item's clip would cut the next frame's background.
  if (clip) SDL_RenderSetClipRect(renderer_, nullptr);
  if (intoBuffer) {
    SDL_SetRenderTarget(renderer_, nullptr);
    // Without a logical size the copy fills the whole window. It is set again below for the next
    // frame and for SDL's mouse conversion.
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderCopy(renderer_, backBuffer_, nullptr, nullptr);
    SDL_RenderSetLogicalSize(renderer_, Screen::designWidth, Screen::designHeight);
  }
  // Must come before the present, after which the drawn contents can no longer be relied on.
  if (screenshotWanted_) SaveScreenshot();
  SDL_RenderPresent(renderer_);
  if (engine.frameCount % 60 == 0) text_->Trim(engine.frameCount);
}

}  // namespace bb::platform::sdl

#pragma once
// The desktop backend: an SDL2 window whose 1920 x 1080 design area is scaled
// to fit (bars where the shapes differ), resizable and switchable to full
// screen, drawing Presentation's draw list, pacing frames to the engine's
// target rate (vsync where the driver has it), feeding keys, mouse, touches
// and game controllers to the input layer, and saving a PNG screenshot to the
// data folder on F12. It starts only SDL's video, events and game-controller
// parts; sound is another backend's business.

#include <SDL.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine.h"
#include "platform/screen.h"

namespace bb::platform::sdl {

class SdlPictures;
class SdlText;
class SdlVirtualGamepad;

// Where the window is: position and size in screen pixels, and full screen.
struct WindowPlace {
  int x = 0, y = 0, width = 0, height = 0;
  bool fullScreen = false;
};

struct SdlOptions {
  std::string title = "Beatbrawl";
  int width = 1280, height = 720;
  bool fullScreen = false;
  // Open at the largest 16:9 size that fits the display's usable area
  // (width and height are then ignored), or at `place` kept on the screen.
  bool fitDisplay = false;
  std::optional<WindowPlace> place;
  bool vSync = true;
  // Sleep to hold the target frame rate; off for benchmarks.
  bool paceFrames = true;
};

// Ends what is left of SDL (its system connections too) when the program is
// done with every SDL user, sound included.
void ShutDownSdl();

class SdlBackend final : public Backend {
 public:
  // Nothing (and `error` says why) when there is no display or no renderer.
  static std::unique_ptr<SdlBackend> Create(const SdlOptions& options, std::string* error);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  double BeginFrame(Engine& engine) override;
  void PollInput(Engine& engine) override;
  void Render(Engine& engine) override;
  bool QuitRequested() const override { return quit_; }

  // Saves the next rendered frame as a PNG (to `file`, or a new file in the
  // data folder). The path it was written to is logged and kept.
  void RequestScreenshot(std::optional<std::filesystem::path> file = std::nullopt);
  const std::optional<std::filesystem::path>& lastScreenshot() const { return lastScreenshot_; }
  // The size the last frame was drawn at (the window's, or Screen::renderSize when smaller).
  Resolution lastFrameSize() const { return lastFrameSize_; }
  SDL_Window* window() const { return window_; }
  WindowPlace place() const;
  // A window of `want` kept inside `usable`, or the largest 16:9 one in it when `want` is none.
  static WindowPlace Fit(const std::optional<WindowPlace>& want, int usableX, int usableY, int usableW, int usableH);
  SDL_Renderer* renderer() const { return renderer_; }
  const std::string& rendererName() const { return rendererName_; }
  const SdlText& text() const { return *text_; }
  SdlPictures& pictures() { return *pictures_; }
  // A pad pressed by the commands in `commands` (see SdlVirtualGamepad),
  // kept as long as this window; false and `error` when it cannot be made.
  bool AttachVirtualGamepad(const std::filesystem::path& commands, std::string* error);

 private:
  SdlBackend() = default;
  bool Open(const SdlOptions& options, std::string* error);
  void ApplyScreenRequests();
  void ReportWindow();
  void SaveScreenshot();
  void HandleEvent(Engine& engine, const SDL_Event& e);
  Vec2 TouchToDesign(float x, float y) const;

  bool sdlStarted_ = false, ttfStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* white_ = nullptr;
  SDL_Texture* backBuffer_ = nullptr;
  Resolution lastFrameSize_;
  std::unique_ptr<SdlPictures> pictures_;
  std::unique_ptr<SdlText> text_;
  std::string rendererName_;
  bool paceFrames_ = true;
  bool quit_ = false;
  Uint64 lastFrame_ = 0;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  std::unique_ptr<SdlVirtualGamepad> virtualPad_;
  bool screenshotWanted_ = false;
  std::optional<std::filesystem::path> screenshotFile_;
  std::optional<std::filesystem::path> lastScreenshot_;
};

}  // namespace bb::platform::sdl

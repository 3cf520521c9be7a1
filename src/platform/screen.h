#pragma once
// The window as the game sees it: its size, full screen, the resolutions the
// display offers, vsync, and the design size every screen is laid out in
// (1920 x 1080, scaled to the window with bars where the shapes differ).
// Scripts ask for changes here; the backend applies them before the next frame
// and reports what it got.

#include <optional>
#include <string>
#include <vector>

namespace bb::platform {

struct Resolution {
  int width = 0, height = 0;
  int refreshRate = 0;
  friend bool operator==(const Resolution&, const Resolution&) = default;
};

class Screen {
 public:
  static constexpr int designWidth = 1920;
  static constexpr int designHeight = 1080;

  static int width();
  static int height();
  static bool fullScreen();
  static Resolution currentResolution();  // the display's mode
  static std::vector<Resolution> resolutions();
  static bool vSync();

  static void SetResolution(int width, int height, bool fullScreen);
  static void SetFullScreen(bool fullScreen);
  static void SetVSync(bool on);
  // The size of the game's back buffer: the frame is drawn at this size and
  // stretched to the window (a reduction for very large windows; the monitor's
  // mode is never touched). 0 x 0, the default, draws at the window's own size.
  static void SetRenderSize(int width, int height);
  static Resolution renderSize();
  // The mouse pointer (hidden while a gamepad plays).
  static bool cursorVisible();
  static void SetCursorVisible(bool visible);

  // Where the design area lands in a window of this size: scaled to fit,
  // centred, bars on the other sides.
  struct Viewport {
    float x = 0, y = 0, w = 0, h = 0, scale = 1;
  };
  static Viewport Letterbox(int windowWidth, int windowHeight);

  // ---- for backends
  struct Request {
    std::optional<Resolution> size;
    std::optional<bool> fullScreen;
    std::optional<bool> vSync;
    std::optional<bool> cursorVisible;
  };
  // The changes asked for since the last call.
  static Request TakeRequest();
  static void ReportWindow(int width, int height, bool fullScreen);
  static void ReportDisplay(Resolution current, std::vector<Resolution> modes);
  static void ReportVSync(bool on);
};

// The engine's quality level, 0 (lowest) to 3.
class QualitySettings {
 public:
  static int GetQualityLevel();
  static void SetQualityLevel(int level);  // clamped to 0..3
  static const std::vector<std::string>& names();
};

}  // namespace bb::platform

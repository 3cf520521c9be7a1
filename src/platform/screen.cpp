/*
 * Keeps the window, display and quality state in one static object shared by the functions here.
 * Most changes the game asks for gather in pending until a backend collects them with TakeRequest,
 * and the getters show only what the Report calls last stored. Cursor visibility, render size and
 * quality are stored at once.
 */
#include "platform/screen.h"

#include <algorithm>
#include <mutex>

namespace bb::platform {
namespace {

struct State {
  int width = 1280, height = 720;
  bool fullScreen = false;
  bool vSync = true;
  bool cursor = true;
  Resolution current{1920, 1080, 60};
  std::vector<Resolution> modes{{1920, 1080, 60}};
  Screen::Request pending;
  int quality = 1;
  Resolution renderSize;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
bool Screen::fullScreen() { return S().fullScreen; }
Resolution Screen::currentResolution() { return S().current; }
std::vector<Resolution> Screen::resolutions() { return S().modes; }
bool Screen::vSync() { return S().vSync; }

// A size that is not positive drops the whole call, full-screen flag included. Later calls
// overwrite earlier ones not yet taken.
void Screen::SetResolution(int width, int height, bool fullScreen) {
  if (width <= 0 || height <= 0) return;
  S().pending.size = Resolution{width, height, 0};
  S().pending.fullScreen = fullScreen;
}

void Screen::SetRenderSize(int width, int height) {
  // One side of zero or less resets both to 0 x 0.
  S().renderSize = width > 0 && height > 0 ? Resolution{width, height, 0} : Resolution{};
}
Resolution Screen::renderSize() { return S().renderSize; }

void Screen::SetFullScreen(bool fullScreen) { S().pending.fullScreen = fullScreen; }
void Screen::SetVSync(bool on) { S().pending.vSync = on; }
bool Screen::cursorVisible() { return S().cursor; }
void Screen::SetCursorVisible(bool visible) {
  S().cursor = visible;
  S().pending.cursorVisible = visible;
}

// The smaller ratio wins, so the design area fits both ways. A 1280 x 1024 window gives min(0.667,
// 0.948), an area of 1280 x 720 and bars 152 high.
Screen::Viewport Screen::Letterbox(int windowWidth, int windowHeight) {
  if (windowWidth <= 0 || windowHeight <= 0) return {};
  const float scale = std::min(static_cast<float>(windowWidth) / designWidth,
                               static_cast<float>(windowHeight) / designHeight);
  const float w = designWidth * scale, h = designHeight * scale;
  return {(static_cast<float>(windowWidth) - w) * 0.5f, (static_cast<float>(windowHeight) - h) * 0.5f, w, h, scale};
}

Screen::Request Screen::TakeRequest() {
  Request r = S().pending;
  // Cleared so that each change is handed out once.
  S().pending = {};
  return r;
}

void Screen::ReportWindow(int width, int height, bool fullScreen) {
  S().width = width;
  S().height = height;
  S().fullScreen = fullScreen;
}

void Screen::ReportDisplay(Resolution current, std::vector<Resolution> modes) {
  S().current = current;
  S().modes = std::move(modes);
}

void Screen::ReportVSync(bool on) { S().vSync = on; }

int QualitySettings::GetQualityLevel() { return S().quality; }
void QualitySettings::SetQualityLevel(int level) { S().quality = std::clamp(level, 0, 3); }
const std::vector<std::string>& QualitySettings::names() {
  static const std::vector<std::string> n = {"Low", "Medium", "High", "Very High"};
  return n;
}

}  // namespace bb::platform

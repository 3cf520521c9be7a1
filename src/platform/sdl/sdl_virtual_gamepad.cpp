/*
 * Feeds button names read from a file or pipe into a virtual SDL joystick. Attach opens the
 * command source and the device, and Pump then drives everything from the polling loop. Each Pump
 * either releases the held button or reads new commands and presses the next queued one, so a
 * press takes two calls. Bytes travel from partial_, which keeps an unfinished line between reads,
 * to queued_, which holds whole names in order.
 */
#include "platform/sdl/sdl_virtual_gamepad.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/log.h"
#include "platform/sdl/sdl_keys.h"

namespace bb::platform::sdl {
namespace {

int ButtonNamed(const std::string& name) {
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
    const char* ours = GamepadButtonName(static_cast<Uint8>(b));
    if (ours && name == ours) return b;
  }
  return -1;
}

}  // namespace

std::unique_ptr<SdlVirtualGamepad> SdlVirtualGamepad::Attach(const std::filesystem::path& commands,
                                                             std::string* error) {
  // Early returns below destroy a half-built pad; its fields start at -1 or null, so the
  // destructor undoes just the steps that succeeded.
  std::unique_ptr<SdlVirtualGamepad> pad(new SdlVirtualGamepad());
  // Not blocking: a named pipe with nobody writing yet reads as empty.
  pad->fd_ = ::open(commands.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (pad->fd_ < 0) {
    if (error) *error = "cannot open " + commands.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  // A script presses the pad whether or not the window has the focus.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  pad->deviceIndex_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
  if (pad->deviceIndex_ < 0) {
    if (error) *error = std::string("no virtual gamepad: ") + SDL_GetError();
    return nullptr;
  }
  pad->joystick_ = SDL_JoystickOpen(pad->deviceIndex_);
  if (!pad->joystick_) {
    if (error) *error = std::string("cannot open the virtual gamepad: ") + SDL_GetError();
    return nullptr;
  }
  return pad;
}

SdlVirtualGamepad::~SdlVirtualGamepad() {
  if (joystick_) SDL_JoystickClose(joystick_);
  if (deviceIndex_ >= 0) SDL_JoystickDetachVirtual(deviceIndex_);
  if (fd_ >= 0) ::close(fd_);
}

void SdlVirtualGamepad::ReadCommands() {
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    // Zero means end of file or a pipe with no writer, and a negative result includes "nothing to
    // read yet"; both end this round, and the next call tries again.
    if (n <= 0) break;
    partial_.append(buffer, static_cast<std::size_t>(n));
  }
  for (std::size_t end = partial_.find('\n'); end != std::string::npos; end = partial_.find('\n')) {
    std::string line = partial_.substr(0, end);
    partial_.erase(0, end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) queued_.push_back(line);
  }
}

void SdlVirtualGamepad::Pump() {
  if (!joystick_) return;
  // The release gets a call of its own, so press and release never fall into the same poll: "A"
  // then "Start" takes four calls.
  if (held_ >= 0) {
    SDL_JoystickSetVirtualButton(joystick_, held_, SDL_RELEASED);
    held_ = -1;
    return;
  }
  ReadCommands();
  // Not before the game has opened the pad as a controller: a button already
  // down then would never be reported.
  if (!SDL_GameControllerFromInstanceID(SDL_JoystickInstanceID(joystick_))) return;
  while (!queued_.empty()) {
    const std::string name = queued_.front();
    queued_.pop_front();
    const int button = ButtonNamed(name);
    if (button < 0) {
      Log::Warning("Virtual gamepad: no button named '" + name + "'");
      continue;
    }
    SDL_JoystickSetVirtualButton(joystick_, button, SDL_PRESSED);
    held_ = button;
    return;
  }
}

}  // namespace bb::platform::sdl

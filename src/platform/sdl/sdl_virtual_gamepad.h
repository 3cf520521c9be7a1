#pragma once
// A game controller that exists only inside SDL, pressed by commands read
// from a file or a named pipe: one button name a line ("A", "DPadDown",
// "Start", as input.h names them). Each button is held for one poll and let go
// at the next, so SDL sends its usual controller events for every press and the
// game meets it as it meets a real pad. For driving the whole game from a
// script (`--virtual-gamepad FILE`) where no pad is plugged in.

#include <SDL.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>

namespace bb::platform::sdl {

class SdlVirtualGamepad {
 public:
  // Nothing, and `error` says why, when SDL cannot make the pad or the file
  // cannot be opened. The game-controller part of SDL must be started.
  static std::unique_ptr<SdlVirtualGamepad> Attach(const std::filesystem::path& commands, std::string* error);
  ~SdlVirtualGamepad();
  SdlVirtualGamepad(const SdlVirtualGamepad&) = delete;
  SdlVirtualGamepad& operator=(const SdlVirtualGamepad&) = delete;

  // Before SDL's events are read: lets go of the button pressed at the last
  // call, or presses the next one asked for. An unknown name is logged and skipped.
  void Pump();

 private:
  SdlVirtualGamepad() = default;
  void ReadCommands();

  int deviceIndex_ = -1;
  SDL_Joystick* joystick_ = nullptr;
  int fd_ = -1;
  std::string partial_;
  std::deque<std::string> queued_;
  int held_ = -1;
};

}  // namespace bb::platform::sdl

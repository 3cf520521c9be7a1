#pragma once
// Names for SDL's keys and game-controller buttons and axes, as the input
// layer knows them. Keys go by their place on the keyboard (US names), so the
// bindings work the same on every layout.

#include <SDL.h>

namespace bb::platform::sdl {

// Null for keys the game has no name for.
const char* KeyName(SDL_Scancode scancode);
const char* GamepadButtonName(Uint8 button);
const char* GamepadAxisName(Uint8 axis);

}  // namespace bb::platform::sdl

/*
 * Turns SDL's codes for keys, controller buttons and controller axes into fixed text names. The
 * three lookups share no state and can be called in any order. A code without a name gives null,
 * so a caller must test the result before making a string of it. The names are string literals:
 * they last as long as the program and are not to be freed.
 */
#include "platform/sdl/sdl_keys.h"

namespace bb::platform::sdl {

// Tries the four unbroken runs of scancodes first and the single keys after them. Each table must
// list its names in SDL's own order, since the distance from the run's first code is the index:
// SDL_SCANCODE_C is 2 past A, so letters[2] gives "C".
const char* KeyName(SDL_Scancode s) {
  static const char* const letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                        "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
  // SDL numbers this row as it lies on the keyboard, 1 to 9 and then 0, so "Alpha0" has to stay
  // last.
  static const char* const digits[] = {"Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5",
                                       "Alpha6", "Alpha7", "Alpha8", "Alpha9", "Alpha0"};
  static const char* const keypad[] = {"Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5",
                                       "Keypad6", "Keypad7", "Keypad8", "Keypad9", "Keypad0"};
  static const char* const functions[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return letters[s - SDL_SCANCODE_A];
  // The run ends at 0, not 9: SDL_SCANCODE_0 is 9 past SDL_SCANCODE_1 and picks digits[9],
  // "Alpha0".
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) return digits[s - SDL_SCANCODE_1];
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_0) return keypad[s - SDL_SCANCODE_KP_1];
  // F13 and above are outside this run and have no case below, so they end as null.
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return functions[s - SDL_SCANCODE_F1];
  switch (s) {
    case SDL_SCANCODE_BACKSPACE: return "Backspace";
    case SDL_SCANCODE_TAB: return "Tab";
    case SDL_SCANCODE_RETURN: return "Return";
    case SDL_SCANCODE_ESCAPE: return "Escape";
    case SDL_SCANCODE_SPACE: return "Space";
    case SDL_SCANCODE_DELETE: return "Delete";
    case SDL_SCANCODE_INSERT: return "Insert";
    case SDL_SCANCODE_HOME: return "Home";
    case SDL_SCANCODE_END: return "End";
    case SDL_SCANCODE_PAGEUP: return "PageUp";
    case SDL_SCANCODE_PAGEDOWN: return "PageDown";
    case SDL_SCANCODE_UP: return "UpArrow";
    case SDL_SCANCODE_DOWN: return "DownArrow";
    case SDL_SCANCODE_LEFT: return "LeftArrow";
    case SDL_SCANCODE_RIGHT: return "RightArrow";
    case SDL_SCANCODE_LSHIFT: return "LeftShift";
    case SDL_SCANCODE_RSHIFT: return "RightShift";
    case SDL_SCANCODE_LCTRL: return "LeftControl";
    case SDL_SCANCODE_RCTRL: return "RightControl";
    case SDL_SCANCODE_LALT: return "LeftAlt";
    case SDL_SCANCODE_RALT: return "RightAlt";
    case SDL_SCANCODE_CAPSLOCK: return "CapsLock";
    case SDL_SCANCODE_PAUSE: return "Pause";
    case SDL_SCANCODE_PRINTSCREEN: return "Print";
    case SDL_SCANCODE_MINUS: return "Minus";
    case SDL_SCANCODE_EQUALS: return "Equals";
    case SDL_SCANCODE_LEFTBRACKET: return "LeftBracket";
    case SDL_SCANCODE_RIGHTBRACKET: return "RightBracket";
    case SDL_SCANCODE_SEMICOLON: return "Semicolon";
    case SDL_SCANCODE_APOSTROPHE: return "Quote";
    case SDL_SCANCODE_COMMA: return "Comma";
    case SDL_SCANCODE_PERIOD: return "Period";
    case SDL_SCANCODE_SLASH: return "Slash";
    case SDL_SCANCODE_BACKSLASH: return "Backslash";
    case SDL_SCANCODE_GRAVE: return "BackQuote";
    // Named apart from "Return", so the two Enter keys can be told from each other.
    case SDL_SCANCODE_KP_ENTER: return "KeypadEnter";
    case SDL_SCANCODE_KP_PLUS: return "KeypadPlus";
    case SDL_SCANCODE_KP_MINUS: return "KeypadMinus";
    case SDL_SCANCODE_KP_MULTIPLY: return "KeypadMultiply";
    case SDL_SCANCODE_KP_DIVIDE: return "KeypadDivide";
    case SDL_SCANCODE_KP_PERIOD: return "KeypadPeriod";
    default: return nullptr;
  }
}

// Some names are also key names: "A" comes from here and from KeyName, so whoever stores a name
// must also keep which kind of input it came from. Buttons without a case, such as paddles, give
// null.
const char* GamepadButtonName(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return "A";
    case SDL_CONTROLLER_BUTTON_B: return "B";
    case SDL_CONTROLLER_BUTTON_X: return "X";
    case SDL_CONTROLLER_BUTTON_Y: return "Y";
    case SDL_CONTROLLER_BUTTON_BACK: return "Back";
    case SDL_CONTROLLER_BUTTON_GUIDE: return "Guide";
    case SDL_CONTROLLER_BUTTON_START: return "Start";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "LeftStick";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "RightStick";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "LeftShoulder";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "RightShoulder";
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return "DPadUp";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "DPadDown";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "DPadLeft";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "DPadRight";
    default: return nullptr;
  }
}

// The name says only which axis moved. Direction, range and dead zone are not dealt with here.
const char* GamepadAxisName(Uint8 a) {
  switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTX: return "LeftX";
    case SDL_CONTROLLER_AXIS_LEFTY: return "LeftY";
    case SDL_CONTROLLER_AXIS_RIGHTX: return "RightX";
    case SDL_CONTROLLER_AXIS_RIGHTY: return "RightY";
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return "LeftTrigger";
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return "RightTrigger";
    default: return nullptr;
  }
}

}  // namespace bb::platform::sdl

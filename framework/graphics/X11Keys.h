// Translation of X11 key symbols into the editor's key presses (virtual key codes and UTF-8 text).
// Pure functions; any thread.
#pragma once

#include "framework/graphics/IInput.h"

#include <string>

/// The virtual key code of an X11 keysym, or kVK_NONE.
int VirtualKeyFromKeysym(unsigned long keysym);
/// The UTF-8 text a keysym types, or empty (control keys type nothing).
std::string Utf8FromKeysym(unsigned long keysym);
/// The key press for a keysym and the X modifier state.
IKeyPress KeyPressFromKeysym(unsigned long keysym, unsigned int state);

// Input value types: mouse modifiers, key presses with Win32-style virtual key codes, cursors.
// Plain values; UI thread.
#pragma once

#include <cstring>

struct IMouseMod
{
  bool L = false, R = false, S = false, C = false, A = false;
  int touchId = 0;

  constexpr IMouseMod() = default;
  constexpr IMouseMod(bool l, bool r = false, bool s = false, bool c = false, bool a = false)
    : L(l),
      R(r),
      S(s),
      C(c),
      A(a)
  {}
};

/// Virtual key codes, the Win32 numbering the product's key handlers compare against.
enum EVirtualKey : int
{
  kVK_NONE = 0,
  kVK_BACK = 8,
  kVK_TAB = 9,
  kVK_RETURN = 13,
  kVK_SHIFT = 16,
  kVK_CONTROL = 17,
  kVK_ESCAPE = 27,
  kVK_SPACE = 32,
  kVK_PRIOR = 33,
  kVK_NEXT = 34,
  kVK_END = 35,
  kVK_HOME = 36,
  kVK_LEFT = 37,
  kVK_UP = 38,
  kVK_RIGHT = 39,
  kVK_DOWN = 40,
  kVK_DELETE = 46,
  kVK_0 = 48,
  kVK_A = 65,
  kVK_Z = 90,
};

struct IKeyPress
{
  int VK = kVK_NONE; ///< virtual key code
  char utf8[5] = {}; ///< the typed text, UTF-8, empty for keys that type nothing
  bool S = false, C = false, A = false;

  IKeyPress() = default;
  IKeyPress(const char* str, int vk, bool s = false, bool c = false, bool a = false)
    : VK(vk),
      S(s),
      C(c),
      A(a)
  {
    if (str)
      std::strncpy(utf8, str, sizeof(utf8) - 1);
  }
};

enum class ECursor
{
  ARROW,
  IBEAM,
  WAIT,
  CROSS,
  UPARROW,
  SIZENWSE,
  SIZENESW,
  SIZEWE,
  SIZENS,
  SIZEALL,
  INO,
  HAND,
  APPSTARTING,
  HELP,
};

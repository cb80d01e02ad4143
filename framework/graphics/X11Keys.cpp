// See X11Keys.h.
#include "framework/graphics/X11Keys.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace
{
// Encodes one code point as UTF-8 in one to four bytes, chosen by its range. For example, U+00E9
// is below 0x800, so it takes two bytes: 0xC0 | (0xE9 >> 6) = 0xC3, then 0x80 | (0xE9 & 0x3F) =
// 0xA9. The only caller checks the value first, so it never passes a surrogate or anything above
// 0x10FFFF.
void appendUtf8(std::string& out, unsigned long cp)
{
  if (cp < 0x80)
    out.push_back(static_cast<char>(cp));
  else if (cp < 0x800)
  {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  else if (cp < 0x10000)
  {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  else
  {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}
} // namespace

int VirtualKeyFromKeysym(unsigned long keysym)
{
  // Lower- and upper-case letters give the same code: XK_c and XK_C both give kVK_A + 2. Keypad
  // digits give the same codes as the top-row digits.
  if (keysym >= XK_a && keysym <= XK_z)
    return kVK_A + static_cast<int>(keysym - XK_a);
  if (keysym >= XK_A && keysym <= XK_Z)
    return kVK_A + static_cast<int>(keysym - XK_A);
  if (keysym >= XK_0 && keysym <= XK_9)
    return kVK_0 + static_cast<int>(keysym - XK_0);
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
    return kVK_0 + static_cast<int>(keysym - XK_KP_0);
  switch (keysym)
  {
    case XK_BackSpace: return kVK_BACK;
    case XK_Tab:
    // Shift+Tab arrives as XK_ISO_Left_Tab, so it still reads as Tab.
    case XK_ISO_Left_Tab: return kVK_TAB;
    case XK_Return:
    case XK_KP_Enter: return kVK_RETURN;
    case XK_Shift_L:
    case XK_Shift_R: return kVK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return kVK_CONTROL;
    case XK_Escape: return kVK_ESCAPE;
    case XK_space: return kVK_SPACE;
    case XK_Prior:
    case XK_KP_Prior: return kVK_PRIOR;
    case XK_Next:
    case XK_KP_Next: return kVK_NEXT;
    case XK_End:
    case XK_KP_End: return kVK_END;
    case XK_Home:
    case XK_KP_Home: return kVK_HOME;
    case XK_Left:
    case XK_KP_Left: return kVK_LEFT;
    case XK_Up:
    case XK_KP_Up: return kVK_UP;
    case XK_Right:
    case XK_KP_Right: return kVK_RIGHT;
    case XK_Down:
    case XK_KP_Down: return kVK_DOWN;
    case XK_Delete:
    case XK_KP_Delete: return kVK_DELETE;
    default: return kVK_NONE;
  }
}

std::string Utf8FromKeysym(unsigned long keysym)
{
  unsigned long cp = 0;
  // Any keysym not matched below leaves cp at 0. The check before encoding rejects 0, so keys such
  // as BackSpace type no text.
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
    cp = keysym; // Latin-1 keysyms are their code points
  else if ((keysym & 0xFF000000UL) == 0x01000000UL)
    cp = keysym & 0x00FFFFFFUL; // Unicode keysyms
  else if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
    cp = '0' + (keysym - XK_KP_0);
  else if (keysym == XK_KP_Decimal)
    cp = '.';
  else if (keysym == XK_KP_Add)
    cp = '+';
  else if (keysym == XK_KP_Subtract)
    cp = '-';
  else if (keysym == XK_KP_Multiply)
    cp = '*';
  else if (keysym == XK_KP_Divide)
    cp = '/';
  std::string out;
  // Control characters, DEL, surrogates and values beyond Unicode give an empty string.
  if (cp >= 0x20 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0x7F)
    appendUtf8(out, cp);
  return out;
}

IKeyPress KeyPressFromKeysym(unsigned long keysym, unsigned int state)
{
  const bool ctrl = state & ControlMask;
  // A key typed with Control held types no text (Ctrl+C is a command, not a 'c').
  const std::string text = ctrl ? std::string() : Utf8FromKeysym(keysym);
  return IKeyPress(text.c_str(), VirtualKeyFromKeysym(keysym), state & ShiftMask, ctrl, state & Mod1Mask);
}

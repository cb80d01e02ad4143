// See WDL_String.h.
#include "framework/plugin/WDL_String.h"

#include <cstdio>
#include <cstring>

namespace
{
// memchr looks at no more than maxLen bytes, so str need not be terminated within them. For
// example, "abc" with maxLen 2 gives 2. A negative maxLen measures the whole string.
size_t boundedLength(const char* str, int maxLen)
{
  if (maxLen < 0)
    return std::strlen(str);
  const void* end = std::memchr(str, 0, static_cast<size_t>(maxLen));
  return end ? static_cast<size_t>(static_cast<const char*>(end) - str) : static_cast<size_t>(maxLen);
}
} // namespace

void WDL_String::Set(const char* str, int maxLen)
{
  // Clearing first, then appending, means a null str leaves the string empty rather than
  // unchanged.
  mStr.clear();
  Append(str, maxLen);
}

void WDL_String::Append(const char* str, int maxLen)
{
  if (str)
    mStr.append(str, boundedLength(str, maxLen));
}

void WDL_String::AppendV(int maxLen, const char* format, va_list args)
{
  va_list copy;
  // The first vsnprintf call only measures, and it uses up the va_list it reads. It gets a copy,
  // so args is still fresh for the second call.
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // An empty result or a formatting error leaves the content as it was.
  if (needed <= 0)
    return;
  std::string text(static_cast<size_t>(needed), '\0');
  // size + 1 lets vsnprintf write its terminator into the string's own trailing null.
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  if (maxLen >= 0 && text.size() > static_cast<size_t>(maxLen))
    text.resize(static_cast<size_t>(maxLen));
  mStr += text;
}

void WDL_String::SetFormatted(int maxLen, const char* format, ...)
{
  mStr.clear();
  va_list args;
  va_start(args, format);
  AppendV(maxLen, format, args);
  va_end(args);
}

void WDL_String::AppendFormatted(int maxLen, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  AppendV(maxLen, format, args);
  va_end(args);
}

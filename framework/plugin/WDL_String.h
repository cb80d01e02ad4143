// A small growable UTF-8 string used by the framework's text interfaces (display texts, names).
// Plain value type; any thread may use its own instances. It allocates, so the audio thread never
// formats into one.
#pragma once

#include <cstdarg>
#include <string>

class WDL_String
{
public:
  WDL_String() = default;
  WDL_String(const char* str, int maxLen = -1) { Set(str, maxLen); }

  /// Replaces the content with str (at most maxLen bytes when maxLen >= 0; null gives "").
  void Set(const char* str, int maxLen = -1);
  /// Appends str (at most maxLen bytes when maxLen >= 0).
  void Append(const char* str, int maxLen = -1);
  /// printf-style formatting, keeping at most maxLen bytes of the result.
  void SetFormatted(int maxLen, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void AppendFormatted(int maxLen, const char* format, ...) __attribute__((format(printf, 3, 4)));

  const char* Get() const { return mStr.c_str(); }
  int GetLength() const { return static_cast<int>(mStr.size()); }

  const std::string& Str() const { return mStr; }
  bool operator==(const WDL_String& other) const = default;

private:
  void AppendV(int maxLen, const char* format, va_list args);
  std::string mStr;
};

// korvel-host's messages and listings. Every text handed to say() as an argument (a file name, a
// value from the command line or an event file, a name the plug-in gives) is shown on one line
// with its control characters escaped (shown()), so that no file name breaks a line or drives the
// terminal; the formats and Verbatim texts are korvel-host's own and go out as they are.
// A write to stdout that fails is remembered: the command ends with a failure once it is done
// (endOfOutput), except for a closed pipe (korvel-host info | head), which stays quiet. The work
// a message reports on goes on, and the process never ends on a failed write.
#pragma once

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

/// text on one line: control characters (C0, DEL and C1, which would break the line or drive the
/// terminal) and the backslash written as C escapes.
inline std::string shown(std::string_view text)
{
  std::string out;
  for (size_t i = 0; i < text.size(); ++i)
  {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (c < 0x20 || c == 0x7F)
      out += fmt::format("\\x{:02X}", c);
    else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
             static_cast<unsigned char>(text[i + 1]) <= 0x9F) // U+0080 to U+009F in UTF-8
      out += fmt::format("\\u{:04X}", static_cast<unsigned char>(text[++i]));
    else
      out += static_cast<char>(c);
  }
  return out;
}

/// korvel-host's own text of several lines (a usage), written as it is.
struct Verbatim
{
  std::string_view text;
};

template <>
struct fmt::formatter<Verbatim> : fmt::formatter<std::string_view>
{
  template <typename Context>
  auto format(const Verbatim& v, Context& context) const
  {
    return fmt::formatter<std::string_view>::format(v.text, context);
  }
};

namespace say_detail
{
/// The first failed write's errno (0: none).
inline int& failure()
{
  static int error = 0;
  return error;
}

template <typename... A>
std::string formatShown(fmt::string_view format, const A&... shownArgs)
{
  return fmt::vformat(format, fmt::make_format_args(shownArgs...));
}

template <typename T>
decltype(auto) shownArgument(const T& value)
{
  if constexpr (std::is_same_v<T, Verbatim>)
    return value.text;
  else if constexpr (std::is_convertible_v<const T&, std::string_view>)
    return shown(std::string_view(value));
  else
    return (value);
}
} // namespace say_detail

/// Writes the formatted text to `to`, the arguments' texts escaped (shown()); a failed write is
/// remembered for endOfOutput.
template <typename... T>
void say(std::FILE* to, fmt::format_string<T...> format, T&&... args)
{
  const std::string text = say_detail::formatShown(fmt::string_view(format), say_detail::shownArgument(args)...);
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), to) != text.size() && to == stdout && say_detail::failure() == 0)
    say_detail::failure() = errno != 0 ? errno : EIO;
}

/// Writes the formatted text to stdout as say(stderr, ...) does.
template <typename... T>
void say(fmt::format_string<T...> format, T&&... args)
{
  say(stdout, format, std::forward<T>(args)...);
}

/// Flushes stdout; the errno of its first write that failed, other than on a closed pipe (EPIPE),
/// else 0. (A message on stderr that cannot be written has nowhere to be reported.)
inline int endOfOutput()
{
  errno = 0;
  if (std::fflush(stdout) != 0 && say_detail::failure() == 0)
    say_detail::failure() = errno != 0 ? errno : EIO;
  return say_detail::failure() == EPIPE ? 0 : say_detail::failure();
}

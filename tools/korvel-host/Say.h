// korvel-host's messages and listings. A message that cannot be written (a closed pipe, a full
// disk) is dropped: the work it reports on goes on, and the process never ends on it.
#pragma once

#include <fmt/format.h>

#include <cstdio>
#include <string>
#include <utility>

/// Writes the formatted text to `to`; a failed write is ignored.
template <typename... T>
void say(std::FILE* to, fmt::format_string<T...> format, T&&... args)
{
  const std::string text = fmt::format(format, std::forward<T>(args)...);
  std::fwrite(text.data(), 1, text.size(), to);
}

/// Writes the formatted text to stdout; a failed write is ignored.
template <typename... T>
void say(fmt::format_string<T...> format, T&&... args)
{
  say(stdout, format, std::forward<T>(args)...);
}

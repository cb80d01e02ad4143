// Small pieces every host wrapper needs: exception fences at the host boundary, bounded text
// copies, sample conversion between the host's buffers and the plug-in's, and a parameter's text.
#pragma once

#include "framework/plugin/IParam.h"
#include "framework/plugin/WDL_String.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace wrapper
{

/// Runs fn, turning an exception (allocation failure) into fallback: nothing may unwind into the host.
template <class Fn, class R>
R guarded(R fallback, Fn&& fn)
{
  try
  {
    return fn();
  }
  catch (...)
  {
    return fallback;
  }
}

/// Copies text into dest (capacity bytes), cut short and always terminated.
inline void copyText(char* dest, size_t capacity, const char* text)
{
  if (capacity == 0)
    return;
  std::strncpy(dest, text ? text : "", capacity - 1);
  dest[capacity - 1] = 0;
}

template <class T, class S>
void readChannel(const T* src, S* dest, uint32_t n)
{
  for (uint32_t i = 0; i < n; ++i)
    dest[i] = static_cast<S>(src[i]);
}

/// Writes n samples of src into dest; silence when src is null.
template <class S, class T>
void writeChannel(const S* src, T* dest, uint32_t n)
{
  for (uint32_t i = 0; i < n; ++i)
    dest[i] = src ? static_cast<T>(src[i]) : T(0);
}

/// The text a host shows for a plain value: the display text of the value the parameter would take,
/// then its unit label.
inline void paramValueText(const IParam& param, double plainValue, WDL_String& text)
{
  param.GetDisplay(param.Constrain(plainValue), false, text);
  if (param.GetLabel()[0])
  {
    text.Append(" ");
    text.Append(param.GetLabel());
  }
}

} // namespace wrapper

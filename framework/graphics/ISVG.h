// ISVG: a parsed SVG document (librsvg), shared by value. UI thread only.
#pragma once

#include <memory>

struct _RsvgHandle;

class ISVG
{
public:
  ISVG() = default;
  explicit ISVG(std::shared_ptr<_RsvgHandle> handle)
    : mHandle(std::move(handle))
  {}

  bool IsValid() const { return mHandle != nullptr; }
  explicit operator bool() const { return IsValid(); }
  _RsvgHandle* Handle() const { return mHandle.get(); }

private:
  std::shared_ptr<_RsvgHandle> mHandle;
};

// ISVG: a parsed SVG document (librsvg), shared by value. UI thread only.
#pragma once

#include <memory>

struct _RsvgHandle;

class ISVG
{
public:
  ISVG() = default;
  explicit ISVG(std::shared_ptr<_RsvgHandle> handle, float width, float height)
    : mHandle(std::move(handle)),
      mWidth(width),
      mHeight(height)
  {}

  bool IsValid() const { return mHandle != nullptr; }
  explicit operator bool() const { return IsValid(); }
  /// The document's intrinsic size in logical units.
  float W() const { return mWidth; }
  float H() const { return mHeight; }
  _RsvgHandle* Handle() const { return mHandle.get(); }

private:
  std::shared_ptr<_RsvgHandle> mHandle;
  float mWidth = 0.f, mHeight = 0.f;
};

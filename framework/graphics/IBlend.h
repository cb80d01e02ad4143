// IBlend: how a drawing call is composited (operator and opacity weight). Plain value; UI thread.
#pragma once

enum class EBlend
{
  Default, // source over
  Clobber, // source replaces destination
  Add,
  Multiply,
};

struct IBlend
{
  EBlend mMethod = EBlend::Default;
  float mWeight = 1.f;

  constexpr IBlend() = default;
  constexpr IBlend(EBlend method, float weight = 1.f)
    : mMethod(method),
      mWeight(weight)
  {}
};

/// The opacity a blend gives; a null blend is fully opaque.
constexpr float BlendWeight(const IBlend* blend) { return blend ? blend->mWeight : 1.f; }

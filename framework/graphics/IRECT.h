// IRECT: an axis-aligned rectangle in logical (unscaled) editor coordinates, {L, T, R, B}.
// A plain value type; used on the UI thread.
#pragma once

#include <algorithm>
#include <cmath>

struct IRECT
{
  float L = 0.f, T = 0.f, R = 0.f, B = 0.f;

  constexpr IRECT() = default;
  constexpr IRECT(float l, float t, float r, float b)
    : L(l),
      T(t),
      R(r),
      B(b)
  {}

  static constexpr IRECT MakeXYWH(float x, float y, float w, float h) { return {x, y, x + w, y + h}; }

  constexpr float W() const { return R - L; }
  constexpr float H() const { return B - T; }
  constexpr float MW() const { return 0.5f * (L + R); }
  constexpr float MH() const { return 0.5f * (T + B); }

  /// True for the all-zero rectangle, the "no rectangle" value.
  constexpr bool Empty() const { return L == 0.f && T == 0.f && R == 0.f && B == 0.f; }
  /// True when the rectangle covers no area (zero or negative width or height).
  constexpr bool HasNoArea() const { return W() <= 0.f || H() <= 0.f; }

  constexpr bool operator==(const IRECT&) const = default;

  /// Half-open containment that rejects the all-zero rectangle: L <= x < R and T <= y < B.
  constexpr bool Contains(float x, float y) const { return !Empty() && x >= L && x < R && y >= T && y < B; }
  constexpr bool Contains(const IRECT& r) const
  {
    return !Empty() && !r.Empty() && r.L >= L && r.R <= R && r.T >= T && r.B <= B;
  }
  constexpr bool Intersects(const IRECT& r) const
  {
    return !Empty() && !r.Empty() && r.L < R && r.R > L && r.T < B && r.B > T;
  }
  /// The smallest rectangle covering both; an empty operand does not count.
  constexpr IRECT Union(const IRECT& r) const
  {
    if (Empty())
      return r;
    if (r.Empty())
      return *this;
    return {std::min(L, r.L), std::min(T, r.T), std::max(R, r.R), std::max(B, r.B)};
  }
  /// The overlap of both, or the empty rectangle when they do not overlap.
  constexpr IRECT Intersect(const IRECT& r) const
  {
    if (!Intersects(r))
      return {};
    return {std::max(L, r.L), std::max(T, r.T), std::min(R, r.R), std::min(B, r.B)};
  }

  /// Moved (not resized) to lie inside outer: past its right or bottom edge it is moved back; then
  /// its left and top edges win when it is larger than outer.
  constexpr IRECT GetShiftedInto(const IRECT& outer) const
  {
    IRECT r = *this;
    if (r.R > outer.R)
      r = r.GetHShifted(outer.R - r.R);
    if (r.L < outer.L)
      r = r.GetHShifted(outer.L - r.L);
    if (r.B > outer.B)
      r = r.GetVShifted(outer.B - r.B);
    if (r.T < outer.T)
      r = r.GetVShifted(outer.T - r.T);
    return r;
  }
  constexpr IRECT GetPadded(float p) const { return {L - p, T - p, R + p, B + p}; }
  constexpr IRECT GetPadded(float l, float t, float r, float b) const { return {L + l, T + t, R + r, B + b}; }
  constexpr IRECT GetHPadded(float p) const { return {L - p, T, R + p, B}; }
  constexpr IRECT GetMidHPadded(float p) const { return {MW() - p, T, MW() + p, B}; }

  constexpr IRECT GetFromTop(float h) const { return {L, T, R, T + h}; }
  constexpr IRECT GetFromBottom(float h) const { return {L, B - h, R, B}; }
  constexpr IRECT GetFromLeft(float w) const { return {L, T, L + w, B}; }
  constexpr IRECT GetFromRight(float w) const { return {R - w, T, R, B}; }
  constexpr IRECT GetReducedFromTop(float h) const { return {L, T + h, R, B}; }
  constexpr IRECT GetReducedFromBottom(float h) const { return {L, T, R, B - h}; }
  constexpr IRECT GetReducedFromLeft(float w) const { return {L + w, T, R, B}; }
  constexpr IRECT GetReducedFromRight(float w) const { return {L, T, R - w, B}; }

  /// Row i of n equal rows, and the rows from i to j (inclusive).
  constexpr IRECT SubRectVertical(int n, int i) const
  {
    const float h = H() / static_cast<float>(n);
    return {L, T + h * static_cast<float>(i), R, T + h * static_cast<float>(i + 1)};
  }
  constexpr IRECT SubRectHorizontal(int n, int i) const
  {
    const float w = W() / static_cast<float>(n);
    return {L + w * static_cast<float>(i), T, L + w * static_cast<float>(i + 1), B};
  }
  constexpr IRECT GetRowsUnion(int n, int first, int last) const
  {
    return SubRectVertical(n, first).Union(SubRectVertical(n, last));
  }

  constexpr IRECT GetTranslated(float x, float y) const { return {L + x, T + y, R + x, B + y}; }
  constexpr IRECT GetHShifted(float x) const { return GetTranslated(x, 0.f); }
  constexpr IRECT GetVShifted(float y) const { return GetTranslated(0.f, y); }
  /// A w x h rectangle centred in this one.
  constexpr IRECT GetCentredInside(float w, float h) const
  {
    return {MW() - 0.5f * w, MH() - 0.5f * h, MW() + 0.5f * w, MH() + 0.5f * h};
  }
  constexpr IRECT GetCentredInside(float size) const { return GetCentredInside(size, size); }
  constexpr IRECT GetScaled(float s) const { return {L * s, T * s, R * s, B * s}; }
  /// The rectangle grown outward to whole pixels.
  IRECT GetPixelAligned() const { return {std::floor(L), std::floor(T), std::ceil(R), std::ceil(B)}; }
};

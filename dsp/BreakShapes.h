// The eleven break shapes of the ladder's break stage. Pure functions held in a constant table
// (no lazily built map, no lock); safe on the audio thread.
#pragma once

/// A break shape: input x, variation v (0..1), saturation type t (0..3).
using BreakShapeFn = double (*)(double x, double v, double t);

/// Number of break shapes (character 0..10).
inline constexpr int kNumBreakShapes = 11;

/// The shape for index 0..10; indices outside are held at the nearest end.
BreakShapeFn breakShapeFunction(int index) noexcept;

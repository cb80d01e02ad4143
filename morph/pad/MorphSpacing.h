// Keeping point discs apart on the morph pad: pure helpers on screen positions (pixels, single
// precision) for the pad's drag and spread rules. UI thread.
#pragma once

namespace yarvo::morph
{

/// A screen position.
struct PadPos
{
  float x = 0.f;
  float y = 0.f;
};

/// Pushes p out along the line from a to exactly distance m when it is nearer than m. Points i
/// and j (p is point i, a point j) that coincide are sent apart along the golden-angle direction of
/// the pair, the lower-numbered point ending on that direction's side, whichever one moves.
void pushApart(PadPos& p, PadPos a, float m, int i, int j);

/// Pushes p out along the line from a to exactly distance m when it is nearer than m; when the two
/// coincide, p goes to the right of a.
void pushOutside(PadPos& p, PadPos a, float m);

} // namespace yarvo::morph

// The filters' pass types as classes: the main filter's numbering (LP 0, HP 1, AP 2, BP 3, BR 4,
// P 5), where each pre-filter pass type falls in it, the feedback a main pass type implies and a
// pre-filter's output weights per class. Constant data and pure functions, any thread.
#pragma once

#include <array>

namespace yarvo
{

inline constexpr int kNumMainClasses = 6;
inline constexpr int kNumPrePassTypes = 5;
/// The class (main numbering LP 0, HP 1, AP 2, BP 3, BR 4, P 5) of a pre-filter pass type.
inline constexpr std::array<int, kNumPrePassTypes> kPrePassTypeClass = {0, 1, 3, 4, 5};

/// The feedback a main pass type implies: 1 for LP, BR and P, 0 for HP, AP and BP.
constexpr double impliedFeedback(int mainClass)
{
  return mainClass == 0 || mainClass == 4 || mainClass == 5 ? 1.0 : 0.0;
}

/// A pre-filter's (lp, hp, bp) output weights for a main-numbered class.
struct PreWeights
{
  double lp, hp, bp;
};
constexpr PreWeights preClassWeights(int mainClass)
{
  switch (mainClass)
  {
    case 0: return {1.0, 0.0, 0.0};
    case 1: return {0.0, 1.0, 0.0};
    case 3: return {0.0, 0.0, 1.0};
    case 4: return {1.0, 1.0, 0.0};
    case 5: return {1.0, -1.0, 0.0};
    default: return {0.0, 0.0, 0.0};
  }
}

} // namespace yarvo

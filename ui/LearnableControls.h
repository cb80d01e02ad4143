// The one place where the editor makes a learnable parameter control: the catalogue and the
// note-tracking blocks call makeLearnable<C>(mediator, C's constructor arguments...) and never
// construct a learnable control class directly.
//
// Until the CC learn decorator is part of the build, the control is made plain (C itself, not yet
// connected to MIDI CC learn); once it is, this body becomes
//   return mediator.template createLearnable<C>(std::forward<Args>(args)...);
// and every caller gets the decorated control (which is still a C). UI thread only.
#pragma once

#include <utility>

namespace korvel::ui
{

template <class C, class Mediator, class... Args>
C* makeLearnable(Mediator& mediator, Args&&... args)
{
  (void)mediator;
  return new C(std::forward<Args>(args)...);
}

} // namespace korvel::ui

// The one place where the editor makes a learnable parameter control: the catalogue and the
// note-tracking blocks call makeLearnable<C>(mediator, C's constructor arguments...) and never
// construct a learnable control class directly. The result is the CC learn decorator around C
// (still a C), set up by the mediator for its parameter; the caller attaches it. UI thread only.
#pragma once

#include "midi_cc/ControlDecorator.h"

#include <utility>

namespace yarvo::ui
{

template <class C, class... Args>
C* makeLearnable(const yarvo::midi_cc::ICCMediator& mediator, Args&&... args)
{
  return mediator.createLearnable<C>(std::forward<Args>(args)...);
}

} // namespace yarvo::ui

// The one place where the editor makes a learnable parameter control: the catalogue and the
// note-tracking blocks call makeLearnable<C>(mediator, C's constructor arguments...) and never
// construct a learnable control class directly. The result is the CC learn decorator around C
// (still a C), set up by the mediator for its parameter; the caller attaches it. UI thread only.
// The plug-in type of the mediator must be complete where this is instantiated.
#pragma once

#include "midi_cc/ControlDecorator.h"

#include <utility>

namespace korvel::ui
{

template <class C, class Mediator, class... Args>
C* makeLearnable(Mediator& mediator, Args&&... args)
{
  return mediator.template createLearnable<C>(std::forward<Args>(args)...);
}

} // namespace korvel::ui

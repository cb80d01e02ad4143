// What the editor's controls need of the CC mediator, without the plug-in type: the maker of
// learnable controls and the colours it gives them. CCMediator<T> implements it; the editor's
// catalogue and note-tracking blocks take this interface, so they never see the plug-in class.
// UI thread only.
#pragma once

#include "framework/graphics/IColor.h"

#include <functional>
#include <optional>

namespace yarvo::midi_cc
{

struct LearnableState;
class ICcActions;

class ICCMediator
{
public:
  virtual ~ICCMediator() = default;

  /// A new learnable control: ControlDecorator<C> made with args, set up for its parameter (CC
  /// modulation row, frequency row, colours, the hook for presses while it is disabled). The
  /// caller attaches it. Defined in midi_cc/ControlDecorator.h.
  template <class C, class... Args>
  C* createLearnable(Args&&... args) const;

  /// The editor's accent and modulation colours for the learnable controls it builds; unset until
  /// the editor layout sets them.
  std::optional<IColor> accentColour;
  std::optional<IColor> modulationColour;

protected:
  /// What a press on a disabled learnable control of a parameter runs (empty: nothing).
  virtual std::function<void(int)> disabledPressHook() const { return {}; }
  /// Where the learnable controls send their CC actions (null: nowhere).
  virtual ICcActions* ccActions() const { return nullptr; }

private:
  /// The part of createLearnable that does not depend on the control class.
  void setUpLearnable(LearnableState& state) const;
};

} // namespace yarvo::midi_cc

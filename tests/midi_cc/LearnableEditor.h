// The offscreen editor of a real Korvel (tests/ui/KorvelEditorFixture.h) with a bubble, and what
// the learnable-control tests do through it: open a control's "MIDI CC" submenu and choose an
// entry as a user would, learn a controller, read a control's CC state.
#pragma once

#include "framework/graphics/IBubbleControl.h"
#include "framework/graphics/IPopupMenuControl.h"
#include "midi_cc/ControlDecorator.h"
#include "tests/ui/KorvelEditorFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

/// Submenu item numbers.
enum LearnItem
{
  kLearn = 0,
  kClear = 1,
  kInvert = 3,
  kSetMin = 4,
  kSetMax = 5,
  kSetDepth = 6,
  kBipolar = 7,
  kAbsolute = 9,
  kModulate = 10,
};

class LearnableEditor : public KorvelEditorTest
{
protected:
  void SetUp() override
  {
    KorvelEditorTest::SetUp();
    // These cases place their own controls on an empty editor, with the mediator's own colours.
    graphics->RemoveAllControls();
    graphics->AttachPanelBackground(IColor(255, 60, 60, 60));
    plugin.ccMediator().accentColour.reset();
    plugin.ccMediator().modulationColour.reset();
    graphics->AttachBubbleControl(new IBubbleControl());
  }

  /// The CC state of a control made by createLearnable.
  template <class C>
  static yarvo::midi_cc::LearnableState& state(C* c)
  {
    return static_cast<yarvo::midi_cc::ControlDecorator<C>*>(c)->cc;
  }
  static yarvo::midi_cc::IControllable& learnable(IControl* c)
  {
    return *dynamic_cast<yarvo::midi_cc::IControllable*>(c);
  }

  /// The context menu the control offers now.
  static std::unique_ptr<IPopupMenu> contextMenu(IControl* c)
  {
    auto menu = std::make_unique<IPopupMenu>();
    c->CreateContextMenu(*menu);
    return menu;
  }
  /// The submenu's item texts, "-" for a separator, "*" before an item that has flag.
  static std::vector<std::string> texts(const IPopupMenu& sub, int flag)
  {
    std::vector<std::string> out;
    for (int i = 0; i < sub.NItems(); ++i)
      out.push_back(sub.GetItem(i)->GetIsSeparator()
                        ? "-"
                        : std::string(sub.GetItem(i)->GetFlags() & flag ? "*" : "") + sub.GetItem(i)->GetText());
    return out;
  }

  /// The first point, row by row, where the control takes the mouse.
  static std::pair<float, float> hitPoint(const IControl* c)
  {
    const IRECT& r = c->GetRECT();
    for (float y = r.T + 0.5f; y < r.B; y += 1.f)
      for (float x = r.L + 0.5f; x < r.R; x += 1.f)
        if (c->IsHit(x, y))
          return {x, y};
    ADD_FAILURE() << "the control takes the mouse nowhere";
    return {r.MW(), r.MH()};
  }

  /// Right-clicks the control, opens "MIDI CC" and clicks the item, as a user would.
  void choose(IControl* c, int item)
  {
    input->Advance(1000.);
    const auto [x, y] = hitPoint(c);
    input->RightClick(x + 2.f, y + 2.f);
    IPopupMenuControl& menu = *graphics->GetPopupMenuControl();
    ASSERT_TRUE(menu.IsOpen());
    const IRECT entry = menu.GetItemBounds(0, 2);
    input->MoveTo(entry.MW(), entry.MH());
    ASSERT_EQ(menu.NPanels(), 2);
    const IRECT chosen = menu.GetItemBounds(1, item);
    input->Click(chosen.MW(), chosen.MH());
    ASSERT_FALSE(menu.IsOpen());
  }
  /// Learns controller for the control's parameter through its menu.
  void learn(IControl* c, int controller)
  {
    choose(c, kLearn);
    plugin.ccMediator().applyMidiCCWhileLearning(IMidiMsg(0, 0xB0, static_cast<uint8_t>(controller), 64));
    plugin.OnIdle();
  }
};

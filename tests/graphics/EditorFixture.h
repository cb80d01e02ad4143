// A fake editor delegate with a few parameters that records what the editor asks of the plug-in,
// a fake clock, and a fixture that opens an offscreen editor on them. UI thread (the test's).
#pragma once

#include "framework/graphics/IEventInjector.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plugin/IEditorDelegate.h"
#include "framework/plugin/IParam.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Stands in for the plug-in. It owns four parameters, applies the values the editor sends, and
// appends one string per request to mLog, so tests can compare the order of calls.
class FakeDelegate : public IEditorDelegate
{
public:
  // Indices into mParams; kNumParams is the count and sizes the vector in the constructor.
  enum Params
  {
    kGain, // double 0..100, default 50
    kMode, // enum of 3: "lo", "mid", "hi"
    kSwitch, // bool
    kFreq, // double 20..20000 Hz
    kNumParams
  };

  FakeDelegate()
  {
    // One IParam is created per index before any Init call, so every index below is valid.
    for (int i = 0; i < kNumParams; ++i)
      mParams.push_back(std::make_unique<IParam>());
    mParams[kGain]->InitDouble("Gain", 50., 0., 100., 0.1, "%");
    mParams[kMode]->InitEnum("Mode", 0, {"lo", "mid", "hi"});
    mParams[kSwitch]->InitBool("Switch", false);
    // Freq is shaped by a power curve with exponent 3, so its normalized value does not follow Hz
    // linearly.
    mParams[kFreq]->InitDouble("Freq", 1000., 20., 20000., 1., "Hz", 0, "", IParam::ShapePowCurve(3.));
    // Applies each Init default, so Gain starts at 50 (normalized 0.5 of 0..100) and Freq at 1000
    // Hz before an editor opens.
    for (auto& p : mParams)
      p->SetToDefault();
  }

  // Equals kNumParams after construction.
  int NParams() const override { return static_cast<int>(mParams.size()); }
  // No bounds check: idx must lie in 0..NParams()-1.
  IParam* GetParam(int idx) override { return mParams[static_cast<size_t>(idx)].get(); }
  const IParam* GetParam(int idx) const override { return mParams[static_cast<size_t>(idx)].get(); }

  // Applies the value to the parameter first, then logs "value <idx>" and keeps the normalized
  // value in mLastSent. mLastSent starts at -1, so a test can tell whether anything was sent.
  void SendParameterValueFromUI(int idx, double normalized) override
  {
    mParams[static_cast<size_t>(idx)]->SetNormalized(normalized);
    mLog.push_back("value " + std::to_string(idx));
    mLastSent = normalized;
  }
  // Begin and end only log, so a gesture shows in mLog as "begin n" ... "end n". The churn test
  // counts these pairs to check that every begin is ended.
  void BeginInformHostOfParamChangeFromUI(int idx) override { mLog.push_back("begin " + std::to_string(idx)); }
  void EndInformHostOfParamChangeFromUI(int idx) override { mLog.push_back("end " + std::to_string(idx)); }
  // Only the tag is logged; the two ints and the data pointer are ignored.
  void SendArbitraryMsgFromUI(int msgTag, int, int, const void*) override
  {
    mLog.push_back("msg " + std::to_string(msgTag));
  }
  // Pushes every parameter's current normalized value back through SendParameterValueFromDelegate,
  // where true marks the value as normalized. Nothing is added to mLog on this path.
  void SendCurrentParamValuesFromDelegate() override
  {
    for (int i = 0; i < NParams(); ++i)
      SendParameterValueFromDelegate(i, GetParam(i)->GetNormalized(), true);
  }

  // Held by unique_ptr, so the IParam addresses that GetParam hands out stay fixed for the
  // delegate's life.
  std::vector<std::unique_ptr<IParam>> mParams;
  // Kept in arrival order; tests compare whole vectors, so each request adds exactly one entry.
  std::vector<std::string> mLog;
  double mLastSent = -1.;
};

/// Opens a 400 x 300 editor offscreen with a clock the test advances.
class EditorTest : public ::testing::Test
{
protected:
  // The injector takes a reference to the editor, so the editor must be built first. OpenEditor
  // runs last, after both exist; OpeningRunsTheLayoutFunction repeats the same sequence.
  void SetUp() override
  {
    mGraphics = std::make_unique<IGraphics>(mDelegate, 400, 300);
    mInput = std::make_unique<IEventInjector>(*mGraphics);
    mGraphics->OpenEditor();
  }
  void TearDown() override
  {
    mGraphics.reset();
    mInput.reset();
  }

  // These dereference without checks, so they are valid only between SetUp and TearDown.
  IGraphics& G() { return *mGraphics; }
  IEventInjector& Input() { return *mInput; }
  // Tests follow Advance with G().OnFrame() so that animations and timed states read the new time.
  void Advance(double ms) { mInput->Advance(ms); }
  /// A press and release at one point, far enough in time from any earlier press.
  void Click(float x, float y, IMouseMod mod = IMouseMod(true)) { mInput->Click(x, y, mod); }

  // Declared before mGraphics, so the delegate the editor is built on is constructed first and
  // destroyed after it.
  FakeDelegate mDelegate;
  std::unique_ptr<IGraphics> mGraphics;
  std::unique_ptr<IEventInjector> mInput;
};

/// A control that records the events it gets.
class RecordingControl : public IControl
{
public:
  // The default kNoParameter leaves the control unbound. The colour is what Draw fills, which lets
  // pixel tests find the control.
  explicit RecordingControl(const IRECT& r, int paramIdx = kNoParameter, const IColor& color = COLOR_RED)
    : IControl(r, paramIdx),
      mColor(color)
  {}
  // Counts draws and fills the whole rectangle with mColor, using the control's blend.
  void Draw(IGraphics& g) override
  {
    ++mDraws;
    g.FillRect(mColor, mRECT, &mBlend);
  }
  // Records the event before calling mOnDown, so the entry is kept even if the hook removes or
  // rebuilds the control.
  void OnMouseDown(float, float, const IMouseMod&) override
  {
    mEvents.push_back("down");
    if (mOnDown)
      mOnDown(this);
  }
  void OnMouseUp(float, float, const IMouseMod&) override
  {
    mEvents.push_back("up");
    if (mOnUp)
      mOnUp(this);
  }
  // Keeps only the x of the last drag; the delta arguments are ignored.
  void OnMouseDrag(float x, float, float, float, const IMouseMod&) override
  {
    mEvents.push_back("drag");
    mLastX = x;
  }
  void OnMouseDblClick(float, float, const IMouseMod&) override { mEvents.push_back("dbl"); }
  void OnMouseWheel(float, float, const IMouseMod&, float d) override
  {
    // The delta is truncated to int, so 1.0 logs "wheel 1".
    mEvents.push_back("wheel " + std::to_string(static_cast<int>(d)));
  }
  // Logs "over" only when the mouse was not already over the control, so repeated moves inside log
  // once; the base call then updates that state.
  void OnMouseOver(float x, float y, const IMouseMod& mod) override
  {
    if (!mMouseIsOver)
      mEvents.push_back("over");
    IControl::OnMouseOver(x, y, mod);
  }
  // Logs every call, then lets the base clear the over state.
  void OnMouseOut() override
  {
    mEvents.push_back("out");
    IControl::OnMouseOut();
  }
  // Logs the virtual key code in decimal followed by the UTF-8 text, so Escape with empty text
  // gives "key 27 ". Returning true reports the key as handled.
  bool OnKeyDown(float, float, const IKeyPress& key) override
  {
    mEvents.push_back("key " + std::to_string(key.VK) + " " + key.utf8);
    return true;
  }

  IColor mColor;
  int mDraws = 0;
  float mLastX = 0.f;
  std::vector<std::string> mEvents;
  // Optional hooks that run inside the mouse handlers. Tests use them to change values, remove the
  // control or rebuild the editor in the middle of a dispatch.
  std::function<void(RecordingControl*)> mOnDown, mOnUp;
};

// The seam between a plug-in and its editor. The plug-in base implements it; the graphics layer
// (framework/graphics) talks to the plug-in only through it, and the plug-in reaches the open
// editor only through IEditorView. All of it runs on the UI thread.
#pragma once

#include <functional>
#include <memory>

class IParam;
class IEditorView;
class IGraphics;
class IEditorWindow;

/// What an open editor offers to the plug-in side: pushing values and messages to its controls.
class IEditorView
{
public:
  virtual ~IEditorView() = default;
  /// Sets every control bound to paramIdx to value (normalised when normalized is true, else
  /// plain) without informing the host or calling the plug-in.
  virtual void SetControlValuesFromDelegate(int paramIdx, double value, bool normalized) = 0;
  /// Marks every control for redraw.
  virtual void SetAllControlsDirty() = 0;
};

/// What the editor's controls may ask of the plug-in.
class IEditorDelegate
{
public:
  virtual ~IEditorDelegate() = default;

  // ---- editor -> plug-in ----
  virtual int NParams() const = 0;
  virtual IParam* GetParam(int paramIdx) = 0;
  virtual const IParam* GetParam(int paramIdx) const = 0;
  /// Stores the value, informs the host and calls OnParamChange(kUI) synchronously (may re-enter).
  virtual void SendParameterValueFromUI(int paramIdx, double normalizedValue) = 0;
  /// Tells the host that a gesture on paramIdx begins / ends.
  virtual void BeginInformHostOfParamChangeFromUI(int paramIdx) = 0;
  virtual void EndInformHostOfParamChangeFromUI(int paramIdx) = 0;
  /// A message from a control to the plug-in (delivered to OnMessage).
  virtual void SendArbitraryMsgFromUI(int msgTag, int ctrlTag = -1, int dataSize = 0, const void* pData = nullptr) = 0;

  // ---- plug-in -> editor ----
  /// The open editor, or null. Set by the graphics layer when it opens and closes.
  void SetEditorView(IEditorView* view) { mEditorView = view; }
  IEditorView* GetEditorView() const { return mEditorView; }

  /// Pushes one value to every control bound to paramIdx (no host, no handler).
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized)
  {
    if (mEditorView)
      mEditorView->SetControlValuesFromDelegate(paramIdx, value, normalized);
  }
  /// Pushes every parameter's current value to the controls.
  virtual void SendCurrentParamValuesFromDelegate() = 0;

  // The editor is built by these two members, run on every opening (the layout also on demand).
  // IGraphics is only named here; this layer never includes drawing code.
  std::function<IGraphics*()> mMakeGraphicsFunc;
  std::function<void(IGraphics*)> mLayoutFunc;
  /// Makes the native window that shows the editor (the graphics layer provides it).
  std::function<std::unique_ptr<IEditorWindow>()> mMakeWindowFunc;

private:
  IEditorView* mEditorView = nullptr;
};

// Controls whose face is glyph text: GlyphButtonControl (a push button running its own action on
// a release inside it) and GlyphLabelControl (a label the mouse passes through). Creators set the
// public members after construction, before attaching. UI thread only.
#pragma once

#include "framework/graphics/IControl.h"
#include "framework/graphics/IVectorBase.h"
#include "ui/GlyphText.h"

#include <functional>

namespace yarvo::ui
{

class GlyphButtonControl : public IControl, public IVectorBase
{
public:
  /// Text alpha of a disabled button.
  static constexpr int kDisabledTextAlpha = 89;

  GlyphButtonControl(const IRECT& bounds, GlyphText glyphs, std::function<void(IControl*)> action,
                     const IVStyle& style);

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  /// Asks the enabled query (when set) on every frame: dirty when its answer differs from what
  /// the button shows, else the framework's ordinary dirty state.
  bool IsDirty() override;

  const GlyphText& glyphs() const { return mGlyphs; }
  bool isPressed() const { return mPressed; }
  bool isEnabled() const { return mEnabled; }

  float gap = 0.f; ///< pixels between runs
  IColor hoverTextColor{255, 0, 0, 0}; ///< text colour under the mouse, when useHoverTextColor
  bool useHoverTextColor = false;
  std::function<bool()> enabledQuery; ///< empty: always enabled; cheap, asked every frame

private:
  GlyphText mGlyphs;
  std::function<void(IControl*)> mAction;
  bool mPressed = false;
  bool mEnabled = true;
};

class GlyphLabelControl : public IControl, public IVectorBase
{
public:
  GlyphLabelControl(const IRECT& bounds, GlyphText glyphs, const IVStyle& style);

  void Draw(IGraphics& g) override;

  const GlyphText& glyphs() const { return mGlyphs; }

  float gap = 0.f; ///< pixels between runs

private:
  GlyphText mGlyphs;
};

/// A push button running action: a glyph button showing glyphs (with gap between runs), or, when
/// glyphs is empty, the framework's vector button with text as its label inside.
IControl* makeGlyphOrTextButton(const IRECT& bounds, const GlyphText& glyphs, const char* text,
                                std::function<void(IControl*)> action, const IVStyle& style, float gap);

} // namespace yarvo::ui

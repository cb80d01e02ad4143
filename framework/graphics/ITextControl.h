// Text controls: ITextControl (a string drawn in a text style over an optional background; takes
// no mouse) and IURLControl (a link that opens an address when pressed). UI thread only.
#pragma once

#include "framework/graphics/IColor.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IText.h"

#include <string>

class ITextControl : public IControl
{
public:
  explicit ITextControl(const IRECT& bounds, const char* str = "", const IText& text = DEFAULT_TEXT,
                        const IColor& bgColor = DEFAULT_BGCOLOR, bool setBoundsBasedOnStr = false);

  void Draw(IGraphics& g) override;
  void OnInit() override;
  /// Changes the string; redraws only when it changed.
  virtual void SetStr(const char* str);
  const char* GetStr() const { return mStr.c_str(); }
  void SetBoundsBasedOnStr();

protected:
  std::string mStr;
  IText mText;
  IColor mBGColor;
  bool mSetBoundsBasedOnStr;
};

class IURLControl : public ITextControl
{
public:
  IURLControl(const IRECT& bounds, const char* label, const char* url, const IText& text = DEFAULT_TEXT,
              const IColor& bgColor = DEFAULT_BGCOLOR, const IColor& mouseOverColor = COLOR_WHITE,
              const IColor& clickedColor = COLOR_BLUE);

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;

private:
  std::string mURL;
  IColor mOriginalColor, mMouseOverColor, mClickedColor;
  bool mClicked = false;
};

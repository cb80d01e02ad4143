// The about box's content and layout. UI thread only.
#include "ui/AboutBox.h"

#include "revision/SourceRevision.h" // generated from the checkout by the build

#include "vocab/KorvelIdentity.h"
#include "framework/graphics/IAboutBoxControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ITextControl.h"
#include "vocab/ControlTags.h"
#include "ui/EditorLook.h"

#include <fmt/format.h>

#include <cctype>
#include <string>

namespace yarvo::ui
{

namespace
{
constexpr const char* kMakerLinkLabel = "yarvo.audio";
constexpr const char* kEditionLabel = "standard";
constexpr const char* kArchitecture = "x64";
constexpr const char* kBuildKind = "release";
// What the product is built on: its own plug-in and editor layer over these libraries.
constexpr const char* kBuiltOnLabel = "built on cairo, FreeType and Xlib";
// The host-information line is the only one given a tag, kTagHostInfo; it shows this text until
// something changes it.
constexpr const char* kNoHostInfo = "no info";
constexpr float kLineSpacing = 1.2f;
constexpr float kLinkPadding = 4.f;

// Each character goes through unsigned char, for the same reason as with std::tolower: toupper is
// undefined for negative values.
std::string upper(std::string text)
{
  for (char& c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Every line is first placed over the whole area r; layoutAboutBox later gives each one its row.
void addLine(IContainerBase* box, const IRECT& r, const std::string& text, int tag = kNoTag)
{
  box->AddChildControl(new ITextControl(r, text.c_str(), aboutLineText()), tag);
}

void addLink(IContainerBase* box, const IRECT& r, const char* label, const char* url)
{
  // The link has a transparent background, with the accent colour for its text in both of its
  // later colour slots.
  box->AddChildControl(new IURLControl(r, label, url, aboutLineText(), COLOR_TRANSPARENT, korvel::ui::kAccentColor,
                                       korvel::ui::kAccentColor));
}
} // namespace

IText aboutLineText() { return korvel::ui::kLightText16.WithAlign(EAlign::Center).WithVAlign(EVAlign::Middle); }

IAboutBoxControl* makeAboutBox(const IRECT& bounds, const char* formatWord)
{
  // A null formatWord becomes an empty word. The text is copied because the lambda captures it by
  // value and runs after this call has returned.
  const std::string format = formatWord ? formatWord : "";
  auto build = [format](IContainerBase* box, const IRECT& r) {
    // The order of these additions is the order of the rows, top to bottom, in layoutAboutBox.
    addLink(box, r, kMakerLinkLabel, yarvo::kUrl);
    addLine(box, r, fmt::format("{} v{} {}", upper(yarvo::kProductName), yarvo::kVersionText, kEditionLabel));
    addLine(box, r, fmt::format("{} {} {}", format, kArchitecture, kBuildKind));
    addLine(box, r, yarvo::kSourceRevision); // "branch revision", or "unknown" outside a checkout
    addLine(box, r, yarvo::kSourceDate);
    addLine(box, r, kBuiltOnLabel);
    addLine(box, r, kNoHostInfo, korvel::ui::kTagHostInfo);
    // The box is built hidden, so it does not show until it is unhidden.
    box->Hide(true);
  };
  return new IAboutBoxControl(bounds, korvel::ui::kPanelColor, build, layoutAboutBox);
}

void layoutAboutBox(IContainerBase* box, const IRECT& r)
{
  const int n = box->NChildren();
  // An empty box has nothing to lay out.
  if (n == 0)
    return;
  const IText text = aboutLineText();
  const float rowHeight = kLineSpacing * text.mSize;
  // The block of n rows is centred on the area's vertical middle. For example, seven rows at text
  // size 16 are 19.2 pixels each, 134.4 in all, so top is the middle minus 67.2.
  const float top = (r.T + r.B) / 2.f - static_cast<float>(n) * rowHeight / 2.f;
  IGraphics* g = box->GetUI();
  box->ForAllChildrenFunc([&](int i, IControl* child) {
    const float t = top + static_cast<float>(i) * rowHeight;
    IRECT row(r.L, t, r.R, t + rowHeight);
    // Links are narrowed only when the box has a graphics context; otherwise they keep the full
    // row.
    if (auto* link = dynamic_cast<IURLControl*>(child); link && g)
    {
      IRECT measured = row;
      // Only the returned width is used; the measured rectangle is discarded.
      const float w = g->MeasureText(text, link->GetStr(), measured);
      const float mid = r.MW();
      // The link is made w wide plus kLinkPadding on each side, centred on r's horizontal middle,
      // so only its label area sits over the row.
      row = IRECT(mid - w / 2.f - kLinkPadding, row.T, mid + w / 2.f + kLinkPadding, row.B);
    }
    child->SetTargetAndDrawRECTs(row);
  });
}

} // namespace yarvo::ui

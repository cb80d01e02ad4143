// The preset strip. UI thread only.
#include "ui/PresetStripControl.h"

#include "framework/graphics/IGraphics.h"
#include "framework/os/AtomicFileWrite.h"
#include "framework/plugin/WDL_String.h"
#include "presets/PresetManager.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace yarvo::ui
{

namespace
{

// Taken off the name area's width before the label is shortened, so the text keeps some room from
// the area's edges.
constexpr float kLabelMargin = 12.f;
// Previous and next are height × 1.8 wide; right-side buttons are height × 2.8 × widthScale when
// buttonWidth is 0 or less; the collapse zone is height × 1.2 when its configured width is 0 or
// less. At a height of 20 that gives 36, 56 and 24 pixels.
constexpr float kStepWidthFactor = 1.8f;
constexpr float kButtonWidthFactor = 2.8f;
constexpr float kEndWidthFactor = 1.2f;

// True only for a path that exists and is not a directory; any filesystem error goes to ec instead
// of throwing.
bool isExistingFile(const std::string& path)
{
  std::error_code ec;
  const std::filesystem::path p = PathFromUtf8(path);
  return std::filesystem::exists(p, ec) && !std::filesystem::is_directory(p, ec);
}

} // namespace

// mNotify owns a callable that calls showNotice on this strip; prompt callbacks hold it only
// weakly, so it stops reaching the strip once the strip and this shared_ptr are destroyed.
PresetStripControl::PresetStripControl(const IRECT& bounds, PresetManager* manager, const IVStyle& style)
  : IControl(bounds),
    IVectorBase(style),
    mManager(manager),
    mNotify(
        std::make_shared<std::function<void(std::string)>>([this](std::string text) { showNotice(std::move(text)); }))
{
  AttachIControl(this, "");
  // Default text faces; the set...Face methods replace them.
  mFaces[kFaceCollapsed] = makeGlyphText(">>");
  mFaces[kFaceExpanded] = makeGlyphText("<<");
  mFaces[kFacePrevious] = makeGlyphText("<");
  mFaces[kFaceNext] = makeGlyphText(">");
  mFaces[kFaceUndo] = makeGlyphText("undo");
  mFaces[kFaceRedo] = makeGlyphText("redo");
  mFaces[kFaceSave] = makeGlyphText("save");
  mFaces[kFaceLoad] = makeGlyphText("load");
  mFaces[kFaceOpenFolder] = makeGlyphText("dir");
  mFaces[kFaceScanFolder] = makeGlyphText("scan");
}

// ---- configuration ----

PresetStripControl& PresetStripControl::setFace(Face face, GlyphText glyphs)
{
  // Returns the strip so configuration calls can be chained.
  mFaces[static_cast<size_t>(face)] = std::move(glyphs);
  return *this;
}

PresetStripControl& PresetStripControl::setTip(int zone, std::string text)
{
  // zone indexes the 11-entry tooltip array directly, so it must be 0 to 10.
  mTooltips[static_cast<size_t>(zone)] = std::move(text);
  return *this;
}

PresetStripControl& PresetStripControl::setNumberSeparator(std::string separator)
{
  mNumberSeparator = std::move(separator);
  mManagerTexts.reset(); // worked out again, under a new version
  return *this;
}

PresetStripControl& PresetStripControl::setNameOverrideProvider(NameOverrideProvider provider)
{
  mNameOverride = std::move(provider);
  return *this;
}

PresetStripControl& PresetStripControl::setCollapseHandler(std::function<void(bool)> handler)
{
  mCollapseHandler = std::move(handler);
  return *this;
}

PresetStripControl& PresetStripControl::setLockedNoticeProvider(std::function<std::string()> provider)
{
  mLockedNotice = std::move(provider);
  return *this;
}

PresetStripControl& PresetStripControl::setNameClickHandler(std::function<void()> handler)
{
  mNameClickHandler = std::move(handler);
  return *this;
}

// ---- geometry ----

IRECT PresetStripControl::zoneRect(int zone) const
{
  // Example at a height of 20 with widthScale 1, buttonWidth 0 and both end widths 0: button width
  // w = 56, the collapse zone is 24 wide, and previous runs from L+24 to L+60.
  const float h = zoneHeight();
  const float w = buttonWidth > 0.f ? buttonWidth : h * kButtonWidthFactor * widthScale;
  float c = collapsed ? collapsedWidth : expandedWidth;
  if (c <= 0.f)
    c = h * kEndWidthFactor;
  const IRECT collapse{mRECT.L, mRECT.T, mRECT.L + c, mRECT.B};
  if (zone == kCollapseZone)
    return collapse;
  // A collapsed strip has only its collapse zone; any other zone, or an out-of-range number, gets
  // an empty rectangle.
  if (collapsed || zone <= kNoZone || zone >= kNumZones)
    return {};
  const IRECT previous{collapse.R, mRECT.T, collapse.R + h * kStepWidthFactor, mRECT.B};
  if (zone == kPreviousZone)
    return previous;

  // The buttons on the right, laid out leftwards from the right edge; hidden ones take no room.
  float x = mRECT.R;
  IRECT found;
  // x moves left for every shown button, not only the one asked for, so after the calls it is the
  // left edge of the leftmost shown button and next can be placed against it.
  const auto place = [&](int z, bool shown) {
    if (!shown)
      return;
    if (z == zone)
      found = {x - w, mRECT.T, x, mRECT.B};
    x -= w;
  };
  // Order from the right edge: scan, open folder, load, save, redo, undo. With the defaults (redo
  // hidden) undo sits directly right of next.
  place(kScanFolderZone, showScanFolder);
  place(kOpenFolderZone, showOpenFolder);
  place(kLoadZone, showSaveLoad);
  place(kSaveZone, showSaveLoad);
  place(kRedoZone, showRedo);
  place(kUndoZone, showUndo);
  // Zones 5 to 10 are right-side buttons; a hidden one was never matched, so found stays empty for
  // it.
  if (zone >= kUndoZone)
    return found;
  const IRECT next{x - h * kStepWidthFactor, mRECT.T, x, mRECT.B};
  if (zone == kNextZone)
    return next;
  // The name zone takes whatever lies between previous and next, so it shrinks as more buttons are
  // shown.
  return {previous.R, mRECT.T, next.L, mRECT.B}; // the name area
}

IRECT PresetStripControl::nameRect() const
{
  const IRECT previous = zoneRect(kPreviousZone);
  const IRECT next = zoneRect(kNextZone);
  return {previous.L, mRECT.T, next.R, mRECT.B};
}

// The collapse zone is tested first and is the only one while collapsed. If zones overlap in a
// narrow strip, the earlier one in the list wins, and the name area is tried last.
int PresetStripControl::zoneAt(float x, float y) const
{
  if (zoneRect(kCollapseZone).Contains(x, y))
    return kCollapseZone;
  if (collapsed)
    return kNoZone;
  for (int zone : {kPreviousZone, kNextZone, kUndoZone, kRedoZone, kSaveZone, kLoadZone, kOpenFolderZone,
                   kScanFolderZone, kNameZone})
    if (zoneRect(zone).Contains(x, y))
      return zone;
  return kNoZone;
}

// ---- texts ----

bool PresetStripControl::navigationLocked() const { return mManager && mManager->navigationLocked(); }

// With no manager, file loading, navigation, undo and redo all count as unlocked or disabled, as
// navigationLocked does.
bool PresetStripControl::fileLoadLocked() const { return mManager && mManager->fileLoadLocked(); }

bool PresetStripControl::undoEnabled() const { return mManager && mManager->canUndo(); }

bool PresetStripControl::redoEnabled() const { return mManager && mManager->canRedo(); }

// Builds the label and number only when the TextSource differs from the cached one; each rebuild
// takes a new version, which shown() compares instead of the strings. With no manager the source
// stays default (index -1), giving kNoPresetText.
const PresetStripControl::ManagerTexts& PresetStripControl::managerTexts() const
{
  TextSource source;
  if (mManager)
    source = {mManager->currentIndex(), mManager->hasPendingEdit(), mManager->isModified(), showNumber,
              mManager->userListGeneration()};
  if (mManagerTexts && mManagerTexts->source == source)
    return *mManagerTexts;
  ManagerTexts texts{source, kNoPresetText, {}, ++mManagerTextsVersion};
  const int current = source.currentIndex;
  if (mManager && current >= 0)
  {
    const std::string category = mManager->currentCategory();
    // Example: category "drums", name "Big Kick", modified gives "drums/Big Kick *"; an empty
    // category gives just the name.
    texts.label = category.empty() ? mManager->currentName() : category + "/" + mManager->currentName();
    if (source.pending || source.modified)
      texts.label += kModifiedMark;
    // Only factory presets (index below factoryCount) get a number, shown 1-based: index 0 with
    // the default separator gives "1 : ".
    if (showNumber && current < mManager->factoryCount())
      texts.number = std::to_string(current + 1) + mNumberSeparator;
  }
  mManagerTexts = std::move(texts);
  return *mManagerTexts;
}

std::optional<PresetStripControl::NameOverride> PresetStripControl::nameOverride() const
{
  return mNameOverride ? mNameOverride() : std::nullopt;
}

std::string PresetStripControl::labelText() const
{
  // An override always wins over the manager's texts; an empty override text shows kNoPresetText,
  // still with the modified mark when set.
  if (const std::optional<NameOverride> shown = nameOverride())
    return (shown->text.empty() ? std::string(kNoPresetText) : shown->text) + (shown->modified ? kModifiedMark : "");
  return managerTexts().label;
}

// With an override showing, no number is shown, since the number belongs to the manager's preset.
std::string PresetStripControl::numberText() const { return nameOverride() ? std::string() : managerTexts().number; }

std::string PresetStripControl::shortenLabel(const std::string& label, float width,
                                             const std::function<float(const std::string&)>& measure)
{
  // A label that fits is returned as it is; an empty one is never shortened.
  if (label.empty() || measure(label) <= width)
    return label;

  std::vector<std::string> parts;
  size_t start = 0;
  // Splits at each '/'; two slashes in a row give an empty part. Example: "a/b/c" gives parts a,
  // b, c.
  for (size_t slash = label.find('/'); slash != std::string::npos; slash = label.find('/', start))
  {
    parts.push_back(label.substr(start, slash - start));
    start = slash + 1;
  }
  parts.push_back(label.substr(start));

  // Whole leading folders go first.
  for (size_t j = 1; j < parts.size(); ++j)
  {
    std::string candidate = "...";
    for (size_t k = j; k < parts.size(); ++k)
      candidate += "/" + parts[k];
    if (measure(candidate) <= width)
      return candidate;
  }
  // Then leading characters of the last part, never inside a UTF-8 character.
  const std::string& last = parts.back();
  // k starts at 1, so at least one byte is dropped. A byte of the form 10xxxxxx continues a UTF-8
  // character, so each cut lands on a character start: "...c" becomes "...rest of c".
  for (size_t k = 1; k < last.size(); ++k)
  {
    if ((static_cast<unsigned char>(last[k]) & 0xC0) == 0x80)
      continue;
    std::string candidate = "..." + last.substr(k);
    if (measure(candidate) <= width)
      return candidate;
  }
  return "...";
}

const char* PresetStripControl::tooltipText()
{
  // The name zone and the empty space have no tooltip; the pointer returned stays valid until that
  // zone's tip is set again.
  if (mHovered == kNoZone || mHovered == kNameZone)
    return "";
  return mTooltips[static_cast<size_t>(mHovered)].c_str();
}

IRECT PresetStripControl::tooltipRect()
{
  // With no tooltip zone hovered, the whole strip is given as the tooltip area.
  if (mHovered == kNoZone || mHovered == kNameZone)
    return mRECT;
  return zoneRect(mHovered);
}

void PresetStripControl::showLockedNotice()
{
  // Shows nothing when there is no provider or it gives an empty text.
  if (std::string text = mLockedNotice ? mLockedNotice() : std::string(); !text.empty())
    showNotice(std::move(text));
}

void PresetStripControl::showNotice(std::string text)
{
  mNotice = std::move(text);
  mNoticeFromMs = GetUI() ? GetUI()->GetTimeMs() : 0.;
  // Each '\n' adds kNoticeLineMs to the display time. Example: "a\nb" has one newline, so the
  // notice lasts 3000 + 6000 = 9000 ms, its first line for 3000 and its last for 6000.
  const auto lines = std::count(mNotice.begin(), mNotice.end(), '\n');
  mNoticeUntilMs = mNoticeFromMs + static_cast<double>(lines) * kNoticeLineMs + kNoticeMs;
  // Frames are kept going until the notice ends, so the label returns without any other redraw.
  if (GetUI())
    GetUI()->KeepFramesUntil(mNoticeUntilMs); // the label comes back by itself
}

PresetStripControl& PresetStripControl::setStandingNoticeProvider(std::function<std::string()> provider)
{
  mStandingNotice = std::move(provider);
  return *this;
}

std::string PresetStripControl::noticeLine() const
{
  const double now = GetUI() ? GetUI()->GetTimeMs() : 0.;
  // Returns the line with the given 0-based number; when the number passes the last line, the loop
  // stops at the last one, which is how a timed notice stays on its last line.
  const auto lineOf = [](const std::string& text, long line) {
    size_t from = 0;
    for (size_t next; line > 0 && (next = text.find('\n', from)) != std::string::npos; --line)
      from = next + 1;
    return text.substr(from, text.find('\n', from) - from);
  };
  if (noticeShowing())
    return lineOf(mNotice, static_cast<long>(std::max(0., now - mNoticeFromMs) / kNoticeLineMs));
  std::string standing = mStandingNotice ? mStandingNotice() : std::string();
  // A new standing text restarts its line timing from now.
  if (standing != mStandingText)
  {
    mStandingText = std::move(standing);
    mStandingFromMs = now;
  }
  if (mStandingText.empty())
    return {};
  // Its lines go round while it stands; frames go on to show the next one.
  const long lines = static_cast<long>(std::count(mStandingText.begin(), mStandingText.end(), '\n')) + 1;
  const auto step = static_cast<long>(std::max(0., now - mStandingFromMs) / kNoticeLineMs);
  // Frames run to the next step boundary, so the following line appears on time.
  if (GetUI())
    GetUI()->KeepFramesUntil(mStandingFromMs + static_cast<double>(step + 1) * kNoticeLineMs);
  return lineOf(mStandingText, step % lines);
}

bool PresetStripControl::noticeShowing() const
{
  // Without a UI there is no clock, so a notice stays until cleared; a pointer resting on the name
  // keeps it past its time.
  return !mNotice.empty() && (!GetUI() || GetUI()->GetTimeMs() < mNoticeUntilMs || mHovered == kNameZone);
}

// ---- drawing ----

void PresetStripControl::drawZone(IGraphics& g, int zone, const GlyphText& face, bool enabled)
{
  // A pressed fill takes precedence over a hover fill, and a disabled zone gets neither; the frame
  // is drawn only when the frame colour has some alpha, and disabled zones use alpha 89.
  const IRECT r = zoneRect(zone);
  if (enabled)
  {
    if (mPressed == zone)
      g.FillRect(GetColor(kPR), r, &mBlend);
    else if (mHovered == zone)
      g.FillRect(GetColor(kHL), r, &mBlend);
  }
  const IColor frame = GetColor(kFR);
  if (frame.A > 0)
    g.DrawRect(enabled ? frame : frame.WithAlpha(kDisabledAlpha), r, &mBlend, 1.f);
  IText text = mStyle.valueText;
  text.mFGColor = text.mFGColor.WithAlpha(enabled ? 255 : kDisabledAlpha);
  drawGlyphText(g, face, r, text, &mBlend, glyphGap);
}

void PresetStripControl::drawLabel(IGraphics& g)
{
  const IRECT r = zoneRect(kNameZone);
  const bool locked = navigationLocked();
  if (!locked && mHovered == kNameZone)
    g.FillRect(GetColor(kHL), r, &mBlend);
  IText text = mStyle.valueText.WithAlign(EAlign::Center).WithVAlign(EVAlign::Middle);
  // An expired notice is dropped here; otherwise noticeShowing would bring it back the next time
  // the pointer rests on the name.
  if (!mNotice.empty() && !noticeShowing())
    mNotice.clear();
  const std::string notice = noticeLine();
  // A notice says what to do about the lock: it is never greyed with the label.
  text.mFGColor = text.mFGColor.WithAlpha(locked && notice.empty() ? kDisabledAlpha : 255);
  // While a notice shows, there is no number and the notice takes the label's place.
  const std::string number = notice.empty() ? numberText() : std::string();
  const std::string label = notice.empty() ? labelText() : notice;
  const auto measure = [&g, &text, r](const std::string& s) {
    IRECT bounds = r;
    return g.MeasureText(text, s.c_str(), bounds);
  };
  // The number keeps its full width; only the label is shortened, into what is left.
  const float available = r.W() - kLabelMargin - (number.empty() ? 0.f : measure(number));
  const std::string shown = number + shortenLabel(label, available, measure);
  if (!shown.empty())
    g.DrawText(text, shown.c_str(), r, &mBlend);
}

PresetStripControl::Shown PresetStripControl::shown() const
{
  Shown s;
  s.collapsed = collapsed;
  s.collapsible = collapsible;
  s.hovered = mHovered;
  s.pressed = mPressed;
  // A collapsed strip, or one without a manager, depends only on the collapse and pointer state.
  if (collapsed || !mManager)
    return s;
  s.navigationLocked = navigationLocked();
  s.undoEnabled = undoEnabled();
  s.redoEnabled = redoEnabled();
  s.loadEnabled = !fileLoadLocked();
  s.notice = noticeLine();
  // The override is stored as it is tested; the manager's text version counts only when there is
  // neither a notice nor an override, so the cached strings are not built for the comparison.
  if (s.notice.empty() && !(s.nameOverride = nameOverride()))
    s.managerTexts = managerTexts().version;
  return s;
}

// Before the first Draw, mDrawn is empty, so the strip is dirty.
bool PresetStripControl::IsDirty() { return IControl::IsDirty() || !mDrawn || shown() != *mDrawn; }

void PresetStripControl::Draw(IGraphics& g)
{
  // The state is recorded before drawing, so IsDirty compares later frames with what this one
  // showed.
  mDrawn = shown();
  g.FillRect(GetColor(kBG), mRECT, &mBlend);
  drawZone(g, kCollapseZone, mFaces[collapsed ? kFaceCollapsed : kFaceExpanded], collapsible);
  if (collapsed || !mManager)
    return;
  const bool locked = navigationLocked();
  drawZone(g, kPreviousZone, mFaces[kFacePrevious], !locked);
  drawZone(g, kNextZone, mFaces[kFaceNext], !locked);
  if (showUndo)
    drawZone(g, kUndoZone, mFaces[kFaceUndo], undoEnabled());
  if (showRedo)
    drawZone(g, kRedoZone, mFaces[kFaceRedo], redoEnabled());
  if (showSaveLoad)
  {
    drawZone(g, kSaveZone, mFaces[kFaceSave], true);
    drawZone(g, kLoadZone, mFaces[kFaceLoad], !fileLoadLocked());
  }
  if (showOpenFolder)
    drawZone(g, kOpenFolderZone, mFaces[kFaceOpenFolder], true);
  if (showScanFolder)
    drawZone(g, kScanFolderZone, mFaces[kFaceScanFolder], true);
  drawLabel(g);
}

// ---- mouse ----

void PresetStripControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  // The press is recorded for its highlight even on an empty zone.
  const int zone = zoneAt(x, y);
  if (zone != mPressed)
  {
    mPressed = zone;
    SetDirty(false);
  }
  // A click on any zone other than collapse dismisses the current notice.
  if (zone != kNoZone && zone != kCollapseZone)
    mNotice.clear();
  // Without a manager only the collapse zone acts.
  if (!mManager && zone != kCollapseZone)
    return;
  switch (zone)
  {
    case kCollapseZone:
      if (!collapsible)
        break;
      // The handler is called after the state has flipped, with the new value.
      collapsed = !collapsed;
      if (mCollapseHandler)
        mCollapseHandler(collapsed);
      SetDirty(false);
      break;
    case kPreviousZone: step(-1); break;
    case kNextZone: step(1); break;
    case kNameZone:
      // A locked name area explains the lock instead of opening the browser.
      if (navigationLocked())
        showLockedNotice();
      else if (mNameClickHandler)
        mNameClickHandler();
      break;
    case kUndoZone:
      mManager->undo();
      SetDirty(false);
      break;
    case kRedoZone:
      mManager->redo();
      SetDirty(false);
      break;
    case kSaveZone: promptSave(); break;
    case kLoadZone: promptLoad(); break;
    case kOpenFolderZone: openPresetFolder(); break;
    case kScanFolderZone: promptScanFolder(); break;
    default: break;
  }
}

// Without this, the second click of a fast pair would be lost.
void PresetStripControl::OnMouseDblClick(float x, float y, const IMouseMod& mod) { OnMouseDown(x, y, mod); }

void PresetStripControl::OnMouseUp(float, float, const IMouseMod&)
{
  if (mPressed != kNoZone)
  {
    mPressed = kNoZone;
    SetDirty(false);
  }
}

void PresetStripControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  // The base is called first, then the hovered zone is tracked for highlight and tooltips.
  IControl::OnMouseOver(x, y, mod);
  const int zone = zoneAt(x, y);
  if (zone != mHovered)
  {
    mHovered = zone;
    SetDirty(false);
  }
}

void PresetStripControl::OnMouseOut()
{
  IControl::OnMouseOut();
  // Leaving the strip clears both hover and press, so no zone stays highlighted.
  if (mHovered != kNoZone)
  {
    mHovered = kNoZone;
    SetDirty(false);
  }
  if (mPressed != kNoZone)
  {
    mPressed = kNoZone;
    SetDirty(false);
  }
}

// ---- actions ----

void PresetStripControl::step(int direction)
{
  // Example with n = 5: current 4 stepping +1 gives (4 + 1 + 5) % 5 = 0; no current preset (-1)
  // stepping -1 gives 4. The current % n term keeps an index of n or more in range.
  const int n = mManager->listSize();
  if (n > 0)
  {
    const int current = mManager->currentIndex();
    int target = 0;
    if (current < 0)
      target = direction < 0 ? n - 1 : 0;
    else
      target = ((current % n) + direction + n) % n;
    // Files known to be damaged are stepped over (they stay listed, marked, in the browser).
    for (int tries = 1; tries < n && mManager->isDamaged(target); ++tries)
      target = (target + direction + n) % n;
    // A locked strip still asks the manager, which refuses: the notice says what unlocks it.
    if (!mManager->loadIndex(target) && navigationLocked())
      showLockedNotice();
    else if (mManager->listSize() < n)
      showNotice("preset file missing");
    else if (mManager->isDamaged(target))
      showNotice("preset file damaged");
  }
  SetDirty(false);
}

// A non-empty current folder that does not exist yet still counts, since isExistingFile is false
// for it.
std::string PresetStripControl::startFolder() const
{
  // A folder preference that names a file is not a place to start from.
  if (!mManager->currentFolder().empty() && !isExistingFile(mManager->currentFolder()))
    return mManager->currentFolder();
  return mManager->defaultFolder();
}

// Success is judged by is_directory after create_directories, so an existing folder passes; an
// empty path goes straight to the notice.
bool PresetStripControl::makeFolder(const std::string& folder)
{
  std::error_code ec;
  const std::filesystem::path path = PathFromUtf8(folder);
  if (!path.empty())
  {
    std::filesystem::create_directories(path, ec);
    if (std::filesystem::is_directory(path, ec))
      return true;
  }
  showNotice("cannot create the preset folder");
  return false;
}

void PresetStripControl::openPresetFolder()
{
  const std::string folder = startFolder();
  if (!makeFolder(folder))
    return;
  // The folder path is handed to OpenURL; a refusal shows a notice.
  if (IGraphics* ui = GetUI(); ui && !ui->OpenURL(folder.c_str()))
    showNotice("cannot open the preset folder");
}

namespace
{
/// Prompt answers may arrive after the strip is gone (the editor was rebuilt or closed): they
/// reach it only while this token lives.
struct StripLink
{
  // The manager pointer is copied as it is; only the notice path is held weakly.
  PresetManager* manager;
  std::weak_ptr<std::function<void(std::string)>> notify;
  void tell(std::string text) const
  {
    // lock gives null once the strip's shared callable is gone, and then the text is dropped.
    if (const auto f = notify.lock())
      (*f)(std::move(text));
  }
};
} // namespace

void PresetStripControl::promptSave()
{
  IGraphics* ui = GetUI();
  if (!ui)
    return;
  // The start folder is made when it can be; the prompt opens either way, since the user may
  // choose any folder.
  if (!mManager->defaultFolder().empty())
  {
    std::error_code ec;
    std::filesystem::create_directories(PathFromUtf8(mManager->defaultFolder()), ec);
  }
  WDL_String file(""), dir(startFolder().c_str());
  const StripLink link{mManager, mNotify};
  ui->PromptForFile(file, dir, EFileAction::Save, "fxp", [link](const WDL_String& fileName, const WDL_String&) {
    // An empty name means the prompt was cancelled: nothing happens.
    if (fileName.GetLength() == 0)
      return;
    // A refused name is reported and nothing is written.
    if (std::string refusal = PresetManager::saveRefusal(fileName.Get()); !refusal.empty())
      link.tell(std::move(refusal));
    else
    {
      // errno is cleared first so a value left by an earlier call is not reported; still 0 after a
      // failure gives the plain message.
      errno = 0;
      if (link.manager->saveFile(fileName.Get()))
        return;
      // Why the file was not written (a write-protected file, a full disk), as the writer left it.
      const int failure = errno;
      link.tell(failure ? std::string("preset not saved: ") + std::strerror(failure) : "preset not saved");
    }
  });
}

void PresetStripControl::promptLoad()
{
  IGraphics* ui = GetUI();
  if (!ui)
    return;
  WDL_String file(""), dir(startFolder().c_str());
  const StripLink link{mManager, mNotify};
  ui->PromptForFile(file, dir, EFileAction::Open, "fxp", [link](const WDL_String& fileName, const WDL_String&) {
    if (fileName.GetLength() == 0)
      return;
    if (link.manager->loadFile(fileName.Get()))
      return;
    // The message depends on whether loading from files is locked, not on the file itself.
    const bool locked = link.manager->fileLoadLocked();
    link.tell(locked ? "preset not loaded" : "cannot load this file");
  });
}

void PresetStripControl::promptScanFolder()
{
  IGraphics* ui = GetUI();
  if (!ui)
    return;
  WDL_String dir(startFolder().c_str());
  const StripLink link{mManager, mNotify};
  ui->PromptForDirectory(dir, [link](const WDL_String&, const WDL_String& chosen) {
    if (chosen.GetLength() == 0)
      return;
    // A typed path may name nothing, or a file: said as such, not as a folder without presets.
    std::error_code ec;
    const std::filesystem::path path = PathFromUtf8(chosen.Get());
    // A typed path that is not a folder is reported as missing or as not a folder; addFolder
    // returning 0 means nothing new was added.
    if (!std::filesystem::is_directory(path, ec))
      link.tell(std::filesystem::exists(path, ec) ? "not a folder" : "folder not found");
    else if (link.manager->addFolder(chosen.Get()) == 0)
      link.tell("no new presets found");
  });
}

} // namespace yarvo::ui

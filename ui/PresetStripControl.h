// The preset strip: one horizontal bar of ten zones (collapse, previous, the name of the current
// sound, next, undo, redo, save, load, open the preset folder, add a folder of presets). Its
// actions go to the plug-in's preset manager, whose state it reads on every frame: the number and
// label it shows are cached with what they were made of (current index, pending and modified
// marks, number flag, user list generation) and made again only when one of these moved.
// Failures it cannot hand to the manager (a folder that cannot be made, a file that is refused)
// show as a short notice in the name area. UI thread only.
#pragma once

#include "framework/graphics/IControl.h"
#include "framework/graphics/IVectorBase.h"
#include "ui/GlyphText.h"
#include "ui/ITooltipHost.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace yarvo
{
class PresetManager;
}

namespace yarvo::ui
{

class PresetStripControl : public IControl, public IVectorBase, public ITooltipHost
{
public:
  enum Zone : int
  {
    kNoZone = 0,
    kCollapseZone = 1,
    kPreviousZone = 2,
    kNameZone = 3,
    kNextZone = 4,
    kUndoZone = 5,
    kRedoZone = 6,
    kSaveZone = 7,
    kLoadZone = 8,
    kOpenFolderZone = 9,
    kScanFolderZone = 10,
  };
  static constexpr int kNumZones = 11; ///< zone numbers 0 to 10

  /// What the strip shows instead of the manager's current preset (the morph's sound).
  struct NameOverride
  {
    std::string text;
    bool modified = false;
    bool operator==(const NameOverride&) const = default;
  };
  using NameOverrideProvider = std::function<std::optional<NameOverride>()>;

  static constexpr int kDisabledAlpha = 89;
  /// How long a notice (its last line) replaces the label at least; it stays longer while the
  /// pointer rests on the name.
  static constexpr double kNoticeMs = 6000.;
  /// A notice of several lines shows them one after another, each but the last this long.
  static constexpr double kNoticeLineMs = 3000.;

  PresetStripControl(const IRECT& bounds, PresetManager* manager, const IVStyle& style);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  /// The second press of a double click is a press of its own.
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void Draw(IGraphics& g) override;
  /// True when what the strip would show now (the manager's state, the notice, the hovered and
  /// pressed zones) differs from what it drew last: it follows the manager without being told,
  /// and an unchanged strip draws nothing.
  bool IsDirty() override;

  const char* tooltipText() override;
  IRECT tooltipRect() override;

  // ---- configuration ----
  PresetStripControl& setCollapsedFace(GlyphText face) { return setFace(kFaceCollapsed, std::move(face)); }
  PresetStripControl& setExpandedFace(GlyphText face) { return setFace(kFaceExpanded, std::move(face)); }
  PresetStripControl& setPreviousFace(GlyphText face) { return setFace(kFacePrevious, std::move(face)); }
  PresetStripControl& setNextFace(GlyphText face) { return setFace(kFaceNext, std::move(face)); }
  PresetStripControl& setUndoFace(GlyphText face) { return setFace(kFaceUndo, std::move(face)); }
  PresetStripControl& setRedoFace(GlyphText face) { return setFace(kFaceRedo, std::move(face)); }
  PresetStripControl& setSaveFace(GlyphText face) { return setFace(kFaceSave, std::move(face)); }
  PresetStripControl& setLoadFace(GlyphText face) { return setFace(kFaceLoad, std::move(face)); }
  PresetStripControl& setOpenFolderFace(GlyphText face) { return setFace(kFaceOpenFolder, std::move(face)); }
  PresetStripControl& setScanFolderFace(GlyphText face) { return setFace(kFaceScanFolder, std::move(face)); }

  PresetStripControl& setCollapseTooltip(std::string text) { return setTip(kCollapseZone, std::move(text)); }
  PresetStripControl& setPreviousTooltip(std::string text) { return setTip(kPreviousZone, std::move(text)); }
  PresetStripControl& setNextTooltip(std::string text) { return setTip(kNextZone, std::move(text)); }
  PresetStripControl& setUndoTooltip(std::string text) { return setTip(kUndoZone, std::move(text)); }
  PresetStripControl& setRedoTooltip(std::string text) { return setTip(kRedoZone, std::move(text)); }
  PresetStripControl& setSaveTooltip(std::string text) { return setTip(kSaveZone, std::move(text)); }
  PresetStripControl& setLoadTooltip(std::string text) { return setTip(kLoadZone, std::move(text)); }
  PresetStripControl& setOpenFolderTooltip(std::string text) { return setTip(kOpenFolderZone, std::move(text)); }
  PresetStripControl& setScanFolderTooltip(std::string text) { return setTip(kScanFolderZone, std::move(text)); }

  PresetStripControl& setNumberSeparator(std::string separator);
  PresetStripControl& setNameOverrideProvider(NameOverrideProvider provider);
  /// Called with the new collapsed state after a click on the collapse zone.
  PresetStripControl& setCollapseHandler(std::function<void(bool)> handler);
  /// Called on a click on the name area while navigation is not locked (opens the browser).
  PresetStripControl& setNameClickHandler(std::function<void()> handler);
  /// Gives the notice a click on the locked arrows or name shows: what unlocks them.
  PresetStripControl& setLockedNoticeProvider(std::function<std::string()> provider);
  /// Gives a notice that lasts as long as the provider gives it (a state the user is in, such as
  /// an armed learn): shown while no timed notice is, its lines one after another, over again.
  PresetStripControl& setStandingNoticeProvider(std::function<std::string()> provider);

  bool showNumber = false; ///< factory presets show their number before the name
  bool collapsed = true; ///< set directly, no handler is called
  bool collapsible = true;
  float glyphGap = 0.f; ///< pixels between glyph runs
  float widthScale = 1.f;
  float buttonWidth = 0.f; ///< 0 or less: height x 2.8 x width scale
  bool showSaveLoad = true;
  bool showUndo = true;
  bool showRedo = false;
  bool showOpenFolder = true;
  bool showScanFolder = true;
  float collapsedWidth = 0.f; ///< 0 or less: height x 1.2
  float expandedWidth = 0.f; ///< 0 or less: height x 1.2

  // ---- geometry and texts ----
  /// A zone's rectangle (computed from the bounds); empty while collapsed (but zone 1) or hidden.
  IRECT zoneRect(int zone) const;
  /// From the left edge of zone 2 to the right edge of zone 4: where the browser opens below.
  IRECT nameRect() const;
  /// The zone under a point, 0 for none.
  int zoneAt(float x, float y) const;
  /// The number text and the label as drawn before shortening ("1 : CLEAN MOOG", "drums/Big Kick *").
  std::string numberText() const;
  std::string labelText() const;
  /// The notice showing instead of the label, empty when none.
  const std::string& notice() const { return mNotice; }
  /// Shows text in place of the label (a file failure the user must hear of), in the label's
  /// full colour even where the label is greyed: its lines ('\n') one after another, the last for
  /// kNoticeMs.
  void showNotice(std::string text);
  /// The line of the notice showing now (the timed one, else the standing one); empty when none is.
  std::string noticeLine() const;

  /// Shortens a label to a width: whole leading '/' parts first (".../"), then leading characters
  /// of the last part ("..."), never inside a UTF-8 character; "..." when nothing fits. measure
  /// gives a text's width.
  static std::string shortenLabel(const std::string& label, float width,
                                  const std::function<float(const std::string&)>& measure);

  static constexpr const char* kNoPresetText = "custom preset";
  static constexpr const char* kModifiedMark = " *";

private:
  enum Face : int
  {
    kFaceCollapsed,
    kFaceExpanded,
    kFacePrevious,
    kFaceNext,
    kFaceUndo,
    kFaceRedo,
    kFaceSave,
    kFaceLoad,
    kFaceOpenFolder,
    kFaceScanFolder,
    kNumFaces
  };

  PresetStripControl& setFace(Face face, GlyphText glyphs);
  PresetStripControl& setTip(int zone, std::string text);
  bool navigationLocked() const;
  /// Shows the locked notice, when the provider gives one.
  void showLockedNotice();
  /// A notice is set and its time has not run out, or the pointer rests on the name.
  bool noticeShowing() const;
  bool fileLoadLocked() const;
  bool undoEnabled() const;
  bool redoEnabled() const;
  /// What the manager's number and label are made of.
  struct TextSource
  {
    int currentIndex = -1;
    bool pending = false;
    bool modified = false;
    bool showNumber = false;
    uint64_t userListGeneration = 0;
    bool operator==(const TextSource&) const = default;
  };
  /// The number and label of the manager's current preset, worked out again only when their
  /// source moved; version counts the times they were.
  struct ManagerTexts
  {
    TextSource source;
    std::string label;
    std::string number;
    uint64_t version = 0;
  };
  const ManagerTexts& managerTexts() const;
  std::optional<NameOverride> nameOverride() const;
  /// Everything a frame of the strip depends on; drawn again when it changes. The texts count by
  /// the notice while it lasts, else the name override when there is one, else the version of
  /// the manager's texts (so an unchanged strip builds no string).
  struct Shown
  {
    bool collapsed = false;
    bool collapsible = false;
    bool navigationLocked = false;
    bool undoEnabled = false;
    bool redoEnabled = false;
    bool loadEnabled = false;
    int hovered = kNoZone;
    int pressed = kNoZone;
    std::string notice;
    std::optional<NameOverride> nameOverride;
    uint64_t managerTexts = 0;
    bool operator==(const Shown&) const = default;
  };
  Shown shown() const;
  float zoneHeight() const { return mRECT.H(); }
  void drawZone(IGraphics& g, int zone, const GlyphText& face, bool enabled);
  void drawLabel(IGraphics& g);
  void step(int direction);
  void openPresetFolder();
  void promptSave();
  void promptLoad();
  void promptScanFolder();
  /// The folder the prompts start in: the current folder when it is one, else the default folder.
  std::string startFolder() const;
  /// Makes the folder and its parents; false (and a notice) when that fails.
  bool makeFolder(const std::string& folder);

  PresetManager* mManager;
  std::function<void(bool)> mCollapseHandler;
  std::function<void()> mNameClickHandler;
  std::function<std::string()> mLockedNotice;
  std::function<std::string()> mStandingNotice;
  /// The standing notice last shown and when it began: its lines count from then.
  mutable std::string mStandingText;
  mutable double mStandingFromMs = 0.;
  int mHovered = kNoZone;
  int mPressed = kNoZone;
  std::array<GlyphText, kNumFaces> mFaces;
  NameOverrideProvider mNameOverride;
  std::string mNumberSeparator = " : ";
  std::array<std::string, kNumZones> mTooltips;
  std::string mNotice;
  double mNoticeFromMs = 0.;
  double mNoticeUntilMs = 0.;
  std::optional<Shown> mDrawn; ///< what the last Draw showed
  mutable std::optional<ManagerTexts> mManagerTexts;
  mutable uint64_t mManagerTextsVersion = 0;
  /// Shows a notice; prompt answers hold it weakly, so they do not outlive the strip.
  std::shared_ptr<std::function<void(std::string)>> mNotify;
};

} // namespace yarvo::ui

// The morph pad: the editor control on which the user sees the morph field, moves the morph
// position and edits the morph points. It owns no morph data: it reads and edits the controller's
// MorphState through a pointer, moves the morph position only through its two values (parameters
// "morph x" and "morph y") and reports every other action through callbacks that the editor
// installs (makeMorphPad in MorphPadWiring.h wires them to the controller, the preset manager and
// the CC map).
//
// UI thread only. The controller hands the edited rig to the audio thread at its next idle tick.
#pragma once

#include "framework/graphics/IColor.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IVectorBase.h"
#include "morph/pad/MorphFieldRenderer.h"
#include "morph/pad/MorphPadGeometry.h"
#include "morph/pad/MorphPadZones.h"
#include "morph/pad/PadPulse.h"
#include "morph/MorphRig.h"
#include "ui/GlyphText.h"
#include "ui/ITooltipHost.h"
#include "ui/ParamControls.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace yarvo::morph
{

struct MorphState;

/// A level of the field as the pad labels it: "0", "1", else two significant digits without the
/// leading zero (0.25 gives ".25").
std::string formatLevel(float v);

class MorphPadControl : public IControl, public IVectorBase, public yarvo::ui::ITooltipHost, public IPadPulse
{
public:
  /// What the X/Y learn menu and the learn area show. learning: 0 none, 1 X, 2 Y; -1: no CC.
  struct XYLearnInfo
  {
    int32_t learning = 0;
    int32_t ccX = -1;
    int32_t ccY = -1;
  };
  /// Where the values of a point-sound write come from.
  enum PointSoundSource : int32_t
  {
    Clipboard = 0, ///< the pad's sound clipboard: the editor keeps the copied sound's identity
    Blend = 1, ///< the blend heard now: the points get an empty identity
  };

  using MaskCallback = std::function<void(unsigned)>;
  using PointCallback = std::function<void(int)>;
  using VoidCallback = std::function<void()>;
  using BoolQuery = std::function<bool()>;
  using GestureCallback = std::function<void(bool)>;
  using PointSoundCallback = std::function<void(unsigned, const Values&, PointSoundSource)>;
  using LookCallback = std::function<void(float, int, float)>;
  using ContrastCallback = std::function<void(float)>;
  using XYInfoQuery = std::function<XYLearnInfo()>;

  static constexpr double kSelectDelayMs = 150.0;
  static constexpr int kFlashMs = 140;
  static constexpr int kPulseMs = kPadPulseMs;
  /// Pixels between the field samples of the picture (MorphFieldRenderer::dragSampleSpacing while
  /// a point is dragged).
  static constexpr float kSampleSpacing = 2.f;
  /// Pulse kinds: what a pulse highlights (the sound-lock button, the position-lock button, rings
  /// around the active points 0 to 5).
  static constexpr int32_t kPulseSoundLock = kPulseSoundLocked;
  static constexpr int32_t kPulsePositionLock = 2;
  static constexpr int32_t kPulsePoints = kPulseNoSelection;

  /// params: the morph x and y parameters; state: the controller's, never null, not owned.
  MorphPadControl(const IRECT& bounds, std::initializer_list<int> params, MorphState* state, const IVStyle& style);

  // ---- framework ----
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  bool OnKeyDown(float x, float y, const IKeyPress& key) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnResize() override;
  void CreateContextMenu(IPopupMenu& menu) override;
  void OnContextSelection(int itemIndex) override;
  void Draw(IGraphics& g) override;
  /// Host values of X and Y are ignored while the user drags the morph position.
  void SetValueFromDelegate(double value, int valIdx = 0) override;
  void OnEndAnimation() override;

  // ---- hover help ----
  const char* tooltipText() override { return tooltip.c_str(); }
  IRECT tooltipRect() override { return tooltipAnchor; }

  // ---- setters (the editor, once each, before attaching) ----
  void setOnSelectionChanged(MaskCallback f) { onSelectionChanged = std::move(f); }
  void setOnPointSound(PointSoundCallback f) { onPointSound = std::move(f); }
  void setOnCopyPointSound(PointCallback f) { onCopyPointSound = std::move(f); }
  void setOnDragGesture(GestureCallback f) { onDragGesture = std::move(f); }
  void setOnEditGesture(GestureCallback f) { onEditGesture = std::move(f); }
  void setOnSaveBlendToFile(VoidCallback f) { onSaveBlendToFile = std::move(f); }
  /// The bake button's action with the selection; without it the plain blend at the marker is
  /// pasted into the selected points.
  void setOnBake(std::function<void(unsigned mask)> f) { onBake = std::move(f); }
  void setOnLoadPointsFromFile(MaskCallback f) { onLoadPointsFromFile = std::move(f); }
  void setOnSavePointToFile(PointCallback f) { onSavePointToFile = std::move(f); }
  void setOnCopyRigToClipboard(VoidCallback f) { onCopyRigToClipboard = std::move(f); }
  void setOnPasteRigFromClipboard(VoidCallback f) { onPasteRigFromClipboard = std::move(f); }
  void setOnImportRig(VoidCallback f) { onImportRig = std::move(f); }
  void setOnExportRig(VoidCallback f) { onExportRig = std::move(f); }
  void setOnUndo(VoidCallback f) { onUndo = std::move(f); }
  void setOnRedo(VoidCallback f) { onRedo = std::move(f); }
  void setCanUndo(BoolQuery f) { canUndo = std::move(f); }
  void setCanRedo(BoolQuery f) { canRedo = std::move(f); }
  void setCanPasteRig(BoolQuery f) { canPasteRig = std::move(f); }
  void setOnLookChanged(LookCallback f) { onLookChanged = std::move(f); }
  void setOnFieldContrastChanged(ContrastCallback f) { onFieldContrastChanged = std::move(f); }
  void setXYLearnCallbacks(VoidCallback learnX, VoidCallback learnY, VoidCallback swapXY, VoidCallback clearXY,
                           XYInfoQuery info);
  /// The glyph of point 0 (kept when glyph is empty) and its font (always taken).
  void setTeleportIcon(std::string_view glyph, std::string_view font);
  void setLockIcons(std::string_view locked, std::string_view unlocked, std::string_view positionMark,
                    std::string_view soundMark, std::string_view font);
  void setEditIcon(yarvo::ui::GlyphText t) { editIcon = std::move(t); }
  void setLockIcon(yarvo::ui::GlyphText t) { lockIcon = std::move(t); }
  void setCopyIcon(yarvo::ui::GlyphText t) { copyIcon = std::move(t); }
  void setClipIcon(yarvo::ui::GlyphText t) { clipIcon = std::move(t); }
  void setMorphIcon(yarvo::ui::GlyphText t) { morphIcon = std::move(t); }
  void setSaveIcon(yarvo::ui::GlyphText t) { saveIcon = std::move(t); }
  void setFileIcon(yarvo::ui::GlyphText t) { fileIcon = std::move(t); }
  void setDotIcon(yarvo::ui::GlyphText t) { dotIcon = std::move(t); }
  void setContrastIcon(yarvo::ui::GlyphText t) { contrastIcon = std::move(t); }
  void setLinesIcon(yarvo::ui::GlyphText t) { linesIcon = std::move(t); }
  void setXYIcon(yarvo::ui::GlyphText t) { xyIcon = std::move(t); }
  void setNextIcon(yarvo::ui::GlyphText t) { nextIcon = std::move(t); }
  void setUndoIcon(yarvo::ui::GlyphText t) { undoIcon = std::move(t); }
  void setRedoIcon(yarvo::ui::GlyphText t) { redoIcon = std::move(t); }
  void setAreaIcon(yarvo::ui::GlyphText t) { areaIcon = std::move(t); }
  /// Element i (0 to 5) of arrangeIcons; other indices are ignored.
  void setArrangeIcon(int i, yarvo::ui::GlyphText t);
  /// Clamped to 0..1; no redraw.
  void setLineBrightness(float v);
  /// Clamped to the look's range (MorphViewPrefs: 0.02..0.5); no redraw.
  void setGridStep(float v);
  /// Clamped to 0..1, then a redraw.
  void setFieldContrast(float v);

  // ---- toolbar ----
  /// Runs an enabled toolbar action and flashes its button; a disabled action does nothing.
  void startFlashAnimation(int action);
  bool isActionEnabled(int action) const;
  /// Writes values into the points of mask, through onPointSound when it is set.
  void pasteIntoSelectedPoints(unsigned mask, const Values& values, PointSoundSource source);

  /// Starts the 900 ms pulse of pulseKind (the caller sets it first).
  void startPulseAnimation(int durationMs = kPulseMs);
  /// The plug-in's pulse when a control of a parameter the morph drives is clicked.
  void startPulse(int kind, int durationMs) override
  {
    pulseKind = kind;
    startPulseAnimation(durationMs);
  }

  // ---- what the pad shows (also read by tests) ----
  /// The selection as it will be once a waiting click takes effect.
  uint32_t displayedSelection() const;
  /// The status lines for the displayed selection.
  std::array<std::string, 2> statusLines() const;
  /// The selection header of the toolbar's first row.
  yarvo::ui::GlyphText selectionHeader() const;
  /// The learn area's rectangle and text; an empty rectangle when it is not shown.
  IRECT learnAreaRect(XYLearnInfo& info) const;
  XYLearnInfo learnInfo() const;
  const MorphPadGeometry& geometry() const { return mGeometry; }
  const MorphPadZones& zones() const { return mZones; }

  // ---- members ----
  MorphState* state;
  int32_t pressedPoint = -1;
  bool pressMoved = false;
  bool pressShift = false;
  float pressX = 0.f, pressY = 0.f;
  bool morphDragging = false;
  int32_t pendingSelect = -1;
  bool pendingShift = false;
  uint32_t clickedGroup = 0;
  float fieldContrast = 0.f;
  bool settingsPressed = false;
  bool contrastDragging = false;
  int32_t lookDragging = -1;
  bool settingsHover = false;
  float grabDX = 0.f, grabDY = 0.f;
  float lastDragX = 0.f;
  MaskCallback onSelectionChanged;
  PointSoundCallback onPointSound;
  PointCallback onCopyPointSound;
  GestureCallback onDragGesture;
  GestureCallback onEditGesture;
  bool editGestureOpen = false;
  VoidCallback onLearnX, onLearnY, onSwapXY, onClearXY;
  XYInfoQuery xyLearnInfo;
  VoidCallback onSaveBlendToFile;
  std::function<void(unsigned mask)> onBake;
  MaskCallback onLoadPointsFromFile;
  PointCallback onSavePointToFile;
  VoidCallback onCopyRigToClipboard, onPasteRigFromClipboard, onImportRig, onExportRig, onUndo, onRedo;
  BoolQuery canUndo, canRedo;
  LookCallback onLookChanged;
  ContrastCallback onFieldContrastChanged;
  IColor accentColor{255, 0, 0, 0}, frameColor{255, 0, 0, 0}, markerColor{255, 0, 0, 0};
  bool hasAccentColor = false, hasFrameColor = false, hasMarkerColor = false;
  std::string teleportGlyph = "\u25B3";
  std::string teleportGlyphFont;
  std::string lockedGlyph, unlockedGlyph, positionMark, soundMark;
  std::string lockGlyphFont;
  int32_t hoveredLock = -1;
  yarvo::ui::GlyphText editIcon, lockIcon, copyIcon, clipIcon, morphIcon, saveIcon, fileIcon, dotIcon, contrastIcon,
      linesIcon, xyIcon, nextIcon, undoIcon, redoIcon, areaIcon;
  std::array<yarvo::ui::GlyphText, 6> arrangeIcons;
  float iconGap = 0.f;
  BoolQuery canPasteRig;
  bool canPasteCache = false;
  int32_t canPasteCountdown = 0;
  IColor barColor{255, 0, 0, 0}, barFillColor{255, 0, 0, 0};
  bool hasBarColor = false, hasBarFillColor = false;
  Values soundClipboard{};
  bool hasSoundClipboard = false;
  int32_t hoveredButton = -1;
  float hoverX = 0.f, hoverY = 0.f;
  bool hoverValid = false;
  std::string tooltip;
  IRECT tooltipAnchor;
  int32_t flashAction = -1;
  float flashLevel = 0.f;
  int32_t pulseKind = 0;
  float pulseLevel = 0.f;
  MorphFieldRenderer renderer;
  yarvo::ui::FillBar barLook;

private:
  // ---- colours by role ----
  IColor backgroundColor() const;
  IColor frameRoleColor() const;
  IColor accentRoleColor() const;
  IColor markerRoleColor() const;
  IColor buttonColor() const;
  IColor hoverColor() const;
  IColor lineGrey() const;
  IColor ringGrey() const;

  // ---- drawing ----
  void drawLevelLabels(IGraphics& g, const IText& textStyle) const;
  void drawPoints(IGraphics& g, const IText& pointText) const;
  void drawMarker(IGraphics& g) const;
  void drawSettingsButton(IGraphics& g, const IText& textStyle) const;
  void drawLockButtons(IGraphics& g, const IText& textStyle) const;
  void drawLearnArea(IGraphics& g, const IText& textStyle) const;
  void drawStatusLines(IGraphics& g, const IText& textStyle) const;
  void drawWeightsPanel(IGraphics& g, const IText& textStyle) const;
  void drawSettingsBars(IGraphics& g, const IText& textStyle);
  void drawToolbar(IGraphics& g, const IText& textStyle);
  void glyphs(IGraphics& g, const yarvo::ui::GlyphText& t, const IRECT& r, const IText& style,
              const IBlend* blend = nullptr) const;
  yarvo::ui::GlyphText actionFace(int action) const;
  void runAction(int action);

  // ---- input ----
  bool bothLocksOn() const;
  void reportSelection(unsigned mask);
  void notifySelectionIfChanged(uint32_t oldSelection, int32_t oldEditPoint);
  void hoverBookkeeping(float x, float y);
  void stopPendingSelect();
  void armPendingSelect(int point, bool toggle);
  void beginMorphDrag(float x, float y);
  void dragMorph(float x, float y);
  void jumpMorphTo(float x, float y);
  void setMorphValues(float x, float y);
  void openEditGesture();
  void toggleActive(int i);
  void toggleLock(bool& lock);
  void updateTooltip(float x, float y);
  float sliderValueFromMouse(const IRECT& r, float current, float x, bool fine);
  void dragContrastSlider(float x, bool fine);
  void dragLookSlider(int i, float x, bool fine);
  void resetLookSlider(int i);
  void reportLook();
  /// Runs an animation that sets level to curve(progress) each frame and ends at progress 1.
  void startLevelAnimation(float MorphPadControl::*level, double (*curve)(double), int durationMs);

  MorphPadGeometry mGeometry;
  MorphPadZones mZones;
};

} // namespace yarvo::morph

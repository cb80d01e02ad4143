// The morph pad: the editor control on which the user sees the morph field, moves the morph
// position and edits the morph points. It owns no morph data: it reads the controller's MorphState
// and changes it only through the controller's pad operations (IMorphPadModel), moves the morph
// position only through its two values (parameters
// "morph x" and "morph y") and reports every other action through its Callbacks, which the
// editor installs in one call (makeMorphPad in MorphPadWiring.h wires them to the controller, the
// preset manager and the CC map). Its colours and glyphs come as one MorphPadStyle.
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
#include "morph/IMorphPadModel.h"
#include "morph/MorphRig.h"
#include "morph/XyLearn.h"
#include "ui/GlyphText.h"
#include "ui/ITooltipHost.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

namespace yarvo::morph
{

/// A level of the field as the pad labels it: "0", "1", else two significant digits without the
/// leading zero (0.25 gives ".25").
std::string formatLevel(float v);

/// The pad's colours by role and the glyphs of its points and buttons. A colour left unset is the
/// pad's IVStyle colour named beside it.
struct MorphPadStyle
{
  std::optional<IColor> accentColor; ///< active points, pressed buttons, flashes (else kX1; no flash)
  std::optional<IColor> frameColor; ///< the outline, and the floor of the rings' grey (else kFR)
  std::optional<IColor> markerColor; ///< the morph position's disc (else kX1)
  std::optional<IColor> barColor; ///< buttons and bars (else kBG)
  std::optional<IColor> barFillColor; ///< hovered buttons, bar fills and weights (else kHL)
  /// Space between the glyph runs of a button's face.
  float iconGap = 0.f;
  /// The mark of point 0 (not drawn when empty) and its font (the text's when empty).
  std::string teleportGlyph = "\u25B3";
  std::string teleportGlyphFont;
  /// The two lock buttons: the lock's two faces, the marks of the position and the sound locks
  /// and their font. Without a locked glyph the buttons are not drawn.
  std::string lockedGlyph, unlockedGlyph, positionMark, soundMark, lockGlyphFont;
  yarvo::ui::GlyphText editIcon = yarvo::ui::makeGlyphText("edit");
  yarvo::ui::GlyphText lockIcon = yarvo::ui::makeGlyphText("lock");
  yarvo::ui::GlyphText copyIcon = yarvo::ui::makeGlyphText("copy");
  yarvo::ui::GlyphText clipIcon = yarvo::ui::makeGlyphText("clip");
  yarvo::ui::GlyphText morphIcon = yarvo::ui::makeGlyphText("morph");
  yarvo::ui::GlyphText saveIcon = yarvo::ui::makeGlyphText("save");
  yarvo::ui::GlyphText fileIcon = yarvo::ui::makeGlyphText("file");
  yarvo::ui::GlyphText contrastIcon = yarvo::ui::makeGlyphText("contrast");
  yarvo::ui::GlyphText linesIcon = yarvo::ui::makeGlyphText("lines");
  yarvo::ui::GlyphText xyIcon = yarvo::ui::makeGlyphText("X/Y");
  yarvo::ui::GlyphText nextIcon = yarvo::ui::makeGlyphText(">");
  yarvo::ui::GlyphText undoIcon = yarvo::ui::makeGlyphText("undo");
  yarvo::ui::GlyphText redoIcon = yarvo::ui::makeGlyphText("redo");
};

class MorphPadControl : public IControl, public IVectorBase, public yarvo::ui::ITooltipHost, public IPadPulse
{
public:
  /// What the X/Y learn menu and the learn area show. learning: 0 none, 1 X, 2 Y; -1: no CC.
  struct XYLearnInfo
  {
    XyLearn learning = XyLearn::off;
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
  using XYInfoQuery = std::function<XYLearnInfo()>;

  /// What the pad reports and asks outside itself. Each may be left empty: the selection and the
  /// point sounds are then written through the model alone, the bake pastes the plain blend at the
  /// marker, and the file, rig-clipboard and undo actions are off (the X/Y learn menu needs
  /// onLearnX).
  struct Callbacks
  {
    MaskCallback onSelectionChanged; ///< the selection the user made
    PointSoundCallback onPointSound; ///< values to write into the points of the mask
    PointCallback onCopyPointSound; ///< the point whose sound the clipboard took
    GestureCallback onDragGesture; ///< true at the start of a morph-position move, false at its end
    GestureCallback onEditGesture; ///< the same around an edit of the rig or of the morph position
    MaskCallback onBake; ///< the bake button with the selection
    VoidCallback onSaveBlendToFile;
    MaskCallback onLoadPointsFromFile;
    PointCallback onSavePointToFile;
    VoidCallback onCopyRigToClipboard, onPasteRigFromClipboard, onImportRig, onExportRig, onUndo, onRedo;
    BoolQuery canUndo, canRedo, canPasteRig;
    LookCallback onLookChanged; ///< line brightness, iso levels, grid step after a look slider moved
    VoidCallback onLearnX, onLearnY, onSwapXY, onClearXY; ///< the X/Y learn menu
    XYInfoQuery xyLearnInfo;
  };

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

  /// params: the morph x and y parameters; model: the controller, which outlives the pad.
  MorphPadControl(const IRECT& bounds, std::initializer_list<int> params, IMorphPadModel& model, const IVStyle& style);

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
  const char* tooltipText() override { return mTooltip.c_str(); }
  IRECT tooltipRect() override { return mTooltipAnchor; }

  // ---- set up (the editor, before attaching) ----
  void setCallbacks(Callbacks callbacks) { mCallbacks = std::move(callbacks); }
  const Callbacks& callbacks() const { return mCallbacks; }
  void setStyle(MorphPadStyle style) { mStyle = std::move(style); }
  /// The field's look (the controller's, also set by the look sliders); no redraw. Each is clamped:
  /// the brightness to 0..1, the others to the look's ranges (MorphViewPrefs).
  void setLineBrightness(float v);
  void setIsoLevels(int levels);
  void setGridStep(float v);

  // ---- toolbar ----
  /// Runs an enabled toolbar action and flashes its button; a disabled action does nothing.
  void startFlashAnimation(int action);
  bool isActionEnabled(int action) const;

  /// The plug-in's pulse when a control of a parameter the morph drives is clicked.
  void startPulse(int kind, int durationMs) override
  {
    mPulseKind = kind;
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
  const MorphFieldRenderer& renderer() const { return mRenderer; }
  const MorphState* morphState() const { return mState; }
  /// The pulse shown (0 none) and its level; the toolbar action flashing (-1 none).
  int32_t pulseKind() const { return mPulseKind; }
  float pulseLevel() const { return mPulseLevel; }
  int32_t flashAction() const { return mFlashAction; }
  /// The toolbar button under the mouse, -1 for none.
  int32_t hoveredButton() const { return mHoveredButton; }
  bool isDraggingMorph() const { return mMorphDragging; }
  bool hasSoundClipboard() const { return mHasSoundClipboard; }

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

  // ---- toolbar ----
  /// Writes values into the points of mask, through onPointSound when it is set.
  void pasteIntoSelectedPoints(unsigned mask, const Values& values, PointSoundSource source);
  /// Starts the pulse of mPulseKind (the caller sets it first).
  void startPulseAnimation(int durationMs = kPulseMs);

  // ---- input ----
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
  /// Flips one lock (setLockPosition or setLockSound) as the user's click.
  void toggleLock(void (IMorphPadModel::*set)(bool), bool wasOn);
  void updateTooltip(float x, float y);
  float sliderValueFromMouse(const IRECT& r, float current, float x, bool fine);
  void dragContrastSlider(float x, bool fine);
  void dragLookSlider(int i, float x, bool fine);
  void resetLookSlider(int i);
  void reportLook();
  /// Runs an animation that sets level to curve(progress) each frame and ends at progress 1.
  void startLevelAnimation(float MorphPadControl::*level, double (*curve)(double), int durationMs);

  IMorphPadModel* mModel;
  const MorphState* mState; ///< the model's record, read-only
  Callbacks mCallbacks;
  MorphPadStyle mStyle;
  MorphFieldRenderer mRenderer;
  MorphPadGeometry mGeometry;
  MorphPadZones mZones;

  // The press, the drags and the click that waits out the double-click window.
  int32_t mPressedPoint = -1;
  bool mPressMoved = false;
  bool mPressShift = false;
  float mPressX = 0.f, mPressY = 0.f;
  bool mMorphDragging = false;
  int32_t mPendingSelect = -1;
  bool mPendingShift = false;
  uint32_t mClickedGroup = 0;
  bool mSettingsPressed = false;
  bool mContrastDragging = false;
  int32_t mLookDragging = -1;
  float mGrabDX = 0.f, mGrabDY = 0.f;
  float mLastDragX = 0.f;
  bool mEditGestureOpen = false;

  // Hover and hover help.
  bool mSettingsHover = false;
  int32_t mHoveredLock = -1;
  int32_t mHoveredButton = -1;
  float mHoverX = 0.f, mHoverY = 0.f;
  bool mHoverValid = false;
  std::string mTooltip;
  IRECT mTooltipAnchor;

  // The toolbar: the sound clipboard, the paste button's cached answer, the flash and the pulse.
  Values mSoundClipboard{};
  bool mHasSoundClipboard = false;
  bool mCanPasteCache = false;
  int32_t mCanPasteCountdown = 0;
  int32_t mFlashAction = -1;
  float mFlashLevel = 0.f;
  int32_t mPulseKind = 0;
  float mPulseLevel = 0.f;
};

} // namespace yarvo::morph

// The editor's controller, which Korvel owns: it builds the editor (layout, strip row, pages, user
// tab, morph pad) and answers its callbacks (tab switch, user tab, strip collapse, CC file buttons),
// brings the controls in line with the plug-in at the idle tick (sync passes, readouts, host
// information, enabled states, hover help) and saves the editor's preferences. UI thread only; what
// the audio thread publishes for it (host information, tracked frequencies, CC amounts) it reads from
// atomics. It keeps the editor's state record (core/editor/EditorState.h: scale, tab, user tab,
// strip) and reaches the plug-in only through IEditorHost (core/editor/IEditorHost.h), which names
// everything of it the editor shows and edits (parameters, note trackers, CC mediator and CC files,
// morph, presets, random patches).
#pragma once

#include "core/HostInfo.h"
#include "core/editor/EditorState.h"
#include "core/editor/IEditorHost.h"
#include "morph/MorphShapes.h"
#include "ui/EditorLook.h"
#include "ui/ParamTooltips.h"
#include "ui/PresetStripControl.h"
#include "vocab/UserTabModel.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class IControl;
class IGraphics;
struct IVStyle;

namespace yarvo::ui
{
class ControlRegistry;
struct EditorGeometry;
} // namespace yarvo::ui

namespace yarvo::editor
{

class EditorController
{
public:
  /// The user tab starts with the columns of the default layout file.
  explicit EditorController(IEditorHost& host);

  /// The editor's state record (the state's extras piece reads it too).
  const EditorState& state() const { return mState; }
  /// A restored state's view and user-tab columns (EditorState.h).
  void restoreView(const StoredView& view) { editor::restoreView(mState, view); }
  void restoreUserTabColumns(std::optional<std::vector<ui::UserTabSlot>> columns, bool editorOpen)
  {
    editor::restoreUserTabColumns(mState, std::move(columns), editorOpen);
  }

  // ---- layout and its callbacks (EditorControllerLayout.cpp) ----
  /// Installs the layout function: every run removes all controls and builds the editor again.
  void initializeLayout();
  void buildEditor(IGraphics* graphics);
  /// The tab switch's action: leaves the user tab's edit mode, then shows the chosen page.
  void switchTab(IControl* tabSwitch);
  /// The user tab panel's change handler: keeps its columns; entering edit mode collapses the
  /// strip, leaving it restores the strip and writes the default layout file.
  void userTabChanged(const std::vector<yarvo::ui::UserTabSlot>& slots, bool editing);
  /// The strip cannot be expanded while the user tab is being edited.
  void updateStripCollapsible();
  /// The strip was collapsed or expanded by the user: its buttons follow.
  void stripCollapseChanged(bool collapsed);
  /// While the morph is on the strip names the sound of the edited or dominating point.
  std::optional<yarvo::ui::PresetStripControl::NameOverride> stripNameOverride() const;
  /// Shows text as the open editor's strip notice (nothing for an empty text, without an open
  /// editor or without a strip).
  void showStripNotice(const std::string& text) const;
  /// The strip names a CC learn armed on param from the editor for as long as it stays armed;
  /// -1 ends that (a learn cancelled from the editor).
  void showLearnNotice(int param);
  /// The idle tick, after the CC mediator's (mapChanged: it merged a change): once the learn
  /// leaves its armed state, a controller it bound is named in the strip.
  void followLearnNotice(bool mapChanged);
  /// The armed learn in words, line by line, while it is armed; else empty.
  std::string learnNotice() const;
  /// What unlocks the controls the morph keeps from editing the sound, empty while none is locked.
  std::string morphLockedHint() const;
  /// The clear-CC button: every binding gone as one undo step, learns ended, editor refreshed.
  void clearCcMapPressed(IControl* button);
  /// The CC map's save and load buttons: a file prompt, then the CC file object.
  void promptCcMapFile(IGraphics* graphics, bool save);
  /// A loaded file's user-tab columns (kept by the state reader while the editor is open) become
  /// the user tab's layout, through the panel so that it rebuilds and the change can be undone.
  void applyStateUserLayout();

  /// Faces of the CC map's save and load buttons; an empty one makes a text button.
  struct CcFileGlyphs
  {
    yarvo::ui::GlyphText save, load;
  };
  /// The faces the next layout gives the CC map's file buttons.
  void setCcFileGlyphs(CcFileGlyphs glyphs) { mCcFileGlyphs = std::move(glyphs); }

  // ---- size and the idle tick's sync (EditorControllerWindow.cpp, EditorControllerIdleSync.cpp) ----
  /// The framework's graphics factory at each opening: a scale restored from a state serves one
  /// opening, later ones read the preference again; the height is the morph's state's.
  IGraphics* makeGraphics(IEditorDelegate& delegate, bool morphOn);
  /// The editor was opened: every value to its controls, its size for the morph's state, and a
  /// full editor sync at the next idle tick.
  void onUIOpen();
  /// An open editor takes the size of the morph's state (taller while the morph is on); when its
  /// size or its layout's morph state differs, the controls are built again and sent every value.
  void updateEditorSize();
  /// The idle routine's editor sync: bakes the morph when the editor switched it off, sizes the
  /// editor for the morph's state and shows the host information.
  void syncMorphToHost();
  /// For each tracker whose note mode is on and that has a readout, the cutoff parameter takes the
  /// tracked frequency (atomically, without the host or OnParamChange) and the editor's controls of
  /// that parameter show it. DspSettings keeps the last parameter change.
  void syncNoteTrackerReadouts();
  /// The idle routine's sync passes over the editor's controls (CC state, morph, tracked cutoffs,
  /// readouts, enabled states); the idle routine runs them when editorSyncFingerprint changed.
  void syncEditorToState();
  /// A fingerprint of everything those passes read: the editor and its control list, the page,
  /// the parameter values and the CC modes and modulation rows (by their generations), the CC
  /// bindings, the note trackers' readouts and the morph's rig and flags (UI thread).
  uint64_t editorSyncFingerprint() const;
  /// The idle tick's sync: syncEditorToState when editorSyncFingerprint differs from the one the
  /// passes last ran for. The fingerprint is taken before them: what they change themselves (a
  /// tracked cutoff) makes one more run. True when they ran.
  bool syncEditorIfStateChanged();
  /// The idle tick's answer to a sync request (EditorState::syncRequest): syncMorphToHost, once
  /// per request. True when there was one.
  bool syncMorphIfRequested();
  /// Asks the idle tick for a full editor sync (the morph's size, the host information); any thread.
  void requestSync() { mState.syncRequest.store(true); }
  /// The morph view's look changed: it is saved as a preference once the editor has settled.
  void requestMorphLookSave() { mMorphLookSavePending = true; }

  // ---- the editor following the plug-in (EditorControllerIdleSync.cpp) ----
  /// The host-information texts take what changed since the last call. False without an editor
  /// (the changes then wait for it).
  bool updateHostInfo();
  /// Randomize and mutate, and the section labels, show whether the morph drives the sound.
  void syncMorphDrivenControls();
  /// The hover-help switch shows the process-wide flag; the bubble explains the control under the
  /// mouse (unchanged during a drag, hidden with hover help off or over nothing to explain).
  void updateTooltip();
  /// Saves the editor scale and the morph view's look once the editor has settled on them; a
  /// changed scale marks the host's state once the user has let go of the corner.
  void saveEditorPreferences();
  /// A save waits for the editor to settle (UI thread).
  bool preferencesPending() const { return mUiScaleSavePending || mUiScaleMarkPending || mMorphLookSavePending; }
  /// The editor's scale after a user resize; a new scale is saved as a preference, and the host's
  /// state marked, at idle once the drag has ended.
  void editorScaleChanged(float scale);
  /// The hover-help switch: the flag of every instance, written to the preferences at once.
  void setHoverHelp(bool enabled);

  /// A changed editor scale waits to be saved as a preference.
  bool scaleSavePending() const { return mUiScaleSavePending; }

  // ---- hover help (EditorControllerTooltips.cpp) ----
  /// Fills the parameters' hover help and sets the tooltips of the CC map buttons; run by every
  /// layout.
  void initializeTooltips(IGraphics* graphics);
  /// The hover help of a parameter, for controls without a tooltip of their own.
  const std::string& paramTooltip(int param) const { return mParamTooltips.at(param); }

  // ---- readouts and pass-type snapping (EditorControllerReadouts.cpp) ----
  /// A main filter shape: five stage weights, feedback, user-blend flag, pass type, depth, tilt.
  using MainShapeInfo = yarvo::morph::MainFilterShape;
  /// Each pass type's share of the current shape with its depth and tilt; present when weight > 0.
  using PassTypeMix = yarvo::morph::MainClassMix;
  /// A pre-filter shape with the weight of each of its five pass types in the current mix.
  struct PreShapeInfo
  {
    yarvo::morph::PreFilterParamShape shape;
    std::array<double, yarvo::morph::kNumPrePassTypes> passTypeWeights{};
  };

  /// The main filter's shape as it sounds (morph::soundingMainShape).
  MainShapeInfo blendedMainStageCoeffs(PassTypeMix& entries) const;
  /// The same for the pre-filter whose pass type is passTypeParam (par_preFlt_A_pt or par_preFlt_B_pt).
  PreShapeInfo blendedPreFilterShape(int passTypeParam) const;
  /// The main readouts take the shape's five weights; on every tab pt depth and tilt are enabled
  /// only where they change the sound and the pass-type selectors show no selection during a user
  /// blend; on the first tab the user-blend readout shows exactly while the shape is one.
  void syncMainStageReadouts();
  /// The pre-filter readouts take their shapes; their selectors and user-blend readouts as above.
  void syncPreFilterReadouts();
  /// The cutoff knobs: the note-tracking mark, and a note name while a tracked note sounds or the
  /// morph's blend anchors the cutoff to a note; the blend's plain value while it does not.
  void syncFrequencyReadouts();
  /// The modulation-depth readouts show their parameter's CC depth while a modulating CC is bound.
  /// (The learnable controls get their CC state from the CC mediator's idle push.)
  void syncFreqModDepthReadouts();
  /// Click actions of the user-blend readouts: the pass type (par_preFlt_A_pt or par_preFlt_B_pt
  /// for the pre-filters) whose response is closest to the user blend replaces it; while the morph
  /// drives the sound the pad pulses instead.
  void snapMainPassType();
  void snapPreFilterPassType(int passTypeParam);
  /// While the morph drives the sound, a morphed parameter's click pulses the morph pad.
  void pulseMorphPadForParam(int param);
  /// An editor edit of param to a plain value (constrained), shown on the parameter's controls.
  void sendParamValueFromUI(int param, int plainValue);
  /// The morph is on with a point to play, and either the sounds are locked outside the settings
  /// row or no point is selected.
  bool morphDrivesSound() const;

private:
  /// Room kept empty between the strip row's right-hand buttons and the row's right edge.
  static constexpr float kStripRightMargin = 34.f;

  /// The strip's state before the user tab's edit mode collapsed it.
  bool mStripCollapsedBeforeEdit = false;
  CcFileGlyphs mCcFileGlyphs{korvel::ui::kSaveGlyph, korvel::ui::kLoadGlyph};
  /// The morph's state for which the editor's controls were last built.
  bool mLayoutMorphActive = false;
  yarvo::HostInfoLines mHostInfoLines;
  /// Requests to save the editor scale and the morph view's look (set by the editor's controls).
  bool mUiScaleSavePending = false;
  bool mUiScaleMarkPending = false; ///< the state keeps the scale: a changed one marks it, once
  bool mMorphLookSavePending = false;
  /// The hover help of each parameter by index.
  yarvo::ui::ParamTooltips mParamTooltips;
  /// The fingerprint the sync passes last ran for; empty until they first ran.
  std::optional<uint64_t> mSyncedFingerprint;
  /// The parameter whose learn the strip follows (-1 none); waited: the learn was found no longer
  /// armed once before its controller reached the map.
  int mLearnNoticeParam = -1;
  bool mLearnNoticeWaited = false;

  void setUpGraphics(IGraphics& g);
  void attachLogoAndTabColumn(IGraphics& g, const yarvo::ui::EditorGeometry& geo);
  /// Edit mode lives on the user tab and collapses the strip for the "+" row; a restored state can
  /// hold it without either (a hand-made or older state), so the build starts from what entering
  /// and leaving edit mode would have left.
  void startFromConsistentEditMode();
  void attachPages(IGraphics& g, const yarvo::ui::EditorGeometry& geo, const IVStyle& baseStyle,
                   const IVStyle& framelessStyle);
  void attachHelpAndAbout(IGraphics& g, const yarvo::ui::EditorGeometry& geo, const IVStyle& framelessStyle);
  void attachPresetBrowser(IGraphics& g, const IVStyle& baseStyle);
  void syncFreshEditor(IGraphics& g);
  void attachStripRow(IGraphics& g, const yarvo::ui::EditorGeometry& geo, const IVStyle& framelessStyle);
  void wrapStageReadouts(yarvo::ui::ControlRegistry& registry);
  void attachAllPage(IGraphics& g, const yarvo::ui::EditorGeometry& geo, const yarvo::ui::ControlRegistry& registry);
  void attachUserTab(IGraphics& g, const yarvo::ui::EditorGeometry& geo, const yarvo::ui::ControlRegistry& registry,
                     const IVStyle& framelessStyle);
  void attachMorphPad(IGraphics& g, const yarvo::ui::EditorGeometry& geo);

  IEditorHost& mHost;
  EditorState mState;
};

} // namespace yarvo::editor

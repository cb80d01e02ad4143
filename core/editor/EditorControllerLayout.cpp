// The editor controller's layout: every run removes all controls and builds the whole editor again
// from what the plug-in keeps (tab, user-tab columns and edit mode, strip collapse, CC map, morph),
// then the tab switch, the user tab's change handler and the strip's collapse keep the pages in
// step. UI thread only.
#include "core/HoverHelp.h"
#include "core/editor/EditorController.h"
#include "core/editor/KorvelLogo.h"
#include "vocab/Params.h"
#include "files/ControlKeys.h"
#include "files/DefaultLayoutFile.h"
#include "files/Preferences.h"
#include "files/UserTabSlots.h"
#include "framework/graphics/IAboutBoxControl.h"
#include "framework/graphics/EditorGraphics.h"
#include "framework/graphics/IPanelControl.h"
#include "framework/graphics/IVButtonControls.h"
#include "midi_cc/CCFileOrchestrator.h"
#include "midi_cc/CCMap.h"
#include "midi_cc/ControlDecorator.h"
#include "morph/MorphController.h"
#include "morph/pad/MorphPadControl.h"
#include "morph/pad/MorphPadWiring.h"
#include "presets/PresetManager.h"
#include "ui/AboutBox.h"
#include "ui/ControlCatalogue.h"
#include "vocab/EAltControls.h"
#include "ui/ControlRegistry.h"
#include "ui/EditorLayout.h"
#include "ui/EditorLook.h"
#include "ui/GlyphControls.h"
#include "ui/KnobControls.h"
#include "ui/PresetBrowserControl.h"
#include "ui/PresetStripControl.h"
#include "ui/Readouts.h"
#include "ui/TooltipBubbleControl.h"
#include "ui/TooltipTabSwitchControl.h"
#include "ui/UIResizeNotifier.h"
#include "ui/UserTabPanel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

using yarvo::editor::EditorController;

using namespace korvel::ui;

namespace
{
// Builds the whole editor and keeps it in step with the controller's state. initializeLayout gives
// buildEditor to the host as its layout function. Each build clears every control, then attaches
// the parts in a fixed order: graphics set-up, logo and tab column, strip row, pages, help and
// about, visibility, the morph region when active, and finally the preset browser, which looks the
// strip up by tag. Later, switchTab, userTabChanged and stripCollapseChanged write mState, call
// markStateChanged only on real changes, and patch visibility in the open editor without a
// rebuild.
constexpr float kStripCollapsedWidth = 55.f;

// Gives the graphics only when the host's view has one and it is open, and null otherwise; callers
// outside a build use this to skip UI work while the editor is closed.
IGraphics* openEditor(const yarvo::editor::IEditorHost& host)
{
  auto* g = editorGraphics(host.editorView());
  return g && g->IsOpen() ? g : nullptr;
}

void markAllDirty(IGraphics* g)
{
  // SetDirty(false) asks for a redraw without running the control's action function, so every
  // control repaints after visibility changes without sending values; a null g does nothing.
  if (g)
    g->ForAllControls([](IControl& c) { c.SetDirty(false); });
}

/// Hides the controls of the strip row's buttons that exist (or shows them).
void hidePresetButtons(IGraphics& g, bool hide)
{
  // A tag with no attached control is skipped, because GetControlWithTag returns null for it.
  for (int tag : kPresetButtonTags)
    if (IControl* c = g.GetControlWithTag(tag))
      c->Hide(hide);
}

/// Shows the page of tab and hides the others; randomize and mutate live on "ALL " and "USER ".
void showTabGroups(IGraphics& g, int tab, bool stripCollapsed)
{
  // Each group is hidden unless its index is tab; the flag is computed once per group and captured
  // by the lambda.
  for (int i = 0; i < kNumTabs; ++i)
    g.ForControlInGroup(kTabGroups[i], [hide = i != tab](IControl* c) { c->Hide(hide); });
  // Tab 0 is the ALL page, so randomize and mutate show only there and on the user tab.
  const bool randMut = tab == 0 || tab == kUserTab;
  g.ForControlInGroup(kRandMutGroup, [randMut](IControl* c) { c->Hide(!randMut); });
  // The whole preset group is shown first, which unhides the strip's buttons too; the collapse is
  // applied again after it, so a collapsed strip keeps its buttons hidden.
  g.ForControlInGroup(kPresetGroup, [](IControl* c) { c->Hide(false); });
  if (stripCollapsed)
    hidePresetButtons(g, true);
}

/// A stored tab comes from states and preset files: only the three tabs are taken.
int validTab(int tab) { return tab >= 0 && tab < kNumTabs ? tab : kUserTab; }

/// A wrap knob in a user-tab cell: its labels sit close round it, inside the cell it was made for.
void makeCompact(yarvo::ui::WrapKnobControl& knob, const IRECT& r)
{
  // The longest position label, in characters, sets how much room the labels take on each side.
  size_t longest = 0;
  for (const std::string& label : knob.positionLabels)
    longest = std::max(longest, label.size());
  const float s = knob.GetStyle().labelText.mSize;
  const float n = static_cast<float>(longest);
  knob.compact = true;
  // Each side keeps about 0.62 of the text size per character plus 0.8 of it as a margin. With s =
  // 10 and a 5-character label that is 31 + 8 = 39 per side: a 120-wide cell leaves a 42-wide
  // knob, and an 80-wide cell gives 2, which is raised to the 4 minimum.
  knob.knobWidth = std::max(4.f, r.W() - 2.f * (0.62f * s * n + 0.8f * s));
  // Height keeps 1.8 text sizes above and below, so with s = 10 a 60-high cell leaves a 24-high
  // knob, and the minimum is again 4.
  knob.knobHeight = std::max(4.f, r.H() - 2.f * (0.8f * s + s));
  // The rectangles are set only after compact and the knob sizes, and they use the whole cell r.
  knob.SetTargetAndDrawRECTs(r);
}

} // namespace

EditorController::EditorController(IEditorHost& host)
  : mHost(host)
{
  // The saved default layout is loaded before any build, so the first build already has user-tab
  // columns.
  mState.userTabSlots = yarvo::loadDefaultLayout();
}

void EditorController::initializeLayout()
{
  // The lambda holds this, so the controller has to stay alive for as long as the host can call
  // the layout function.
  mHost.setLayoutFunction([this](IGraphics* g) { buildEditor(g); });
}

void EditorController::buildEditor(IGraphics* gp)
{
  // gp is dereferenced without a check, so the host must pass a valid graphics object.
  IGraphics& g = *gp;
  const EditorGeometry geo{static_cast<float>(g.Width()), static_cast<float>(g.Height())};
  // The tab is checked before anything reads it; an out-of-range stored value such as 7 becomes
  // the user tab.
  mState.currentTab = validTab(mState.currentTab);

  // Set-up runs first because it removes all controls. Edit mode is settled before the strip and
  // the user tab are made, since both read userTabEditing and stripCollapsed.
  setUpGraphics(g);
  const IVStyle baseStyle = makeBaseStyle();
  const IVStyle framelessStyle = makeFramelessStyle();
  attachLogoAndTabColumn(g, geo);
  startFromConsistentEditMode();
  attachStripRow(g, geo, framelessStyle);
  attachPages(g, geo, baseStyle, framelessStyle);
  attachHelpAndAbout(g, geo, framelessStyle);

  // Visibility, then the state every build starts from.
  showTabGroups(g, mState.currentTab, mState.stripCollapsed);
  // During a build where the graphics is not yet open this does nothing; attachStripRow has
  // already set collapsible from the same rule.
  updateStripCollapsible();
  markAllDirty(&g);

  // The morph panel and pad are made only when a morph exists, is active and the geometry has room
  // for it; the panel is attached first, so it draws behind the pad.
  if (mHost.morph() && mHost.morph()->isActive() && geo.hasMorphRegion())
  {
    g.AttachControl(new IPanelControl(geo.morphRegion()), kNoTag, kMorphGroup);
    attachMorphPad(g, geo);
  }
  // Records the host's morph state as it was when this layout was built.
  mLayoutMorphActive = mHost.morphIsActive();

  // The browser comes after the strip row because it finds the strip by tag to anchor itself.
  attachPresetBrowser(g, baseStyle);
  syncFreshEditor(g);
}

/// The graphics object's own set-up: fonts, hover bubble, CC colours, resizer, background and resize
/// notifier.
void EditorController::setUpGraphics(IGraphics& g)
{
  // Every build starts from an empty graphics, so tags can be used again without clashes.
  g.RemoveAllControls();
  loadEditorFonts(g);
  g.AttachBubbleControl(makeTooltipBubble());
  // The CC colours are set here, before later steps create learnable controls through the same
  // mediator.
  mHost.ccMediator().accentColour = kAccentColor;
  mHost.ccMediator().modulationColour = kAccentLightColor;
  g.AttachCornerResizer(30.f, EUIResizerMode::Scale, false);
  g.AttachPanelBackground(kPanelColor);
  g.EnableMouseOver(true);
  g.EnableTooltips(false);
  // Only the user's own drag chooses the scale: a fit to the host's window or to the screen leaves it.
  g.AttachControl(new yarvo::ui::UIResizeNotifier([this](int, int, float scale, bool userResizing) {
    if (userResizing)
      editorScaleChanged(scale);
  }));
  // Strict drawing is switched on only once the set-up controls are attached.
  g.SetStrictDrawing(true);
}

/// The logo and the column left of the pages: tabs, morph switch, oversampling, randomize and mutate.
void EditorController::attachLogoAndTabColumn(IGraphics& g, const EditorGeometry& geo)
{
  const IVStyle centredStyle = makeCentredStyle();
  // Logo.
  const ISVG logo = g.LoadSVGFromData(kKorvelLogoSvg.data(), kKorvelLogoSvg.size());
  // When the SVG data does not parse, no logo control is attached.
  if (logo.IsValid())
  {
    auto* logoControl = new ISVGControl(geo.logo(), logo);
    logoControl->SetTooltip("Korvel: resonant filter and distortion");
    g.AttachControl(logoControl);
  }

  // The tab column.
  auto* tabs = makeEditorTabSwitch(geo.tabSwitch(), [this](IControl* c) { switchTab(c); });
  g.AttachControl(tabs);
  // Tab 0 is the switch's starting value, so only other tabs need setting. With three tabs, tab 1
  // is 0.5 and tab 2 is 1.0.
  if (mState.currentTab != 0)
  {
    tabs->SetValue(static_cast<double>(mState.currentTab) / (kNumTabs - 1));
    // SetDirty(false) redraws the switch without calling switchTab, so the build does not report a
    // tab change.
    tabs->SetDirty(false);
  }
  g.AttachControl(new IVToggleControl(geo.morphSwitch(), yarvo::par_morph_active, "", centredStyle, "MORPH", "MORPH"));
  // Only the oversampling switch is made through the CC mediator, so only it can be MIDI-learnt
  // here.
  g.AttachControl(mHost.ccMediator().createLearnable<IVSwitchControl>(geo.oversampling(), yarvo::par_oversampling, "",
                                                                      centredStyle));
  const IVStyle iconStyle = makeIconLabelStyle();
  auto* randomizeButton = new IVButtonControl(
      geo.randomize(), [this](IControl*) { mHost.randomizeSound(); }, "\U000F01CE", iconStyle, true);
  randomizeButton->SetTooltip("randomize all\n\nNB: different patches can have vastly different perceived volume");
  // The tag and kRandMutGroup let showTabGroups hide the button on the FREQS page.
  g.AttachControl(randomizeButton, kTagRandomize, kRandMutGroup);
  auto* mutateButton = new IVButtonControl(
      geo.mutate(), [this](IControl*) { mHost.mutateSound(); }, "\U000F0684", iconStyle, true);
  mutateButton->SetTooltip(
      "mutate\n\nvaries a few parameters of the current patch;\nrepeated presses explore one baseline");
  g.AttachControl(mutateButton, kTagMutate, kRandMutGroup);
}

void EditorController::startFromConsistentEditMode()
{
  // Edit mode only has meaning on the user tab, so a state that stored editing on another tab
  // drops it.
  if (mState.userTabEditing && mState.currentTab != kUserTab)
    mState.userTabEditing = false;
  // Editing needs the strip collapsed. The strip's own earlier choice is not known here, so the
  // remembered value is set to expanded, and leaving edit mode later opens the strip.
  if (mState.userTabEditing && !mState.stripCollapsed)
  {
    mStripCollapsedBeforeEdit = false;
    mState.stripCollapsed = true;
  }
}

/// The three tab pages, made from the control registry.
void EditorController::attachPages(IGraphics& g, const EditorGeometry& geo, const IVStyle& baseStyle,
                                   const IVStyle& framelessStyle)
{
  const IVStyle noLabelStyle = makeNoLabelStyle();
  const IVStyle centredStyle = makeCentredStyle();
  // A fresh registry is made on each build from the current mediator and styles.
  yarvo::ui::ControlRegistry registry =
      buildControlRegistry(mHost.ccMediator(), baseStyle, noLabelStyle, centredStyle, kAccentLightColor,
                           kPlateTextColor, IColor{0, 0, 0, 0}, kMidGreyColor, kAccentColor);
  // The readout factories are wrapped before any page creates controls, so every readout made from
  // the registry gets its click action.
  wrapStageReadouts(registry);
  attachAllPage(g, geo, registry);
  // The FREQS page goes into tab group 1; ids the registry cannot create are skipped.
  for (const PlacedControl& placed : geo.freqsPage())
    if (IControl* c = registry.create(placed.id, placed.rect))
      g.AttachControl(c, kNoTag, kTabGroups[1]);
  // The user tab gets the wrapped registry, so readouts placed there can be clicked too.
  attachUserTab(g, geo, registry, framelessStyle);
}

/// The about button, the hover-help toggle and the about box (hidden).
void EditorController::attachHelpAndAbout(IGraphics& g, const EditorGeometry& geo, const IVStyle& framelessStyle)
{
  auto* aboutButton = new IVButtonControl(
      geo.aboutButton(),
      [](IControl* c) {
        // The about box is found by tag at click time rather than held, so the button keeps
        // working after a rebuild; without a box the click does nothing.
        if (IGraphics* ui = c->GetUI())
          if (auto* box = dynamic_cast<IAboutBoxControl*>(ui->GetControlWithTag(kTagAboutBox)))
            box->Show(true);
      },
      "i", framelessStyle, true);
  g.AttachControl(aboutButton);
  auto* help = new IVToggleControl(
      geo.hoverHelpToggle(), [this](IControl* c) { setHoverHelp(c->GetValue() > 0.5); }, "", framelessStyle, "?", "?");
  // The toggle starts from the global hover-help flag, which setHoverHelp changes when it is
  // clicked.
  help->SetValue(yarvo::hoverHelpEnabled ? 1.0 : 0.0);
  help->SetTooltip("hover help\n\nwhen on, hovering a control shows its description");
  g.AttachControl(help, kTagHoverHelp);
  IAboutBoxControl* about = makeAboutBox(geo.top(), "CLAP");
  g.AttachControl(about, kTagAboutBox);
  // The box is attached hidden and shown only by the about button.
  about->Hide(true);
}

/// The preset browser (hidden), which opens from the strip's name, below it.
void EditorController::attachPresetBrowser(IGraphics& g, const IVStyle& baseStyle)
{
  auto* browser = new yarvo::ui::PresetBrowserControl(mHost.presets(), baseStyle);
  browser->backgroundColor = IColor{255, 45, 45, 45};
  browser->borderColor = kMidGreyColor;
  browser->folderRowColor = IColor{255, 58, 58, 58};
  browser->hoverColor = kMidGreyColor;
  browser->currentRowColor = kAccentColor;
  browser->currentTextColor = COLOR_WHITE;
  browser->trackColor = IColor{255, 40, 40, 40};
  browser->thumbColor = kMidGreyColor;
  IText rowText = kLightText16;
  rowText.mAlign = EAlign::Near;
  rowText.mVAlign = EVAlign::Middle;
  browser->folderText = rowText;
  browser->presetText = rowText;
  browser->openFolderGlyph = iconGlyph("\U000F035D");
  browser->closedFolderGlyph = iconGlyph("\U000F035F");
  browser->currentMarkerGlyph = iconGlyph("\U000F09DF");
  browser->showNumbers = true;
  browser->numberSeparator = " : ";
  // Without a strip the browser has no anchor and nothing opens it.
  if (auto* strip = dynamic_cast<yarvo::ui::PresetStripControl*>(g.GetControlWithTag(kTagPresetStrip)))
  {
    browser->anchor = strip->nameRect();
    // The anchor is read again on each call, so later changes to the strip's name rectangle are
    // followed.
    browser->anchorSource = [strip] { return strip->nameRect(); };
    strip->setNameClickHandler([browser] { browser->refresh(); });
  }
  g.AttachControl(browser, kTagPresetBrowser);
  // It stays hidden until the strip's name is clicked.
  browser->Hide(true);
}

/// What a freshly built editor shows from its first frame: tooltips, CC badges, tracker records,
/// readouts and the morph's enabled states and values.
void EditorController::syncFreshEditor(IGraphics& g)
{
  // Disabled controls still get mouse-over, so their tooltips and hover help still show.
  g.ForAllControls([](IControl& c) { c.SetMouseOverWhenDisabled(true); });
  initializeTooltips(&g);
  mHost.refreshCcDisplays();
  mHost.refreshTrackerCcRecords();
  syncMainStageReadouts();
  syncPreFilterReadouts();
  if (mHost.morph())
    mHost.morph()->syncUI(); // enabled states and shown values from the first frame on
}

void EditorController::attachStripRow(IGraphics& g, const EditorGeometry& geo, const IVStyle& framelessStyle)
{
  auto* strip = new yarvo::ui::PresetStripControl(geo.presetStrip(kStripRightMargin), mHost.presets(), framelessStyle);
  // The strip's buttons are 1.9 row heights wide, so a 20-high row gives 38-wide buttons.
  const float buttonWidth = 1.9f * geo.stripRow().H();
  strip->collapsedWidth = kStripCollapsedWidth;
  strip->collapsed = mState.stripCollapsed;
  // Same rule as updateStripCollapsible: the strip cannot collapse or expand while the user tab is
  // in edit mode.
  strip->collapsible = !(mState.currentTab == kUserTab && mState.userTabEditing);
  strip->showRedo = true;
  strip->buttonWidth = buttonWidth;
  strip->showNumber = true;
  strip->setNumberSeparator(" : ");
  strip->setUndoFace(iconGlyph("\U000F054C"))
      .setRedoFace(iconGlyph("\U000F044E"))
      .setSaveFace(kSaveGlyph)
      .setLoadFace(kLoadGlyph)
      .setOpenFolderFace(iconGlyph("\U000F0969"))
      .setScanFolderFace(iconGlyph("\U000F0B9D"))
      .setCollapsedFace(iconGlyph("\U000F013E"))
      .setExpandedFace(iconGlyph("\U000F013D"))
      .setNextFace(iconGlyph("\U000F0142"))
      .setPreviousFace(iconGlyph("\U000F0141"));
  const char* swapsSound = "\n\nswaps the sound only — morph field, user layout and cc map stay";
  strip->setCollapseTooltip("collapse/expand the strip")
      .setPreviousTooltip(std::string("load previous preset") + swapsSound)
      .setNextTooltip(std::string("load next preset") + swapsSound)
      .setUndoTooltip("undo")
      .setRedoTooltip("redo")
      .setSaveTooltip("save preset to file\n\nstores everything: sound, morph field, user layout, cc map")
      .setLoadTooltip("load preset from file\n\nthe whole patch: sound + morph field + user layout (your cc map "
                      "stays)\nwhile morphing: goes into the selected point instead")
      .setOpenFolderTooltip("open preset folder")
      .setScanFolderTooltip("add all presets from a folder to the strip");
  // These providers are called by the strip whenever it needs them, so they always read the
  // controller's current state.
  strip->setNameOverrideProvider([this] { return stripNameOverride(); });
  strip->setLockedNoticeProvider([this] { return morphLockedHint(); });
  strip->setStandingNoticeProvider([this] { return learnNotice(); });
  // User clicks on the collapse button come back through stripCollapseChanged, which saves the
  // choice and hides or shows the buttons.
  strip->setCollapseHandler([this](bool collapsed) { stripCollapseChanged(collapsed); });

  // The CC map's file buttons: a label, then save and load.
  const IRECT area = geo.ccFileArea(kStripRightMargin);
  const float labelWidth = geo.ccFileLabelWidth();
  // After the label the area is split in two for save and load; a 120-wide area with a 30-wide
  // label gives two 45-wide buttons, with load placed against the right edge.
  const float fileButtonWidth = (area.W() - labelWidth) / 2.f;
  auto* label = new yarvo::ui::GlyphLabelControl(
      area.GetFromLeft(labelWidth), iconGlyph("\U000F08F2") + yarvo::ui::makeGlyphText(":"), framelessStyle);
  label->gap = 3.f;
  IControl* save = yarvo::ui::makeGlyphOrTextButton(
      area.GetReducedFromLeft(labelWidth).GetFromLeft(fileButtonWidth), mCcFileGlyphs.save, "save cc",
      [this](IControl* c) { promptCcMapFile(c->GetUI(), true); }, framelessStyle, 3.f);
  IControl* load = yarvo::ui::makeGlyphOrTextButton(
      area.GetFromRight(fileButtonWidth), mCcFileGlyphs.load, "load cc",
      [this](IControl* c) { promptCcMapFile(c->GetUI(), false); }, framelessStyle, 3.f);
  auto* clear = new yarvo::ui::GlyphButtonControl(
      geo.clearCcButton(kStripRightMargin), iconGlyph("\U000F062A"), [this](IControl* c) { clearCcMapPressed(c); },
      framelessStyle);
  clear->gap = 3.f;
  // At build time the CC file controls follow the stored collapse state.
  for (IControl* c : std::array<IControl*, 4>{label, save, load, clear})
    c->Hide(mState.stripCollapsed);

  // Every strip-row control goes into kPresetGroup, which showTabGroups always shows, and has a
  // tag for later lookups.
  g.AttachControl(strip, kTagPresetStrip, kPresetGroup);
  g.AttachControl(label, kTagCcFileLabel, kPresetGroup);
  g.AttachControl(save, kTagSaveCcMap, kPresetGroup);
  g.AttachControl(load, kTagLoadCcMap, kPresetGroup);
  g.AttachControl(clear, kTagClearCcMap, kPresetGroup);
}

void EditorController::wrapStageReadouts(yarvo::ui::ControlRegistry& registry)
{
  // A click on a user blend's readout snaps the filter to the nearest pass type.
  const std::pair<int, std::function<void()>> readouts[] = {
      {yarvo::kAlt_MainStageCoeffs, [this] { snapMainPassType(); }},
      {yarvo::kAlt_PreAStageCoeffs, [this] { snapPreFilterPassType(yarvo::par_preFlt_A_pt); }},
      {yarvo::kAlt_PreBStageCoeffs, [this] { snapPreFilterPassType(yarvo::par_preFlt_B_pt); }},
  };
  // Each pair is a readout id and the action its click runs.
  for (const auto& readoutEntry : readouts)
  {
    const int id = readoutEntry.first;
    const yarvo::ui::ControlRegistry::Entry* entry = registry.find(id);
    // An id the registry does not know is left alone.
    if (!entry)
      continue;
    // The old factory is copied into the lambda before setFactory replaces it, so the new factory
    // calls the original one and does not call itself.
    registry.setFactory(id, [inner = entry->factory, onClick = readoutEntry.second](const IRECT& r) -> IControl* {
      IControl* c = inner(r);
      if (auto* readout = dynamic_cast<StageCoeffsReadout*>(c))
      {
        readout->clickAction = onClick;
        // A readout with no action ignores the mouse, so clicks reach what lies beneath it.
        readout->SetIgnoreMouse(!readout->clickAction);
      }
      return c;
    });
  }
}

/// The share of the shared style's text size that the ALL page's controls draw their texts at.
constexpr float kAllPageTextShare = 0.8f;

void EditorController::attachAllPage(IGraphics& g, const EditorGeometry& geo,
                                     const yarvo::ui::ControlRegistry& registry)
{
  static constexpr const char* kReadoutTooltip = "a filter shape with no single name\n\nclick to snap to the "
                                                 "nearest pass type";
  // Controls go into tab group 0 with the tag the geometry gives them.
  for (const PlacedControl& placed : geo.allPage())
  {
    // The damping section label is attached just before the damping threshold control, even when
    // that control cannot be created.
    if (placed.id == yarvo::par_damping_thresh)
    {
      IText labelText = kLightText16;
      labelText.mAlign = EAlign::Center;
      labelText.mVAlign = EVAlign::Middle;
      g.AttachControl(new SectionLabelControl(geo.dampingLabel(), "damping", labelText), kNoTag, kTabGroups[0]);
    }
    IControl* c = registry.create(placed.id, placed.rect);
    if (!c)
      continue;
    // The page's values stand in rows across the columns: drawn a little smaller than the shared
    // style's, neighbours keep more than a space's width between them and do not read as one.
    if (auto* vector = dynamic_cast<IVectorBase*>(c))
    {
      IVStyle style = vector->GetStyle();
      // The text sizes are scaled by the share; a 15-point label becomes 12.
      style.labelText.mSize *= kAllPageTextShare;
      style.valueText.mSize *= kAllPageTextShare;
      vector->SetStyle(style);
    }
    if (auto* slider = dynamic_cast<yarvo::ui::FillSliderControl*>(c))
    {
      slider->valueText.mSize *= kAllPageTextShare;
      slider->captionText.mSize *= kAllPageTextShare;
    }
    g.AttachControl(c, placed.tag, kTabGroups[0]);
    // Readouts start hidden and empty; the main and pre-filter sync calls later decide which ones
    // show.
    if (auto* readout = dynamic_cast<StageCoeffsReadout*>(c))
    {
      readout->Hide(true);
      readout->SetTooltip(kReadoutTooltip);
      readout->clear();
    }
  }
}

void EditorController::attachUserTab(IGraphics& g, const EditorGeometry& geo,
                                     const yarvo::ui::ControlRegistry& registry, const IVStyle& framelessStyle)
{
  using yarvo::ui::UserTabPanel;
  // A copy is changed, so the compact knobs appear only on the user tab and the ALL and FREQS
  // pages keep the original factories.
  yarvo::ui::ControlRegistry userRegistry = registry;
  for (int id : {yarvo::par_main_saturation_type, yarvo::par_break_character})
    if (const auto* entry = userRegistry.find(id))
      userRegistry.setFactory(id, [inner = entry->factory](const IRECT& r) {
        IControl* c = inner(r);
        if (auto* knob = dynamic_cast<yarvo::ui::WrapKnobControl*>(c))
          makeCompact(*knob, r);
        return c;
      });
  // Every layout or edit-mode change made in the panel is reported to userTabChanged.
  auto* panel = new UserTabPanel(
      geo.page(), std::move(userRegistry), mState.userTabSlots, mState.userTabEditing, framelessStyle, kAccentColor,
      [this](const UserTabPanel::Slots& slots, bool editing) { userTabChanged(slots, editing); }, "Korvel", "1.3.0",
      "yarvo");
  // The panel maps between control ids and their text keys using the same pair that serializeSlots
  // uses in applyStateUserLayout.
  panel->setKeyMapping(yarvo::controlIdOf, yarvo::controlKeyOf);
  panel->setEditGlyph(iconGlyph("\U000F090C"));
  panel->setLockGlyph(iconGlyph("\U000F0135"));
  panel->setPlusGlyph(iconGlyph("\U000F0416"));
  panel->setRemoveGlyph(iconGlyph("\U000F0157"));
  panel->setMoveGlyph(iconGlyph("\U000F01BE"));
  panel->setSaveGlyph(kSaveGlyph);
  panel->setLoadGlyph(kLoadGlyph);
  panel->setCopyGlyph(kCopyGlyph);
  panel->setPasteGlyph(kPasteGlyph);
  panel->setClearGlyph(iconGlyph("\U000F062A"));
  panel->setUndoGlyph(iconGlyph("\U000F054C"));
  panel->setWidthGlyph(iconGlyph("\U000F0E5E"));
  panel->setShiftHint("hold shift to move whole column");
  // After the panel rebuilds its cells, the morph syncs again so the new controls show its enabled
  // states and values.
  panel->setAfterRebuild([this] {
    if (mHost.morph())
      mHost.morph()->syncUI();
  });
  panel->setHoverTextColor(IColor{255, 200, 200, 200});
  panel->setUseHoverTextColor(true);
  panel->setEditTooltip("edit user layout");
  panel->setExitEditTooltip("exit edit mode");
  panel->setSaveTooltip("save layout to file\n\nwhich controls sit where — no sound");
  panel->setLoadTooltip("load layout from file\n\nrearranges this tab only — the sound stays");
  panel->setCopyTooltip("copy layout to clipboard");
  panel->setPasteTooltip("paste layout from clipboard");
  panel->setClearTooltip("clear the layout");
  panel->setUndoTooltip("undo");
  panel->setAddControlTooltip("add a control");
  panel->setAddColumnTooltip("add a column");
  panel->setDragTooltip("drag to move,\nhold shift to move the whole column,\nclick X to remove");
  panel->setToolbarButtonSize(18.f);
  // The copy and paste buttons are switched off even though their glyphs and tooltips are set.
  panel->setClipboardButtons(false);
  panel->setEditTopMargin(20.f);
  panel->setEditBottomMargin(18.f);
  panel->setPlusColumnWidth(50.f);
  // The panel belongs to the user tab's group, so showTabGroups hides and shows it with that page.
  g.AttachControl(panel, kTagUserTabPanel, kTabGroups[kUserTab]);
}

void EditorController::attachMorphPad(IGraphics& g, const EditorGeometry& geo)
{
  g.AttachControl(yarvo::morph::makeMorphPad(mHost.morphHost(), geo.morphPad()), kTagMorphPad, kMorphGroup);
}

void EditorController::switchTab(IControl* tabSwitch)
{
  // A null switch, or one not attached to a UI, changes nothing.
  IGraphics* g = tabSwitch ? tabSwitch->GetUI() : nullptr;
  if (!g)
    return;
  const double value = std::clamp(tabSwitch->GetValue(), 0.0, 1.0);
  // The normalised value is rounded to the nearest tab: with three tabs, 0.74 gives 1.98 and so
  // tab 1, and 0.76 gives 2.02 and so tab 2.
  const int tab = static_cast<int>((kNumTabs - 1) * value + 0.5);
  if (tab != mState.currentTab)
    mHost.markStateChanged(); // the tab shown is saved with the session
  // Leaving the user tab ends the panel's edit mode, so the hidden page is not left editing.
  if (mState.currentTab == kUserTab && tab != kUserTab)
    if (auto* panel = dynamic_cast<yarvo::ui::UserTabPanel*>(g->GetControlWithTag(kTagUserTabPanel));
        panel && panel->editing())
      panel->setEditing(false);
  // The state is written before the visibility and collapsible updates, because both read it.
  mState.currentTab = tab;
  showTabGroups(*g, tab, mState.stripCollapsed);
  syncMainStageReadouts(); // the page shown again brings the readouts of user blends only
  syncPreFilterReadouts();
  updateStripCollapsible();
  markAllDirty(g);
}

void EditorController::userTabChanged(const std::vector<yarvo::ui::UserTabSlot>& slots, bool editing)
{
  // Only a real difference in the slots or the edit mode marks the session as changed.
  if (slots != mState.userTabSlots || editing != mState.userTabEditing)
    mHost.markStateChanged(); // the layout and edit mode are saved with the session
  mState.userTabSlots.clear();
  mState.userTabSlots.shrink_to_fit();
  mState.userTabSlots.reserve(slots.size());
  // The stored columns are replaced by a copy of slots.
  mState.userTabSlots.assign(slots.begin(), slots.end());
  // When the edit mode is unchanged, the strip is left as it is.
  if (editing == mState.userTabEditing)
    return;
  const bool leftEditMode = mState.userTabEditing && !editing;
  mState.userTabEditing = editing;
  // While the editor is closed only the edit flag changes; the strip's collapse is not touched.
  if (IGraphics* g = openEditor(mHost))
  {
    // Entering edit mode remembers the strip's collapse and collapses it; leaving restores what
    // was remembered. For example, an expanded strip remembers false, collapses, then opens again.
    if (editing)
      mStripCollapsedBeforeEdit = mState.stripCollapsed;
    const bool collapsed = editing ? true : mStripCollapsedBeforeEdit;
    if (auto* strip = dynamic_cast<yarvo::ui::PresetStripControl*>(g->GetControlWithTag(kTagPresetStrip)))
      strip->collapsed = collapsed;
    mState.stripCollapsed = collapsed;
    hidePresetButtons(*g, collapsed);
    updateStripCollapsible();
    markAllDirty(g);
  }
  // Leaving edit mode saves the slots as the default layout, which the constructor loads for new
  // instances.
  if (leftEditMode)
    yarvo::saveDefaultLayout(mState.userTabSlots);
}

void EditorController::applyStateUserLayout()
{
  // The pending layout from a state is taken and cleared together, so it is applied only once.
  std::optional<std::vector<yarvo::ui::UserTabSlot>> columns = std::exchange(mState.stateUserTabSlots, std::nullopt);
  if (!columns)
    return;
  IGraphics* g = openEditor(mHost);
  // With a panel the columns are applied through it; otherwise they are stored and the next build
  // uses them.
  if (auto* panel = g ? dynamic_cast<yarvo::ui::UserTabPanel*>(g->GetControlWithTag(kTagUserTabPanel)) : nullptr)
    panel->applySlots(yarvo::ui::serializeSlots(*columns, yarvo::controlKeyOf)); // reports back through userTabChanged
  else
    mState.userTabSlots = std::move(*columns);
}

void EditorController::updateStripCollapsible()
{
  IGraphics* g = openEditor(mHost);
  if (!g)
    return;
  if (auto* strip = dynamic_cast<yarvo::ui::PresetStripControl*>(g->GetControlWithTag(kTagPresetStrip)))
  {
    strip->collapsible = !(mState.currentTab == kUserTab && mState.userTabEditing);
    // SetDirty(false) redraws the strip without running its action.
    strip->SetDirty(false);
  }
}

void EditorController::stripCollapseChanged(bool collapsed)
{
  // Only a real change marks the session as changed; the state is then written either way.
  if (collapsed != mState.stripCollapsed)
    mHost.markStateChanged();
  mState.stripCollapsed = collapsed;
  if (IGraphics* g = openEditor(mHost))
    hidePresetButtons(*g, collapsed);
}

void EditorController::showStripNotice(const std::string& text) const
{
  // An empty text or a closed editor shows nothing.
  if (IGraphics* ui = text.empty() ? nullptr : openEditor(mHost))
    if (auto* strip = dynamic_cast<yarvo::ui::PresetStripControl*>(ui->GetControlWithTag(kTagPresetStrip)))
      strip->showNotice(text);
}

void EditorController::showLearnNotice(int param)
{
  // Starts following a learn for param; the one-tick grace in followLearnNotice is reset.
  mLearnNoticeParam = param;
  mLearnNoticeWaited = false;
}

std::string EditorController::learnNotice() const
{
  const midi_cc::CCMap& map = mHost.ccMap();
  // With no followed parameter, learning not armed, or learning armed for another parameter, the
  // strip gets an empty notice.
  if (mLearnNoticeParam < 0 || !map.isLearnArmed() || map.learnParam() != mLearnNoticeParam)
    return {};
  // The blinking badge is small: the strip says in words which control learns, what happens next
  // and how to stop it.
  return std::string("learning ") + mHost.param(mLearnNoticeParam)->GetName() +
      "\nthe next CC moved is learnt\nLearning in its menu cancels";
}

void EditorController::followLearnNotice(bool mapChanged)
{
  const midi_cc::CCMap& map = mHost.ccMap();
  const int param = mLearnNoticeParam;
  // Nothing to do while no parameter is followed or learning is still armed for it.
  if (param < 0 || (map.isLearnArmed() && map.learnParam() == param))
    return;
  const int cc = map.ccForParam(param);
  // The capture ends the armed state before its controller is queued for the map: a tick may fall
  // between the two, and the next one merges it.
  if (!mapChanged && map.learnParam() == param && cc < 0 && !mLearnNoticeWaited)
  {
    mLearnNoticeWaited = true;
    return;
  }
  // The following ends here, whether or not a controller was learnt.
  mLearnNoticeParam = -1;
  // A notice appears only when the map changed and the parameter now has a controller, for example
  // "CC 74 learnt for " followed by the parameter's name.
  if (mapChanged && map.learnParam() == param && cc >= 0)
    showStripNotice("CC " + std::to_string(cc) + " learnt for " + mHost.param(param)->GetName());
}

std::string EditorController::morphLockedHint() const
{
  // Without a morph the hint is empty.
  return mHost.morph() ? std::string(mHost.morph()->lockedHint()) : std::string();
}

std::optional<yarvo::ui::PresetStripControl::NameOverride> EditorController::stripNameOverride() const
{
  // With no active morph or no preset manager the strip shows its own preset name.
  if (!mHost.morph() || !mHost.morph()->isActive() || !mHost.presets())
    return std::nullopt;
  const yarvo::PresetManager::PatchIdentity identity = mHost.morph()->soundingIdentity();
  // The name and its modified mark come from the morph's sounding identity.
  return yarvo::ui::PresetStripControl::NameOverride{mHost.presets()->displayName(identity), identity.modified};
}

void EditorController::clearCcMapPressed(IControl* button)
{
  if (button)
  {
    // The button's value is set back to 0 and it is redrawn without running its action again.
    button->SetValue(0.0);
    button->SetDirty(false);
  }
  mHost.clearCcMapFromEditor();
  // The pad's X/Y learn waits for a binding that can no longer come.
  if (mHost.morph())
    mHost.morph()->endXyLearn();
  // An editor sync is requested after the map has been cleared and the pad's learn has ended.
  mHost.requestEditorSync();
}

void EditorController::promptCcMapFile(IGraphics* g, bool save)
{
  // Without a graphics object, or before the CC files are ready, no dialog opens.
  if (!g || !mHost.ccFilesReady())
    return;
  WDL_String file(mHost.ccFileName().c_str());
  WDL_String dir(mHost.ccFileFolder().c_str());
  const EFileAction action = save ? EFileAction::Save : EFileAction::Open;
  g->PromptForFile(file, dir, action, "yarvo", [this, save](const WDL_String& fileName, const WDL_String&) {
    // Readiness is checked again when the dialog answers; an empty file name means the dialog was
    // cancelled.
    if (fileName.GetLength() == 0 || !mHost.ccFilesReady())
      return;
    using LoadResult = yarvo::midi_cc::CCFileLoadResult;
    std::string notice;
    std::string refusal;
    if (save)
      notice = mHost.saveCcFile(fileName.Get()) ? "" : "cc map not saved";
    else
      switch (mHost.loadCcFile(fileName.Get(), refusal))
      {
        case LoadResult::Applied: break;
        case LoadResult::Trimmed: notice = "cc map too big: trimmed"; break;
        // The refusal names the line to mend.
        case LoadResult::Refused: notice = "cannot load this file\n" + refusal; break;
        // Any other load result gets the general refusal.
        default: notice = "cannot load this file"; break;
      }
    if (notice.empty())
      return;
    // The answer may come after the editor was rebuilt: the strip is looked up now.
    showStripNotice(notice);
  });
}

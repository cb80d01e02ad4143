// The product's catalogue of placeable controls: its rows, in registration order. UI thread only.
#include "ui/ControlCatalogue.h"

#include "vocab/Params.h"
#include "midi_cc/IControllable.h"
#include "vocab/EAltControls.h"
#include "ui/EditorLook.h"
#include "ui/KnobControls.h"
#include "ui/LearnableControls.h"
#include "ui/ParamControls.h"
#include "ui/Readouts.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korvel::ui
{

namespace
{

using yarvo::ui::ControlRegistry;
using yarvo::ui::FillSliderControl;
using yarvo::ui::WrapKnobControl;

/// Everything the factories share, copied once at the build and kept alive by the factories.
struct Kit
{
  const ICCMediator* mediator;
  IVStyle baseStyle, noLabelStyle, centredStyle;
  IColor highlightFill, highlightText;
  IColor barBackground, barFill, barHoverFill;
  NoteBlockLook blockLook;
  /// Behind the bars' texts: the page's colour, so that a fill's edge stops short of the text.
  IColor textPlate = kPanelColor;

  IText sliderText{16.f, COLOR_WHITE, kTextFontId, EAlign::Center, EVAlign::Middle};
  IText detuneSliderText{15.f, COLOR_WHITE, kTextFontId, EAlign::Center, EVAlign::Middle};
  IText captionText{14.f, COLOR_WHITE, kTextFontId, EAlign::Center, EVAlign::Middle};
  IText labelText{16.f, kLightTextColor, kTextFontId, EAlign::Center, EVAlign::Middle};
  IText readoutTitleText{10.f, COLOR_WHITE, kTextFontId, EAlign::Center, EVAlign::Middle};
  IText readoutRowLabelText{16.f, kLightTextColor, kTextFontId, EAlign::Center, EVAlign::Middle};
  IText readoutValueText{16.f, COLOR_WHITE, kTextFontId, EAlign::Near, EVAlign::Middle};

  const ICCMediator& m() const { return *mediator; }

  /// The outline of a bar, which may stand empty at its origin: 4.7:1 against the page (kPanelColor).
  static constexpr IColor kBarOutlineColor{255, 170, 170, 170};

  FillSliderControl* slider(const IRECT& r, int id, const IText& text, const std::string& label,
                            EDirection direction = EDirection::Horizontal) const
  {
    auto* slider = makeLearnable<FillSliderControl>(m(), r, id, barBackground, barFill, barHoverFill, text, label,
                                                    DEFAULT_GEARING, direction);
    slider->textPlate = textPlate;
    // Every bar may stand at its origin, with no fill: its outline still shows where it is.
    slider->barOutline = kBarOutlineColor;
    return slider;
  }
};

using KitPtr = std::shared_ptr<const Kit>;

// The narrowest rectangles the controls keep their texts in (registry minWidth): whole, at no
// less than 0.8 of their size. The texts are of a monospaced face whose advance is 0.6 of its size.
/// A readout of up to eight characters at 16 ("20.0 kHz", "-80.0 dB") or a caption of nine at 14.
constexpr float kReadoutWidth = 62.5f;
/// A switch or a short slider caption ("2x", "on").
constexpr float kSwitchWidth = 40.f;
/// A grid of pass-type buttons.
constexpr float kSelectWidth = 60.f;
/// A vertical bar with its value at 14.
constexpr float kVerticalSliderWidth = 40.f;
/// A stage readout: the rows' names and values side by side.
constexpr float kStageReadoutWidth = 80.f;
/// A note-tracking block: its name column, gap and controls.
constexpr float kBlockWidth = 130.f;
/// A section label: its text at 0.8 of 16, and a pixel on either side.
float labelWidth(const std::string& text) { return 0.8f * 0.6f * 16.f * static_cast<float>(text.size()) + 2.f; }

// The least heights the controls keep their texts apart and their dials or bars usable in
// (registry minHeight): a line of text at 16 takes about 20 pixels.
/// A knob: its label line, a dial of at least 24 pixels and its value line.
constexpr float kKnobHeight = 66.f;
/// The least side of a dial with its positions named round it.
constexpr float kLeastDialSide = 18.f;
/// One line: a switch, a bar with its value, a section label.
constexpr float kLineHeight = 18.f;
/// A bar with a caption and a value.
constexpr float kCaptionedSliderHeight = 34.f;
/// A vertical bar: long enough to drag, with its value.
constexpr float kVerticalSliderHeight = 40.f;
/// A stage readout: its title and rows.
constexpr float kStageReadoutHeight = 76.f;
/// A grid of pass-type buttons, per row of buttons.
constexpr float kSelectRowHeight = 18.f;
/// The note-tracking blocks: their rows of controls.
constexpr float kNotesBlockHeight = 84.f;
constexpr float kGlideBlockHeight = 48.f;
constexpr float kCcBlockHeight = 100.f;

/// The stepped wrap knob's style: the base style like its sibling wrap knob (frame, pointer and
/// detent ticks in the frame colour; the label-less style has none), its positions at 13.
IVStyle steppedStyle(const Kit& kit)
{
  return kit.baseStyle.WithShowLabel(false).WithLabelText(kit.baseStyle.labelText.WithSize(13.f));
}

std::vector<std::string> steppedPositions()
{
  std::vector<std::string> positions;
  for (int i = 1; i <= 11; ++i)
    positions.push_back(std::to_string(i));
  return positions;
}

/// Adds the rows of the catalogue to a registry; each row method registers one entry.
class Rows
{
public:
  Rows(ControlRegistry& registry, KitPtr kit)
    : mRegistry(registry),
      mKit(std::move(kit))
  {}

  void knob(int id, std::string label, float size, double fineFactor)
  {
    add(id, label, size, kReadoutWidth, kKnobHeight, [kit = mKit, id, label, fineFactor](const IRECT& r) -> IControl* {
      auto* knob = makeLearnable<ControlValueKnobControl>(kit->m(), r, id, label.c_str(), kit->baseStyle);
      if (fineFactor > 0.0)
        knob->SetFineFactor(fineFactor);
      return knob;
    });
  }

  void freqKnob(int id, int anchorParam, std::string label, float size)
  {
    add(id, label, size, kReadoutWidth, kKnobHeight, [kit = mKit, id, anchorParam, label](const IRECT& r) -> IControl* {
      auto* knob = makeLearnable<FreqKnobControl>(kit->m(), r, id, anchorParam, label.c_str(), kit->baseStyle);
      knob->setValueHighlight(kit->highlightFill, kit->highlightText);
      return knob;
    });
  }

  void turnedWrapKnob(int id, std::string label, std::vector<std::string> positions, float size,
                      std::string compactLabel)
  {
    // The dial, the positions' labels round it (a quarter of their size further out when the
    // knob goes compact) and the compact label's line above.
    const IRECT around = WrapKnobControl::boundsWithLabels({}, mKit->baseStyle, positions);
    const float compactReach = compactLabel.empty() ? 0.f : 0.5f * mKit->baseStyle.labelText.mSize;
    add(id, label, size, kLeastDialSide - 2.f * around.L + compactReach,
        kLeastDialSide - 2.f * around.T + (compactLabel.empty() ? 0.f : kLineHeight),
        [kit = mKit, id, label, positions, compactLabel](const IRECT& r) -> IControl* {
          auto* knob = makeLearnable<WrapKnobControl>(kit->m(), r, id, label.c_str(), kit->baseStyle, positions);
          knob->setRotation(120.f);
          if (!compactLabel.empty())
            knob->setCompactLabel(compactLabel);
          return knob;
        });
  }

  void steppedWrapKnob()
  {
    const int id = yarvo::par_break_character;
    const IRECT around = WrapKnobControl::boundsWithLabels({}, mKit->baseStyle, steppedPositions());
    add(id, "b char", 0.33f, std::max(kReadoutWidth, kLeastDialSide - 2.f * around.L), kLeastDialSide - 2.f * around.T,
        [kit = mKit, id](const IRECT& r) -> IControl* {
          auto* knob = makeLearnable<WrapKnobControl>(kit->m(), r, id, "b char", steppedStyle(*kit), steppedPositions(),
                                                      5.f, -156.f, 156.f);
          knob->setWrap(false);
          if (auto* learnable = dynamic_cast<yarvo::midi_cc::IControllable*>(knob))
            learnable->setBadgeAnchor(1.5f, 0.f);
          return knob;
        });
  }

  void switchRow(int id, std::string label, float size, const IVStyle& style)
  {
    add(id, label, size, kSwitchWidth, kLineHeight, [kit = mKit, id, style](const IRECT& r) -> IControl* {
      return makeLearnable<ControlValueSwitchControl>(kit->m(), r, id, "", style);
    });
  }

  void select(int id, std::string label, int columns, int rows, float size)
  {
    add(id, label, size, kSelectWidth, kSelectRowHeight * static_cast<float>(rows),
        [kit = mKit, id, columns, rows](const IRECT& r) -> IControl* {
          auto* select = makeLearnable<yarvo::ui::SelectControl>(kit->m(), r, id, std::vector<std::string>{}, "",
                                                                 kit->centredStyle);
          select->setGrid(columns, rows);
          return select;
        });
  }

  void labelledSlider(int id, std::string label, std::string sliderLabel, float size)
  {
    add(id, label, size, kSwitchWidth, kLineHeight, [kit = mKit, id, sliderLabel](const IRECT& r) -> IControl* {
      return kit->slider(r, id, kit->sliderText, sliderLabel);
    });
  }

  void verticalSlider(int id, std::string label, float size)
  {
    add(id, label, size, kVerticalSliderWidth, kVerticalSliderHeight,
        [kit = mKit, id, label](const IRECT& r) -> IControl* {
          // Its name (where the bar is wide enough) and value on the bar: at its origin the bar still
          // shows what it holds.
          FillSliderControl* slider = kit->slider(r, id, kit->captionText, label, EDirection::Vertical);
          slider->labelWhenRoom = true;
          slider->setShowValue(true);
          slider->setDecimals(2);
          return slider;
        });
  }

  void detuneSlider(int id, std::string label, std::string caption, float size)
  {
    add(id, label, size, kReadoutWidth, kLineHeight, [kit = mKit, id, caption](const IRECT& r) -> IControl* {
      FillSliderControl* slider = kit->slider(r, id, kit->detuneSliderText, caption);
      slider->setShowValue(true);
      slider->setDecimals(0);
      slider->setOrigin(0.5f);
      return slider;
    });
  }

  void valueSlider(int id, std::string label, std::string caption, float origin, float size)
  {
    add(id, label, size, kReadoutWidth, kCaptionedSliderHeight,
        [kit = mKit, id, caption, origin](const IRECT& r) -> IControl* {
          FillSliderControl* slider = kit->slider(r, id, kit->sliderText, "");
          slider->setShowValue(true);
          slider->setDecimals(2);
          slider->setCaption(caption, kit->captionText);
          slider->setOrigin(std::clamp(origin, 0.f, 1.f));
          return slider;
        });
  }

  void displaySlider(int id, std::string label)
  {
    add(id, label, 0.125f, kReadoutWidth, kLineHeight, [kit = mKit, id](const IRECT& r) -> IControl* {
      FillSliderControl* slider = kit->slider(r, id, kit->sliderText, "");
      slider->setShowDisplayText(true);
      return slider;
    });
  }

  void thresholdSlider()
  {
    const int id = yarvo::par_damping_thresh;
    add(id, "damp thresh", 0.125f, kReadoutWidth, kLineHeight, [kit = mKit, param = id](const IRECT& r) -> IControl* {
      FillSliderControl* slider = kit->slider(r, param, kit->sliderText, "");
      slider->setShowValue(true);
      slider->setDecimals(1);
      slider->setSuffix("dB");
      return slider;
    });
  }

  void stageReadout(int id, StageCoeffsReadout::ShapeKind kind, std::string label, float size)
  {
    add(id, label, size, kStageReadoutWidth, kStageReadoutHeight, [kit = mKit, kind](const IRECT& r) -> IControl* {
      auto* readout = new StageCoeffsReadout(r);
      readout->shapeKind = kind;
      readout->titleText = kit->readoutTitleText;
      readout->rowLabelText = kit->readoutRowLabelText;
      readout->rowValueText = kit->readoutValueText;
      readout->accentColor = kit->centredStyle.GetColor(kPR);
      return readout;
    });
  }

  void sectionLabel(int id, std::string text)
  {
    add(id, text, 1.f / 9.f, labelWidth(text), kLineHeight, [kit = mKit, text](const IRECT& r) -> IControl* {
      return new SectionLabelControl(r, text.c_str(), kit->labelText);
    });
  }

  /// The three blocks of one tracker; their ids follow 10004 + 4 x tracker + block.
  void noteBlocks(int tracker, const char* prefix)
  {
    const NoteModePIds& ids = noteModePIds()[static_cast<size_t>(tracker)];
    const int first = yarvo::kAlt_BlockMainCutoffNotes + 4 * tracker;
    const std::string p = prefix;
    block(first, NoteBlockKind::kNotes, ids, p + " cutoff midi notes", 5.f / 9.f, kNotesBlockHeight);
    block(first + 1, NoteBlockKind::kGlide, ids, p + " cutoff midi glide", 1.f / 3.f, kGlideBlockHeight);
    block(first + 2, NoteBlockKind::kCC, ids, p + " cutoff cc", 2.f / 3.f, kCcBlockHeight);
  }

private:
  void block(int id, NoteBlockKind kind, const NoteModePIds& ids, std::string label, float size, float minHeight)
  {
    mRegistry.add(id,
                  {noteTrackingBlockFactory(kind, mKit->m(), ids, mKit->blockLook), size, std::move(label), kBlockWidth,
                   minHeight});
  }

  void add(int id, const std::string& label, float size, float minWidth, float minHeight,
           ControlRegistry::Factory factory)
  {
    mRegistry.add(id, {std::move(factory), size, label, minWidth, minHeight});
  }

  ControlRegistry& mRegistry;
  KitPtr mKit;
};

} // namespace

ControlRegistry buildControlRegistry(const ICCMediator& mediator, const IVStyle& baseStyle, const IVStyle& noLabelStyle,
                                     const IVStyle& centredStyle, const IColor& highlightFill,
                                     const IColor& highlightText, const IColor& barBackground, const IColor& barFill,
                                     const IColor& barHoverFill)
{
  using namespace yarvo;
  auto kit = std::make_shared<Kit>(Kit{&mediator, baseStyle, noLabelStyle, centredStyle, highlightFill, highlightText,
                                       barBackground, barFill, barHoverFill,
                                       NoteBlockLook{baseStyle, noLabelStyle, centredStyle}});
  ControlRegistry registry;
  Rows rows(registry, kit);

  registry.group("main filter", [&] {
    rows.freqKnob(par_main_cutoff_hz, par_main_cutoff_note_anchored, "Main hz", 0.33f);
    rows.knob(par_main_resonance, "Main res", 0.33f, 0.0);
    rows.knob(par_main_drive, "drive", 0.33f, 0.0);
    rows.detuneSlider(par_main_detune, "detune", "dtn M", 0.125f);
    rows.turnedWrapKnob(par_main_saturation_type, "drive var", {"T", "A", "T/A"}, 0.33f, "d var");
    rows.select(par_main_pass_type, "pass type", 2, 3, 0.33f);
    rows.valueSlider(par_main_pt_depth, "pt depth", "pt depth", 0.f, 0.25f);
    rows.valueSlider(par_main_pt_tilt, "pt tilt", "pt tilt", 0.5f, 0.25f);
    rows.stageReadout(kAlt_MainStageCoeffs, StageCoeffsReadout::kMain, "user blend", 0.67f);
  });
  registry.group("break", [&] {
    rows.knob(par_break_intensity, "break", 0.33f, 0.0);
    rows.switchRow(par_break_invert_fb, "feedback invertion", 0.125f, noLabelStyle);
    rows.labelledSlider(par_break_double, "break x2", "2x", 0.125f);
    rows.steppedWrapKnob();
    rows.knob(par_break_param, "b var", 0.33f, 0.0);
  });
  registry.group("pre-filters", [&] {
    rows.knob(par_preFlt_processing_order, "A+B A*B", 0.33f, 0.0);
    rows.valueSlider(par_preFlt_band_mode, "band mode", "band mode", 0.f, 0.25f);
    rows.valueSlider(par_neg_band_mix, "neg mix", "neg mix", 0.f, 0.25f);
    rows.select(par_preFlt_A_pt, "A pt", 3, 2, 0.5f);
    rows.select(par_preFlt_B_pt, "B pt", 3, 2, 0.5f);
    rows.stageReadout(kAlt_PreAStageCoeffs, StageCoeffsReadout::kPreA, "A user blend", 0.5f);
    rows.stageReadout(kAlt_PreBStageCoeffs, StageCoeffsReadout::kPreB, "B user blend", 0.5f);
    rows.freqKnob(par_preFlt_A_hz, par_preA_cutoff_note_anchored, "A hz", 0.33f);
    rows.freqKnob(par_preFlt_B_hz, par_preB_cutoff_note_anchored, "B hz", 0.33f);
    rows.detuneSlider(par_preFlt_A_detune, "A detune", "dtn A", 0.125f);
    rows.detuneSlider(par_preFlt_B_detune, "B detune", "dtn B", 0.125f);
    rows.knob(par_preFlt_A_res, "A res", 0.33f, 100.0);
    rows.knob(par_preFlt_B_res, "B res", 0.33f, 100.0);
  });
  registry.group("damping", [&] {
    rows.displaySlider(par_damping_hold, "damp hold");
    rows.displaySlider(par_damping_release, "damp release");
    rows.thresholdSlider();
  });
  registry.group("labels", [&] {
    rows.sectionLabel(kAlt_LabelMain, "MAIN");
    rows.sectionLabel(kAlt_LabelPreA, "PRE A");
    rows.sectionLabel(kAlt_LabelPreB, "PRE B");
    rows.sectionLabel(kAlt_LabelRes, "RESONANCE");
    rows.sectionLabel(kAlt_LabelFreq, "FREQUENCY");
    rows.sectionLabel(kAlt_LabelDamping, "DAMPING");
    rows.sectionLabel(kAlt_LabelMainFreq, "MAIN FREQ");
    rows.sectionLabel(kAlt_LabelPreAFreq, "PRE A FREQ");
    rows.sectionLabel(kAlt_LabelPreBFreq, "PRE B FREQ");
  });
  registry.group("MIDI", [&] {
    rows.noteBlocks(0, "main");
    rows.noteBlocks(1, "pre A");
    rows.noteBlocks(2, "pre B");
  });
  rows.switchRow(par_oversampling, "oversample", 0.125f, centredStyle);
  rows.knob(par_dry_wet, "mix", 0.33f, 0.0);
  rows.knob(par_main_gain, "gain", 0.33f, 0.0);
  rows.verticalSlider(par_gain_on_dry, "gain on dry", 0.125f);
  return registry;
}

} // namespace korvel::ui

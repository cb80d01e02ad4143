// See StateExtras.h.
#include "core/state/StateExtras.h"

#include "core/HoverHelp.h"
#include "files/StateNumbers.h"
#include "presets/StatePieces.h"
#include "files/Preferences.h"
#include "framework/graphics/IGraphics.h"
#include "morph/MorphController.h"
#include "vocab/UserTabModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace yarvo
{
namespace
{

constexpr int kNumTabs = 3;
constexpr float kDefaultLineBrightness = MorphViewPrefs{}.lineBrightness;
constexpr int kDefaultIsoLevels = MorphViewPrefs{}.isoLevels;
constexpr float kDefaultGridStep = MorphViewPrefs{}.gridStep;
constexpr int32_t kSlotKindParam = 0;
constexpr int32_t kSlotKindControl = 1;

enum ExtrasValue
{
  kScale,
  kTab,
  kUserTabEditing,
  kLineBrightness,
  kIsoLevels,
  kGridStep,
  kLockPosition,
  kLockSound,
  kStripCollapsed,
  kFactoryIndex,
  kHoverHelp,
  kDisplayContrast
};

double flag(bool on) { return on ? 1.0 : 0.0; }

/// Reads the user-tab columns at pos. Returns the position after them, or -1 when the piece is
/// damaged (a negative count, items that do not fit) or missing where the ending needs it. columns receives what is to be kept: nothing
/// (taken false) when there are more than the editor's column cap, else the columns before the first
/// one holding more ids than a column may.
int readColumns(const IByteChunk& chunk, int pos, state::Ending ending, std::vector<yarvo::ui::UserTabSlot>& columns,
                bool& taken)
{
  using yarvo::ui::kMaxIdsPerColumn;
  using yarvo::ui::kMaxUserTabColumns;
  taken = false;
  int32_t columnCount = 0;
  const int afterCount = chunk.Get(&columnCount, pos);
  if (afterCount < 0)
    return state::pieceMissing(chunk, pos, ending); // an older state ends before its columns
  pos = afterCount;
  if (columnCount < 0 || columnCount > state::bytesLeft(chunk, pos) / 4)
    return -1;
  bool collecting = static_cast<size_t>(columnCount) <= kMaxUserTabColumns;
  taken = collecting;
  for (int32_t c = 0; c < columnCount; ++c)
  {
    int32_t slotCount = 0;
    pos = chunk.Get(&slotCount, pos);
    if (pos < 0 || slotCount < 0 || slotCount > state::bytesLeft(chunk, pos) / 8)
      return -1;
    if (static_cast<size_t>(slotCount) > kMaxIdsPerColumn)
      collecting = false; // the columns before it are kept; the rest is stepped over
    yarvo::ui::UserTabSlot column;
    if (collecting)
      column.reserve(static_cast<size_t>(slotCount));
    for (int32_t s = 0; s < slotCount; ++s)
    {
      int32_t kind = 0;
      int32_t id = 0;
      pos = chunk.Get(&kind, pos);
      pos = chunk.Get(&id, pos);
      if (pos < 0)
        return -1;
      if (!collecting)
        continue;
      if (kind == kSlotKindParam)
      {
        const int param = yarvo::paramIndexFromId(static_cast<uint32_t>(id));
        if (param >= 0)
          column.push_back(param);
      }
      else
        column.push_back(id);
    }
    if (collecting)
      columns.push_back(std::move(column));
  }
  return pos;
}

} // namespace

int factoryIndexFromStored(double stored, int factoryCount) { return roundedInt(stored, 0, factoryCount - 1, -1); }

int tabFromStored(double stored) { return truncatedInt(stored, 0, kNumTabs - 1, 0); }

bool StateExtras::writeStateExtras(IByteChunk& chunk) const
{
  const editor::EditorState& editorState = mHost.editorState();
  const yarvo::morph::MorphController& morph = mHost.morphController();
  const yarvo::morph::MorphState& morphState = morph.state();
  ChunkWriter out(chunk);
  // The scale of an open editor, else the one kept for the next opening: the user's scale, not a
  // smaller one that the host's window or the screen fitted the editor to.
  const auto* editor = dynamic_cast<const IGraphics*>(mHost.editorView());
  const float scale = editor ? editor->GetUserScale() : editorState.uiScale;
  const std::array<double, kValueCount> values = {
      static_cast<double>(scale),
      static_cast<double>(editorState.currentTab),
      flag(editorState.userTabEditing),
      static_cast<double>(morph.look().lineBrightness),
      static_cast<double>(morph.look().isoLevels),
      static_cast<double>(morph.look().gridStep),
      flag(morphState.lockPosition),
      flag(morphState.lockSound),
      flag(editorState.stripCollapsed),
      -1.0, // the current factory preset: none until the preset manager keeps one
      flag(hoverHelpEnabled),
      static_cast<double>(morph.fieldContrast()),
  };
  out.i32(kValueCount);
  for (double value : values)
    out.f64(value);

  // Never more than a reader keeps, so every state written can be read back whole.
  const size_t columnCount = std::min(editorState.userTabSlots.size(), yarvo::ui::kMaxUserTabColumns);
  out.i32(static_cast<int32_t>(columnCount));
  for (size_t c = 0; c < columnCount; ++c)
  {
    const yarvo::ui::UserTabSlot& column = editorState.userTabSlots[c];
    const size_t slotCount = std::min(column.size(), yarvo::ui::kMaxIdsPerColumn);
    out.i32(static_cast<int32_t>(slotCount));
    for (size_t s = 0; s < slotCount; ++s)
    {
      const int id = column[s];
      const bool isParam = id >= 0 && id < yarvo::kNumParams;
      out.i32(isParam ? kSlotKindParam : kSlotKindControl);
      if (isParam)
        out.u32(yarvo::kParamIds[static_cast<size_t>(id)]);
      else
        out.i32(id);
    }
  }
  return out.ok();
}

int StateExtras::parseStateExtras(const IByteChunk& chunk, int pos, state::Ending ending,
                                  std::array<double, kValueCount>& values, std::vector<yarvo::ui::UserTabSlot>& columns,
                                  bool& taken)
{
  taken = false;
  if (pos < 0)
    return pos;
  int32_t count = 0;
  pos = chunk.Get(&count, pos);
  // More values announced than the chunk holds: cut short.
  if (pos < 0 || count < 0 || count > state::bytesLeft(chunk, pos) / 8)
    return -1;

  values = {1.0,
            0.0,
            0.0,
            static_cast<double>(kDefaultLineBrightness),
            static_cast<double>(kDefaultIsoLevels),
            static_cast<double>(kDefaultGridStep),
            0.0,
            0.0,
            0.0,
            -1.0,
            1.0,
            0.0};
  for (int32_t i = 0; i < std::min<int32_t>(count, kValueCount); ++i)
    chunk.Get(&values[static_cast<size_t>(i)], pos + 8 * i);
  pos += 8 * count; // values beyond the ones this version knows are stepped over
  return readColumns(chunk, pos, ending, columns, taken);
}

int StateExtras::checkStateExtras(const IByteChunk& chunk, int pos, state::Ending ending)
{
  std::array<double, kValueCount> values{};
  std::vector<yarvo::ui::UserTabSlot> columns;
  bool taken = false;
  return parseStateExtras(chunk, pos, ending, values, columns, taken);
}

int StateExtras::readStateExtras(const IByteChunk& chunk, int pos)
{
  if (pos < 0)
    return pos;
  std::array<double, kValueCount> values{};
  std::vector<yarvo::ui::UserTabSlot> columns;
  bool taken = false;
  pos = parseStateExtras(chunk, pos, state::Ending::olderMayEndEarly, values, columns, taken);
  if (pos < 0)
    return -1; // nothing of a damaged piece is applied

  yarvo::morph::MorphController& morph = mHost.morphController();
  const bool editorOpen = mHost.editorView() != nullptr;
  if (!editorOpen)
  {
    // Checked as the float it is kept in, so that what is kept is what a later save writes.
    const double stored = values[kScale];
    const float scale = std::isfinite(stored) ? static_cast<float>(std::clamp(stored, -1.0, 21.0)) : 0.0f;
    mHost.restoreEditorView({scale > 0.0f && scale <= 20.0f ? scale : 1.0f, tabFromStored(values[kTab]),
                             values[kUserTabEditing] > 0.5, values[kStripCollapsed] > 0.5});
    morph.setLook({static_cast<float>(clampedOr(values[kLineBrightness], 0.0, 1.0, kDefaultLineBrightness)),
                   roundedClampedInt(values[kIsoLevels], yarvo::MorphViewPrefs::kMinIsoLevels,
                                     yarvo::MorphViewPrefs::kMaxIsoLevels, kDefaultIsoLevels),
                   static_cast<float>(clampedOr(values[kGridStep], yarvo::MorphViewPrefs::kMinGridStep,
                                                yarvo::MorphViewPrefs::kMaxGridStep, kDefaultGridStep))});
    morph.setFieldContrast(static_cast<float>(clampedOr(values[kDisplayContrast], 0.0, 1.0, 0.0)));
    // Each lock as the pad sets it: the lock rule after each.
    morph.setLockPosition(values[kLockPosition] > 0.5);
    morph.setLockSound(values[kLockSound] > 0.5);
  }
  // The preset manager takes factoryIndexFromStored(values[kFactoryIndex], ...) here, editor open
  // or not. The hover-help value is never applied: it belongs to the preferences.

  if (taken)
    for (yarvo::ui::UserTabSlot& column : columns)
      std::replace(column.begin(), column.end(), static_cast<int>(yarvo::par_main_pt_variation),
                   static_cast<int>(yarvo::par_main_pt_depth));
  mHost.restoreUserTabColumns(taken ? std::optional(std::move(columns)) : std::nullopt, editorOpen);
  return pos;
}

} // namespace yarvo

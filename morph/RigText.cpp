// See RigText.h.
#include "morph/RigText.h"

#include "vocab/Params.h"
#include "files/PlainText.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace yarvo::morph
{
namespace
{

/// The words of one line, taken one at a time.
class Words
{
public:
  // Each of word, number, integer and unsignedInteger uses up one word even when it does not
  // parse, so a failed read still moves the cursor past that word.
  explicit Words(std::string_view line)
    : mWords(splitWords(line))
  {}

  std::optional<std::string_view> word()
  {
    if (mNext >= mWords.size())
      return std::nullopt;
    return mWords[mNext++];
  }
  /// A finite number; not-a-number, infinities and words that are no number give none.
  std::optional<double> number()
  {
    const std::optional<std::string_view> w = word();
    if (!w)
      return std::nullopt;
    const std::optional<double> value = parseDoublePrefix(*w);
    if (!value || !std::isfinite(*value))
      return std::nullopt;
    return value;
  }
  std::optional<int> integer()
  {
    const std::optional<std::string_view> w = word();
    return w ? parseIntPrefix(*w) : std::nullopt;
  }
  std::optional<uint32_t> unsignedInteger()
  {
    const std::optional<std::string_view> w = word();
    if (!w)
      return std::nullopt;
    uint32_t value = 0;
    // std::from_chars refuses a leading minus sign and values above the uint32_t range, and both
    // give none; characters after the digits are ignored, so "12x" reads as 12.
    const auto [ptr, ec] = std::from_chars(w->data(), w->data() + w->size(), value);
    if (ec != std::errc{})
      return std::nullopt;
    return value;
  }

private:
  std::vector<std::string_view> mWords;
  size_t mNext = 0;
};

/// A number truncated to an int; the double is bounded first, so any finite value converts.
int truncated(double value) { return static_cast<int>(std::trunc(std::clamp(value, -1.0e6, 1.0e6))); }

// Guards every index into points, pointPresent, variation and depthPresent.
bool validPoint(int index) { return index >= 0 && index < kNumPoints; }

// The line counts as recognised once its number reads, even when the key is unknown, so "field foo
// 1" alone is enough for parseRigText to return a rig. Field values are taken as read, finite but
// not range-checked.
void readFieldLine(Words& words, ParsedRig& rig, bool& recognised)
{
  const std::optional<std::string_view> key = words.word();
  if (!key)
    return;
  const std::optional<double> value = words.number();
  if (!value)
    return;
  recognised = true;
  const double v = *value;
  if (*key == "sigma" || *key == "pointScale" || *key == "shapeContrast" || *key == "cutoffContrast")
  {
    rig.fieldsPresent = true;
    (*key == "sigma"               ? rig.sigma
         : *key == "pointScale"    ? rig.pointScale
         : *key == "shapeContrast" ? rig.shapeContrast
                                   : rig.cutoffContrast) = v;
  }
  else if (*key == "morphFieldLineBrightness" || *key == "isoBrightness")
  {
    rig.lookPresent = true;
    // Bounded as a double first so that the float conversion stays finite.
    rig.lineBrightness = static_cast<float>(std::clamp(v, -1.0e6, 1.0e6));
  }
  else if (*key == "isoLevels")
  {
    rig.lookPresent = true;
    rig.isoLevels = truncated(v);
  }
  else if (*key == "gridStep")
  {
    rig.lookPresent = true;
    rig.gridStep = static_cast<float>(std::clamp(v, -1.0e6, 1.0e6));
  }
  else if (*key == "model" || *key == "nnSamples")
  {
    // With "model 2.9" the model becomes 2, because truncated drops the fraction.
    rig.modelPresent = true;
    (*key == "model" ? rig.model : rig.nnSamples) = truncated(v);
  }
  else if (*key == "kernelTail" || *key == "tailPower" || *key == "neighborIndex" || *key == "nnRadius")
  {
    // The plain "neighborIndex" key fills the current model's single entry. The numbered keys
    // below fill the per-model table.
    rig.modelPresent = true;
    (*key == "kernelTail"          ? rig.kernelTail
         : *key == "tailPower"     ? rig.tailPower
         : *key == "neighborIndex" ? rig.neighborIndex
                                   : rig.nnRadius) = v;
  }
  else if (key->starts_with("neighborIndex"))
  {
    // An exact "neighborIndex" key never gets here because the branch above takes it, so the
    // digits here are never empty.
    const std::string_view digits = key->substr(std::string_view("neighborIndex").size());
    const std::optional<int> entry = parseWholeInt(digits);
    const bool allDigits =
        !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Only a plain run of decimal digits naming an entry below kNumFieldModels is taken, so
    // "neighborIndex3 1.5" sets entry 3 to 1.5. A sign or an entry out of range is ignored, but
    // the line still counts as recognised.
    if (allDigits && entry && *entry >= 0 && *entry < kNumFieldModels)
    {
      rig.neighborIndices[static_cast<size_t>(*entry)] = v;
      rig.neighborIndicesPresent = true;
      rig.modelPresent = true;
    }
  }
}

// The point is marked present as soon as its index reads, so "point 2" alone keeps point 2 at its
// MorphPoint defaults. Keys are read as key/value pairs, and a value that does not read ends the
// line, keeping the pairs already read.
void readPointLine(Words& words, ParsedRig& rig, bool& recognised)
{
  const std::optional<int> index = words.integer();
  if (!index || !validPoint(*index))
    return;
  MorphPoint& point = rig.points[static_cast<size_t>(*index)];
  rig.pointPresent[static_cast<size_t>(*index)] = true;
  recognised = true;
  while (const std::optional<std::string_view> key = words.word())
  {
    if (*key == "x" || *key == "y")
    {
      const std::optional<double> value = words.number();
      if (!value)
        return;
      (*key == "x" ? point.x : point.y) = *value;
    }
    else if (*key == "active")
    {
      const std::optional<int> value = words.integer();
      if (!value)
        return;
      point.active = *value != 0;
    }
    else if (*key == "mask")
    {
      const std::optional<uint32_t> value = words.unsignedInteger();
      if (!value)
        return;
      point.anchorMask = *value;
    }
    else if (!words.word())
      return;
  }
}

// All three words are read before any check. The line counts as recognised even when its key names
// no parameter.
void readValueLine(Words& words, ParsedRig& rig, bool& recognised)
{
  const std::optional<int> index = words.integer();
  const std::optional<std::string_view> key = words.word();
  const std::optional<double> value = words.number();
  if (!index || !key || !value || !validPoint(*index))
    return;
  recognised = true;
  const auto found = std::find(kParamKeys.begin(), kParamKeys.end(), *key);
  if (found == kParamKeys.end())
    return;
  // The key's position in kParamKeys is taken as the parameter index, matching the writer's
  // kParamKeys[row.param], so that table must stay in parameter order.
  const int param = static_cast<int>(found - kParamKeys.begin());
  const size_t point = static_cast<size_t>(*index);
  // A normalised value taken in is kept in 0..1.
  const double normalized = std::clamp(*value, 0.0, 1.0);
  // A parameter without a morph row stores nothing in the point's values; only variation and depth
  // are noted for it below.
  if (const int row = morphRowOf(param); row >= 0)
    rig.points[point].values[static_cast<size_t>(row)] = normalized;
  if (param == par_main_pt_variation)
    rig.variation[point] = normalized;
  if (param == par_main_pt_depth)
    rig.depthPresent[point] = true;
}

} // namespace

// Lines come out in a fixed order, with six decimals for each real number. When an option is off,
// the point scale is written as 1 and the contrasts as 0, the same start values ParsedRig uses.
std::vector<std::string> writeRigText(const MorphState& state, double x, double y, const RigLook& look,
                                      const RigTextOptions& options, int lastPoint)
{
  const MorphRig& rig = state.rig;
  std::vector<std::string> lines;
  lines.push_back(fmt::format("field sigma {:.6f}", rig.sigma));
  lines.push_back(fmt::format("field pointScale {:.6f}", options.livePointScale ? state.pointScale : 1.0));
  lines.push_back(fmt::format("field shapeContrast {:.6f}", options.liveShapeContrast ? rig.shapeContrast : 0.0));
  lines.push_back(fmt::format("field cutoffContrast {:.6f}", options.liveCutoffContrast ? rig.cutoffContrast : 0.0));
  lines.push_back(fmt::format("field morphFieldLineBrightness {:.6f}", look.lineBrightness));
  lines.push_back(fmt::format("field isoLevels {}", look.isoLevels));
  lines.push_back(fmt::format("field gridStep {:.6f}", look.gridStep));
  lines.push_back(fmt::format("user {:.6f} {:.6f}", x, y));
  if (options.withModel)
  {
    lines.push_back(fmt::format("field model {}", rig.model));
    lines.push_back(fmt::format("field kernelTail {:.6f}", rig.kernelTail));
    lines.push_back(fmt::format("field tailPower {:.6f}", rig.tailPower));
    // The model is clamped into the table's range before it is used as an index, so a stored model
    // out of range still writes an existing entry.
    lines.push_back(fmt::format("field neighborIndex {:.6f}",
                                rig.neighborIndex[static_cast<size_t>(std::clamp(rig.model, 0, kNumFieldModels - 1))]));
    for (int entry = 0; entry < kNumFieldModels; ++entry)
      lines.push_back(
          fmt::format("field neighborIndex{} {:.6f}", entry, rig.neighborIndex[static_cast<size_t>(entry)]));
    lines.push_back(fmt::format("field nnSamples {}", rig.nnSamples));
    lines.push_back(fmt::format("field nnRadius {:.6f}", rig.nnRadius));
  }
  // lastPoint is clamped into the valid point range, so -3 writes point 0 alone.
  const int last = std::clamp(lastPoint, 0, kNumPoints - 1);
  for (int i = 0; i <= last; ++i)
  {
    const MorphPoint& point = rig.points[static_cast<size_t>(i)];
    // The mask goes out as an unsigned decimal, the form unsignedInteger reads back.
    lines.push_back(fmt::format("point {} x {:.6f} y {:.6f} active {} mask {}", i, point.x, point.y,
                                point.active ? 1 : 0, point.anchorMask));
    for (const MorphParam& row : kMorphParams)
      lines.push_back(fmt::format("val {} {} {:.6f}", i, kParamKeys[static_cast<size_t>(row.param)],
                                  point.values[static_cast<size_t>(morphRowOf(row.param))]));
  }
  return lines;
}

std::optional<ParsedRig> parseRigText(const std::vector<std::string>& lines)
{
  ParsedRig rig;
  // Points that no line names keep the MorphPoint defaults.
  for (MorphPoint& point : rig.points)
    point = MorphPoint{};
  bool recognised = false;
  // Lines are read in order, so a later line overwrites what an earlier line set for the same key
  // or point.
  for (const std::string& line : lines)
  {
    Words words(line);
    const std::optional<std::string_view> first = words.word();
    if (!first)
      continue;
    if (*first == "field")
      readFieldLine(words, rig, recognised);
    else if (*first == "user")
    {
      const std::optional<double> x = words.number();
      const std::optional<double> y = words.number();
      // A user line counts only when both coordinates read; with one missing it is skipped whole.
      if (!x || !y)
        continue;
      rig.userPresent = true;
      rig.userX = *x;
      rig.userY = *y;
      recognised = true;
    }
    else if (*first == "point")
      readPointLine(words, rig, recognised);
    else if (*first == "val")
      readValueLine(words, rig, recognised);
  }
  // An empty list, or lines that are all blank or unread, give no rig.
  if (!recognised)
    return std::nullopt;
  return rig;
}

} // namespace yarvo::morph

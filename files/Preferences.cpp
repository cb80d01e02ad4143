// The module's preferences store. Runs on the UI thread and the host's creating and activating
// threads, never on the audio thread; every public call holds mMutex.
#include "files/Preferences.h"

#include "files/AppDataFolder.h"
#include "files/PlainText.h"
#include "files/TextFileIo.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

namespace yarvo
{

namespace
{

// Written as the first line of every save; load skips it like any other line that starts with '#',
// so it never becomes an entry.
constexpr std::string_view kFileHeader = "# preferences (auto-generated; key=value, editable)";
// Trimmed from both ends of each line and of each key and value; it holds '\r' so a file with CR
// LF line ends reads back the same as one with LF.
constexpr std::string_view kTrimSet = " \t\r\n";

bool boolFromText(const std::string& value)
{
  // The comparison is exact and case-sensitive: "0", "false", an empty value or "TRUE" all read as
  // false.
  return value == "1" || value == "true" || value == "yes" || value == "on";
}

double doubleFromText(const std::string* value, double def)
{
  if (value == nullptr)
    return def;
  // A value whose front does not parse gives the caller's default, just as a missing key does.
  return parseDoublePrefix(*value).value_or(def);
}

int intFromText(const std::string* value, int def)
{
  if (value == nullptr)
    return def;
  return parseIntPrefix(*value).value_or(def);
}

/// The file a save must replace: `path` itself, or the file its chain of symbolic links ends at
/// (a relative link counts from the link's folder), so the user's link stays a link. No value for
/// a chain that does not end (a loop) or cannot be read.
std::optional<std::filesystem::path> writeTarget(std::filesystem::path path)
{
  // Bounds the walk so that a loop of links ("a" to "b" to "a") ends with no value instead of
  // running forever; at most 41 paths are examined.
  constexpr int kMaxLinkHops = 40;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop)
  {
    std::error_code ec;
    // symlink_status looks at the link itself, not at what it points to; anything that is not a
    // link, including a path that does not exist yet, is the target, and the save then creates it.
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)))
      return path;
    const std::filesystem::path next = std::filesystem::read_symlink(path, ec);
    if (ec)
      return std::nullopt;
    // Example: a link in /home/u/cfg that points to "../sync/p.ini" continues at
    // /home/u/cfg/../sync/p.ini.
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return std::nullopt;
}

} // namespace

Preferences::Preferences(std::string path)
  : mPath(std::move(path))
{
  // load and setLocked expect mMutex to be held, as it is in every public call.
  std::lock_guard lock(mMutex);
  load();
  // A missing, zero or unparsable version marks the store as new; "1" is set in memory only and
  // reaches the disk with the next save.
  if (intFromText(find(pref::kPreferencesVersion), 0) == 0)
    setLocked(pref::kPreferencesVersion, "1");
}

Preferences& Preferences::instance()
{
  // A function-local static is built once, on the first call, and every later call returns the
  // same object; its path may be empty.
  static Preferences store(appDataPath(pref::kFileName));
  return store;
}

void Preferences::load()
{
  const std::optional<std::string> text = readWholeFile(mPath);
  if (!text)
  {
    // Something that is there but could not be read (too large, not a file, no permission) is
    // not ours to replace: the store keeps its changes in memory and saves nothing.
    std::error_code ec;
    const auto status = std::filesystem::status(pathFromUtf8(mPath), ec);
    // A missing file or an empty path leaves the flag false, so the first save creates the file;
    // any other state, including a status that cannot be taken, blocks every later save.
    mUnreadable = !mPath.empty() && status.type() != std::filesystem::file_type::not_found;
    return;
  }
  std::size_t start = 0;
  while (start < text->size())
  {
    std::size_t end = text->find('\n', start);
    if (end == std::string::npos)
      end = text->size();
    const std::string_view line = trimmed(std::string_view(*text).substr(start, end - start), kTrimSet);
    // At a last line with no line feed, end is the text size, so start passes the size and the
    // loop ends.
    start = end + 1;

    if (line.empty() || line.front() == '#' || line.front() == ';')
      continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
      continue;
    // Only the first '=' splits, so "k=a=b" stores "a=b" under "k". A repeated key replaces the
    // earlier value in its first position: "a=1", "b=2", "a=3" gives a=3 then b=2.
    setLocked(trimmed(line.substr(0, eq), kTrimSet), std::string(trimmed(line.substr(eq + 1), kTrimSet)));
  }
}

const std::string* Preferences::find(std::string_view key) const
{
  // A linear search over the vector keeps the file's order; the pointer is valid only until
  // mEntries next changes.
  for (const auto& [k, v] : mEntries)
    if (k == key)
      return &v;
  return nullptr;
}

bool Preferences::setLocked(std::string_view key, std::string value)
{
  // One entry is one line of the file: a line break would split it into a different entry.
  constexpr std::string_view kLineBreaks = "\r\n";
  // Refused before any lookup, so an existing value stays as it was; set() discards this false.
  if (key.find_first_of(kLineBreaks) != std::string_view::npos || value.find_first_of(kLineBreaks) != std::string::npos)
    return false;
  for (auto& [k, v] : mEntries)
    if (k == key)
    {
      v = std::move(value);
      return true;
    }
  // New keys go at the end, so a save keeps the file's order and adds new keys after it.
  mEntries.emplace_back(std::string(key), std::move(value));
  return true;
}

bool Preferences::saveLocked() const
{
  if (mPath.empty() || mUnreadable)
    return false;
  const std::optional<std::filesystem::path> target = writeTarget(pathFromUtf8(mPath));
  if (!target)
    return false;
  // The folder of a followed link can differ from mPath's folder. The result is not checked here;
  // writeFileAtomically needs the folder to exist.
  ensureFolder(utf8FromPath(target->parent_path()));
  std::string text(kFileHeader);
  text += '\n';
  for (const auto& [k, v] : mEntries)
    text.append(k).append("=").append(v).append("\n");
  return writeFileAtomically(utf8FromPath(*target), text);
}

bool Preferences::getBool(std::string_view key) const
{
  std::lock_guard lock(mMutex);
  const std::string* value = find(key);
  // A missing key reads as true.
  return value == nullptr || boolFromText(*value);
}

int Preferences::getInt(std::string_view key, int def) const
{
  std::lock_guard lock(mMutex);
  return intFromText(find(key), def);
}

double Preferences::getDouble(std::string_view key, double def) const
{
  std::lock_guard lock(mMutex);
  return doubleFromText(find(key), def);
}

std::string Preferences::getString(std::string_view key) const
{
  std::lock_guard lock(mMutex);
  const std::string* value = find(key);
  return value != nullptr ? *value : std::string{};
}

void Preferences::set(std::string_view key, std::string value)
{
  std::lock_guard lock(mMutex);
  setLocked(key, std::move(value));
}

bool Preferences::save() const
{
  std::lock_guard lock(mMutex);
  return saveLocked();
}

std::vector<std::pair<std::string, std::string>> Preferences::entries() const
{
  std::lock_guard lock(mMutex);
  // The copy is made under the lock, so the caller can go through it without holding mMutex.
  return mEntries;
}

bool Preferences::hoverHelp() const { return getBool(pref::kHoverHelp); }

bool Preferences::storeHoverHelp(bool on)
{
  std::lock_guard lock(mMutex);
  setLocked(pref::kHoverHelp, on ? "1" : "0");
  return saveLocked();
}

double Preferences::uiScale() const
{
  const double scale = getDouble(pref::kUiScale, 1.0);
  // Example: stored values "0", "-2" and "25" all give 1.0; so does NaN, because both comparisons
  // fail for it.
  return (scale > 0.0 && scale <= 20.0) ? scale : 1.0;
}

bool Preferences::storeUiScale(double scale)
{
  std::lock_guard lock(mMutex);
  // Stored without the range check; uiScale applies the range when the value is read.
  setLocked(pref::kUiScale, formatFixed6(scale));
  return saveLocked();
}

MorphViewPrefs Preferences::morphView() const
{
  const MorphViewPrefs defaults;
  std::lock_guard lock(mMutex);
  MorphViewPrefs view;
  // Each key falls back to its own default and is then clamped, so an out-of-range value is pulled
  // to the nearest bound: iso_levels=20 reads as 14, grid_step=0.01 as 0.02.
  view.lineBrightness = static_cast<float>(
      std::clamp(doubleFromText(find(pref::kMorphFieldLineBrightness), defaults.lineBrightness), 0.0, 1.0));
  view.isoLevels = std::clamp(intFromText(find(pref::kIsoLevels), defaults.isoLevels), MorphViewPrefs::kMinIsoLevels,
                              MorphViewPrefs::kMaxIsoLevels);
  view.gridStep = std::clamp(static_cast<float>(doubleFromText(find(pref::kGridStep), defaults.gridStep)),
                             MorphViewPrefs::kMinGridStep, MorphViewPrefs::kMaxGridStep);
  return view;
}

bool Preferences::storeMorphView(const MorphViewPrefs& view)
{
  std::lock_guard lock(mMutex);
  setLocked(pref::kMorphFieldLineBrightness, formatFixed6(view.lineBrightness));
  setLocked(pref::kIsoLevels, std::to_string(view.isoLevels));
  setLocked(pref::kGridStep, formatFixed6(view.gridStep));
  return saveLocked();
}

std::string Preferences::presetDir() const
{
  const std::string value = getString(pref::kPresetDir);
  if (value.empty())
    return {};
  std::filesystem::path folder = pathFromUtf8(value);
  std::error_code ec;
  // The error-code form turns a missing or unreadable folder into an empty result instead of an
  // exception.
  if (!std::filesystem::is_directory(folder, ec))
    return {};
  // make_preferred turns the separators into the native ones (backslashes on Windows).
  return utf8FromPath(folder.make_preferred());
}

bool Preferences::storePresetDir(const std::string& folder)
{
  std::lock_guard lock(mMutex);
  // Short-circuits: a folder text with a line break is not stored, and then nothing is saved.
  return setLocked(pref::kPresetDir, folder) && saveLocked();
}

} // namespace yarvo

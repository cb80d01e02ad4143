// The module's preferences store: key=value text in "preferences.ini" of the application-data
// folder, shared by every plug-in instance of the loaded module. UI thread and the host's
// creating and activating threads; never the audio thread. Every call takes the store's lock,
// so instances on different threads cannot corrupt it; each save writes the whole store, so the
// last save wins.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace yarvo
{

namespace pref
{
inline constexpr std::string_view kHoverHelp = "hover_help";
inline constexpr std::string_view kUiScale = "ui_scale";
inline constexpr std::string_view kMorphFieldLineBrightness = "morph_field_line_brightness";
inline constexpr std::string_view kIsoLevels = "iso_levels";
inline constexpr std::string_view kGridStep = "grid_step";
inline constexpr std::string_view kPresetDir = "preset_dir";
inline constexpr std::string_view kPreferencesVersion = "preferences_version";
inline constexpr std::string_view kFileName = "preferences.ini";
} // namespace pref

/// The morph field view's look settings, read and written together. Their ranges hold wherever
/// they are set or read: preferences, state, rig files and the morph pad's sliders; the start
/// values here are the look of every place that holds one (MorphViewPrefs{}).
struct MorphViewPrefs
{
  static constexpr int kMinIsoLevels = 1;
  static constexpr int kMaxIsoLevels = 14;
  static constexpr float kMinGridStep = 0.02f;
  static constexpr float kMaxGridStep = 0.5f;

  float lineBrightness = 0.42f; ///< 0 to 1
  int isoLevels = 6; ///< 1 to 14
  float gridStep = 1.0f / 11.0f; ///< 0.02 to 0.5
};

class Preferences
{
public:
  /// A store on the file at `path`, loaded from it. An empty path (no application-data folder)
  /// gives a store that reads nothing and never writes.
  explicit Preferences(std::string path);

  /// The module's one store on "preferences.ini" in the application-data folder, made on first
  /// use (safe against concurrent first calls) and destroyed without saving at unload.
  static Preferences& instance();

  const std::string& path() const { return mPath; }

  /// Missing key: true; else true exactly for "1", "true", "yes" and "on".
  bool getBool(std::string_view key) const;
  /// An optional "-" and decimal digits from the front of the value; else `def`.
  int getInt(std::string_view key, int def) const;
  /// The longest floating-point prefix of the value (after white space); else `def`.
  double getDouble(std::string_view key, double def) const;
  /// The value, or empty for a missing key.
  std::string getString(std::string_view key) const;

  /// Replaces the value of `key` in place or appends the pair. Nothing is written to disk. A key or
  /// value holding a line break cannot be stored as one line and is ignored.
  void set(std::string_view key, std::string value);
  /// Writes the whole store to its file (creating the folder); true once it is on the disk. A file
  /// that is a symbolic link is written at the link's target, and the link stays. A file that was
  /// there but could not be read at load (too large, not a regular file) is never replaced: the
  /// store then keeps its changes in memory only and every save is false.
  bool save() const;

  /// The (key, value) pairs in first-seen order.
  std::vector<std::pair<std::string, std::string>> entries() const;

  // ---- the product's keys, with their defaults and ranges ----
  bool hoverHelp() const;
  /// Sets "hover_help" to "1" or "0" and saves.
  bool storeHoverHelp(bool on);

  /// The editor scale: the stored number when above 0 and at most 20, else 1.0.
  double uiScale() const;
  /// Sets "ui_scale" (six decimals) and saves.
  bool storeUiScale(double scale);

  MorphViewPrefs morphView() const;
  /// Sets the three morph view keys together and saves once.
  bool storeMorphView(const MorphViewPrefs& view);

  /// The stored preset folder in native form when it names an existing folder, else empty.
  std::string presetDir() const;
  /// Sets "preset_dir" and saves.
  bool storePresetDir(const std::string& folder);

private:
  using Entries = std::vector<std::pair<std::string, std::string>>;

  void load();
  const std::string* find(std::string_view key) const;
  bool setLocked(std::string_view key, std::string value);
  bool saveLocked() const;

  const std::string mPath;
  mutable std::mutex mMutex;
  Entries mEntries;
  bool mUnreadable = false; ///< the file was there but could not be read: never written
};

} // namespace yarvo

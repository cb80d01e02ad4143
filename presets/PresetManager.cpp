// The preset manager's list side: folders, the recursive scan, sorting, identities and names.
// UI thread. Only the error-code forms of std::filesystem are used, so nothing throws into the host.
#include "presets/PresetManager.h"

#include "framework/os/AtomicFileWrite.h"
#include "framework/plugin/FxpProgram.h"
#include "framework/plugin/PluginBase.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace yarvo
{

namespace fs = std::filesystem;

namespace
{

std::string utf8Of(const fs::path& path) { return Utf8FromPath(path); }

// Error-code overload: a filesystem error, like an empty path, simply yields false.
bool isFolder(const std::string& path)
{
  std::error_code ec;
  return !path.empty() && fs::is_directory(PathFromUtf8(path), ec);
}

bool isRegularFile(const std::string& path)
{
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(PathFromUtf8(path), ec);
}

/// Byte order on unsigned characters, a prefix before the texts that extend it.
bool bytesLess(const std::string& a, const std::string& b)
{
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // Comparing as unsigned makes bytes above 0x7F, as in UTF-8 sequences, sort after ASCII
    // whatever the signedness of char.
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

/// The same folder, written either way (separators, a trailing separator, "." parts).
bool samePath(const std::string& a, const std::string& b)
{
  const auto normal = [](const std::string& p) {
    std::string generic = p;
#ifdef _WIN32
    // Backslashes become slashes first so both spellings normalise to the same path.
    std::replace(generic.begin(), generic.end(), '\\', '/');
#endif
    fs::path result = PathFromUtf8(generic).lexically_normal();
    // Normalising "a/b/" leaves an empty filename; dropping it makes "a/b/" equal "a/b".
    if (!result.has_filename() && result.has_parent_path())
      result = result.parent_path();
    return result;
  };
  return normal(a) == normal(b);
}

std::string stemOf(const std::string& path) { return utf8Of(PathFromUtf8(path).stem()); }
// The folder name is the parent's last component, used as a category and in display names.
std::string folderOf(const std::string& path) { return utf8Of(PathFromUtf8(path).parent_path()); }
std::string folderNameOf(const std::string& path) { return utf8Of(PathFromUtf8(path).parent_path().filename()); }

} // namespace

std::string toNativePath(std::string_view path)
{
  std::string result(path);
#ifdef _WIN32
  // Only Windows rewrites separators; elsewhere the text comes back unchanged.
  std::replace(result.begin(), result.end(), '/', '\\');
#endif
  return result;
}

PresetManager::PresetManager(PluginBase& owner, std::string_view presetFolder, int depth)
  : mPlugin(&owner),
    mDefaultFolder(toNativePath(presetFolder)),
    mHistoryDepth(std::max(1, depth))
{
  // Slots named "empty" are left out, so a factory list index can differ from its slot;
  // mFactorySlots maps list index to slot.
  for (int slot = 0; slot < mPlugin->NPresets(); ++slot)
    if (mPlugin->GetPreset(slot)->mName != "empty")
      mFactorySlots.push_back(slot);
  // The default folder comes first, with an empty label and no plug-in ID check, so its files are
  // categorised by subfolder only.
  mFolders.push_back({mDefaultFolder, "", false});
  scanFolder(mFolders.front());
  sortUserPresets();
  // The baseline is taken last, after the user list is scanned and sorted.
  mBaseline = snapshot();
}

// Appends every not-yet-listed .fxp regular file under the folder, unsorted, and returns how many
// it added; callers sort afterwards.
int PresetManager::scanFolder(const Folder& folder)
{
  if (!isFolder(folder.path))
    return 0;
  const fs::path root = PathFromUtf8(folder.path);
  std::error_code ec;
  // If the root cannot be resolved, canonicalRoot stays empty and every file gets just the folder
  // label as category.
  const fs::path canonicalRoot = fs::weakly_canonical(root, ec);
  int added = 0;
  // Directory links are not followed, so a link loop cannot trap the walk.
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  // The walk ends at the first iterator error, keeping the files added so far.
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
  {
    const fs::directory_entry& entry = *it;
    std::error_code statusError;
    // symlink_status makes a link to a file count as not regular, so linked files are skipped too.
    if (!fs::is_regular_file(entry.symlink_status(statusError)) || statusError)
      continue;
    // The extension test is case-sensitive: "Pad.FXP" is not listed.
    if (entry.path().extension() != ".fxp")
      continue;
    const std::string path = utf8Of(entry.path());
    // An added folder lists a file whose header names this plug-in, even when the rest of the file
    // is damaged: such a file is listed and marked when it fails to load.
    if (folder.checkPluginId)
    {
      const std::optional<FxpHeader> header = ReadFxpFileHeader(path);
      if (!header || !header->NamesPlugin(mPlugin->GetUniqueID()))
        continue;
    }
    // Duplicates are matched by exact path text; a file reached from two folders keeps the
    // category from the first scan.
    if (path.empty() ||
        std::any_of(mUserPresets.begin(), mUserPresets.end(), [&](const UserPreset& p) { return p.path == path; }))
      continue;

    std::error_code relError;
    const fs::path canonicalFolder = fs::weakly_canonical(entry.path().parent_path(), relError);
    std::string relative;
    if (!relError && !canonicalRoot.empty())
      relative = utf8Of(fs::path(canonicalFolder.lexically_relative(canonicalRoot).generic_u8string()));
    std::replace(relative.begin(), relative.end(), '\\', '/');
    std::string category;
    if (relative.empty() || relative == ".")
      category = folder.label;
    else
      category = folder.label.empty() ? relative : folder.label + "/" + relative;

    mUserPresets.push_back({path, utf8Of(entry.path().stem()), std::move(category)});
    ++mUserListGeneration;
    ++added;
  }
  return added;
}

// Trailing separators are trimmed only for the existence check and the label; the folder is stored
// and matched under the text as given, and re-adding it only picks up files not yet listed.
int PresetManager::addFolder(const std::string& path)
{
  fs::path trimmed = PathFromUtf8(path);
  // The last condition stops at a root such as "/", whose parent is itself.
  while (!trimmed.has_filename() && trimmed.has_parent_path() && trimmed != trimmed.parent_path())
    trimmed = trimmed.parent_path();
  const std::string trimmedText = utf8Of(trimmed);
  if (!isFolder(trimmedText))
    return 0;
  // The current folder changes even when the scan finds nothing new.
  setCurrentFolder(path);
  if (std::none_of(mFolders.begin(), mFolders.end(), [&](const Folder& f) { return f.path == path; }))
    mFolders.push_back({path, utf8Of(trimmed.filename()), true});
  const auto it = std::find_if(mFolders.begin(), mFolders.end(), [&](const Folder& f) { return f.path == path; });
  // The folder was just ensured above, so this search always finds it.
  return scanFolder(*it);
}

void PresetManager::sortUserPresets()
{
  ++mUserListGeneration;
  // Category bytes first, then name; an empty category sorts before all others, and equal keys
  // keep scan order.
  std::stable_sort(mUserPresets.begin(), mUserPresets.end(), [](const UserPreset& a, const UserPreset& b) {
    if (a.category != b.category)
      return bytesLess(a.category, b.category);
    return bytesLess(a.name, b.name);
  });
}

void PresetManager::rescan()
{
  std::string currentPath;
  if (isUserIndex(mCurrentIndex))
    currentPath = mUserPresets[static_cast<size_t>(mCurrentIndex - factoryCount())].path;
  mUserPresets.clear();
  ++mUserListGeneration;
  for (const Folder& folder : mFolders)
    scanFolder(folder);
  sortUserPresets();
  if (!currentPath.empty())
  {
    const auto it = std::find_if(mUserPresets.begin(), mUserPresets.end(),
                                 [&](const UserPreset& p) { return p.path == currentPath; });
    // If the file vanished, nothing is current any more; factory indices never move here.
    mCurrentIndex = it == mUserPresets.end() ? -1 : factoryCount() + static_cast<int>(it - mUserPresets.begin());
  }
}

bool PresetManager::isDefaultFolder(const std::string& folder) const
{
  return !mDefaultFolder.empty() && samePath(folder, mDefaultFolder);
}

int PresetManager::findOrAddUserPreset(const std::string& path)
{
  const auto it =
      std::find_if(mUserPresets.begin(), mUserPresets.end(), [&](const UserPreset& p) { return p.path == path; });
  if (it != mUserPresets.end())
    return static_cast<int>(it - mUserPresets.begin());
  // A file met outside a scan takes its parent folder's name as category, or none in the default
  // folder; it is appended unsorted.
  const std::string category = isDefaultFolder(folderOf(path)) ? std::string{} : folderNameOf(path);
  mUserPresets.push_back({path, stemOf(path), category});
  ++mUserListGeneration;
  // Returns a user-list index; callers add factoryCount() for a list index.
  return userCount() - 1;
}

int PresetManager::indexOfIdentity(const PatchIdentity& identity)
{
  if (identity.kind == PatchIdentity::kFactory)
  {
    // Factory presets are matched by full name first; the stored index is used only when no name
    // matches and it is in range.
    for (int i = 0; i < factoryCount(); ++i)
      if (mPlugin->GetPreset(mFactorySlots[static_cast<size_t>(i)])->mName == identity.name)
        return i;
    return identity.index >= 0 && identity.index < factoryCount() ? identity.index : -1;
  }
  if (identity.kind == PatchIdentity::kUserFile)
  {
    // Identities come from stored states, so the name is outside input: only local preset files
    // are looked at (no network share is contacted while a project loads).
    const std::string& path = identity.name;
    // Case-sensitive suffix test with at least one character before ".fxp".
    const bool fxp = path.size() > 4 && path.compare(path.size() - 4, 4, ".fxp") == 0;
    const bool networkPath =
        path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
    if (!fxp || networkPath || !isRegularFile(path))
      return -1;
    // May append the file to the user list, which is why this method is not const.
    return factoryCount() + findOrAddUserPreset(path);
  }
  return -1;
}

int PresetManager::listIndexOfFactorySlot(int slot) const
{
  const auto found = std::find(mFactorySlots.begin(), mFactorySlots.end(), slot);
  return found == mFactorySlots.end() ? -1 : static_cast<int>(found - mFactorySlots.begin());
}

PresetManager::PatchIdentity PresetManager::identityAt(int listIndex) const
{
  // Identities built from list positions are never marked modified; currentIdentity sets that
  // flag.
  if (listIndex >= 0 && listIndex < factoryCount())
    return {PatchIdentity::kFactory, mPlugin->GetPreset(mFactorySlots[static_cast<size_t>(listIndex)])->mName,
            listIndex, false};
  if (isUserIndex(listIndex))
    return {PatchIdentity::kUserFile, mUserPresets[static_cast<size_t>(listIndex - factoryCount())].path, -1, false};
  return {};
}

PresetManager::PatchIdentity PresetManager::currentIdentity() const
{
  PatchIdentity identity = identityAt(mCurrentIndex);
  // Modified when an edit is pending or isModified() says so.
  identity.modified = mPending || isModified();
  return identity;
}

PresetManager::PatchIdentity PresetManager::identityForFile(const std::string& path)
{
  // The file is not checked for existence; an empty path gives a kNone identity.
  if (path.empty())
    return {};
  return {PatchIdentity::kUserFile, path, -1, false};
}

std::pair<std::string, std::string> PresetManager::splitCategory(std::string_view text)
{
  // Only the first slash splits: "Bass/Deep/Sub" gives category "Bass" and name "Deep/Sub"; no
  // slash gives an empty category.
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos)
    return {std::string{}, std::string(text)};
  return {std::string(text.substr(0, slash)), std::string(text.substr(slash + 1))};
}

std::string PresetManager::currentName() const
{
  if (mCurrentIndex >= 0 && mCurrentIndex < factoryCount())
    return splitCategory(mPlugin->GetPreset(mFactorySlots[static_cast<size_t>(mCurrentIndex)])->mName).second;
  if (isUserIndex(mCurrentIndex))
    return mUserPresets[static_cast<size_t>(mCurrentIndex - factoryCount())].name;
  return {};
}

std::string PresetManager::currentCategory() const
{
  if (mCurrentIndex >= 0 && mCurrentIndex < factoryCount())
    return splitCategory(mPlugin->GetPreset(mFactorySlots[static_cast<size_t>(mCurrentIndex)])->mName).first;
  if (isUserIndex(mCurrentIndex))
    return mUserPresets[static_cast<size_t>(mCurrentIndex - factoryCount())].category;
  return {};
}

std::string PresetManager::displayName(const PatchIdentity& identity) const
{
  // Factory names are returned whole, category included.
  if (identity.kind == PatchIdentity::kFactory)
    return identity.name;
  if (identity.kind != PatchIdentity::kUserFile || identity.name.empty())
    return {};
  const std::string folder = folderOf(identity.name);
  const std::string folderName = folderNameOf(identity.name);
  if (isDefaultFolder(folder) || folderName.empty())
    return stemOf(identity.name);
  // For "/u/Leads/Saw.fxp" outside the default folder this gives "Leads/Saw"; inside it, just
  // "Saw".
  return folderName + "/" + stemOf(identity.name);
}

std::vector<PresetManager::ListEntry> PresetManager::listEntries() const
{
  std::vector<ListEntry> rows;
  rows.reserve(static_cast<size_t>(listSize()));
  // Factory rows come first, so each row's position equals its list index; user rows follow with
  // the damaged flag looked up by path.
  for (int i = 0; i < factoryCount(); ++i)
  {
    auto [category, name] = splitCategory(mPlugin->GetPreset(mFactorySlots[static_cast<size_t>(i)])->mName);
    rows.push_back({i, std::move(category), std::move(name), true});
  }
  for (int j = 0; j < userCount(); ++j)
  {
    const UserPreset& preset = mUserPresets[static_cast<size_t>(j)];
    rows.push_back({factoryCount() + j, preset.category, preset.name, false, mDamagedFiles.count(preset.path) > 0});
  }
  return rows;
}

void PresetManager::setCurrentFolder(std::string path)
{
  std::string native = toNativePath(path);
  // Compared after conversion, so on Windows "a/b" and "a\b" count as the same folder and the hook
  // fires only on a real change.
  if (native == mCurrentFolder)
    return;
  mCurrentFolder = std::move(native);
  if (mHooks.folderChanged)
    mHooks.folderChanged(mCurrentFolder);
}

bool PresetManager::isDamaged(int listIndex) const
{
  // Always false for factory indices; damage is tracked per user file path.
  return isUserIndex(listIndex) &&
      mDamagedFiles.count(mUserPresets[static_cast<size_t>(listIndex - factoryCount())].path) > 0;
}

bool PresetManager::userFileReadable(const std::string& path) const
{
  // The whole program is read and discarded; only whether it loads for this plug-in's ID matters.
  return ReadFxpProgramFile(path, mPlugin->GetUniqueID()).has_value();
}

} // namespace yarvo

// Sounds of the morph points: the start sounds of a new instance, randomize and mutate while the
// morph is on, presets (list entries and ".fxp" files) taken into the selected points, and one
// point's sound or the sound heard at the morph position saved as an ordinary preset. UI thread.
#pragma once

#include "morph/MorphController.h"
#include "morph/PresetSound.h"
#include "presets/PresetManager.h"

#include <string>

namespace yarvo::morph
{

/// Routes presets and ".fxp" files into points and writes point sounds as presets. A plain pair of
/// pointers, cheap to make where it is needed.
class MorphFileRouter
{
public:
  MorphFileRouter(IMorphHost& plugin, IMorphPointSink& sink)
    : plugin(&plugin),
      sink(&sink)
  {}

  /// The preset manager's apply hook while the morph is on: the preset's sound goes into the
  /// selected points among 0 to 5, built over the first of them. True only when points were
  /// written; false (nothing changed) when the sink does not accept points, no selected point can
  /// take a sound, there is no preset manager or the preset does not read.
  bool routePresetToPoints(const PresetManager::PresetSource& source);
  /// The pad's load action: the file's sound into the points of mask among 0 to 5 (whatever the
  /// lock), built over the first of them. False when nothing was written.
  bool loadPointsFromFile(unsigned mask, const std::string& path);
  /// A point's sound (captured when the user asked) as an ordinary preset with the morph off;
  /// parameters a CC binding owns keep their own values. True when the file was written.
  bool savePointSoundToFile(const MorphPoint& point, const std::string& path);
  /// What the user hears at the morph position (the edit point alone while one is edited, the
  /// blended filter shape) as an ordinary preset.
  bool saveBlendToFile(const std::string& path);
  /// The pad's bake: what the user hears (as saveBlendToFile takes it) into the points of mask
  /// among 0 to 5, as one undo step with an empty identity.
  void bakeHeardSound(unsigned mask);

  /// The dialogs of the pad's actions; they do nothing without an editor.
  void promptSaveBlendToFile();
  void promptLoadPointsFromFile(unsigned mask);
  void promptSavePointToFile(int point);

  IMorphHost* plugin;
  IMorphPointSink* sink;
};

} // namespace yarvo::morph

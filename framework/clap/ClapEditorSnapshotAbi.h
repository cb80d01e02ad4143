// A private extension of our modules: renders the plug-in's editor into a PNG file without any
// display, for korvel-host's screenshot command. Main thread.
#pragma once

#include "framework/clap/ClapCoreAbi.h"

extern "C"
{

#define KORVEL_EXT_EDITOR_SNAPSHOT "io.YarvoAudio.editor-snapshot"

  typedef struct korvel_plugin_editor_snapshot
  {
    /// Renders the open editor (created through clap.gui, with or without a window), or else a
    /// temporary one, into a PNG file at path. False when there is no editor or the file cannot be
    /// written.
    bool (*render_png)(const clap_plugin_t* plugin, const char* path);
  } korvel_plugin_editor_snapshot_t;

} // extern "C"

// Where a parameter change comes from; handed to OnParamChange.
#pragma once

enum EParamSource
{
  kReset = 0, ///< the framework passes every parameter once (activation)
  kHost = 1, ///< host automation, on the audio thread
  kPresetRecall = 2, ///< state, preset and undo reads
  kUI = 3, ///< editor edits, on the UI thread
  kDelegate = 4 ///< set by the plug-in's own code (for example a bound MIDI controller)
};

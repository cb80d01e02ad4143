// One framework preset slot: a name and a state chunk. A slot that holds no preset keeps the name
// "empty". Filled on the UI thread while the plug-in is built.
#pragma once

#include "framework/plugin/IByteChunk.h"

#include <string>

struct IPreset
{
  bool mInitialized = false;
  std::string mName = "empty";
  IByteChunk mChunk;
};

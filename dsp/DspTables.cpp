// Runs on whichever thread loads the library or first constructs an engine; never on the audio
// thread (the engine and ladder constructors call it, their processing never does).
#include "dsp/DspTables.h"

#include "dsp/FastExp2.h"
#include "dsp/Saturation.h"

#include <mutex>

void initDspTables()
{
  static std::once_flag once;
  std::call_once(once, [] {
    initSaturationTables();
    initExp2Table();
  });
}

namespace {

// Builds the tables at load when this object file is linked in. It always is whenever the engine
// or the ladder is, because their constructors reference initDspTables.
const bool kTablesBuiltAtLoad = [] {
  initDspTables();
  return true;
}();

} // namespace

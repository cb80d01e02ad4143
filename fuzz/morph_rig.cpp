// Fuzzes the reader of morph rig files and rig clipboard text (the same sectioned text). A refused
// text changes nothing of the instance's state; an accepted one writes a rig text that applies to
// the same rig again.
#include "FuzzSupport.h"

#include "morph/MorphController.h"
#include "morph/MorphPersistence.h"
#include "morph/RigText.h"

#include <cstdint>
#include <string>

using namespace korvel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  SharedPlugin& shared = SharedPlugin::get();
  yarvo::morph::MorphController& controller = *shared.plugin->mMorphController;

  if (!yarvo::morph::applyRigText(controller, text))
  {
    require(stateOf(*shared.plugin) == shared.reference);
    return 0;
  }
  require(yarvo::morph::textHasRig(text));
  // The written rig read back and applied again (without a second undo step) gives the same rig.
  const yarvo::YarvoFile written = yarvo::morph::buildRigFile(controller);
  const auto again = yarvo::YarvoFile::parse(written.toString());
  require(again.has_value());
  const auto parsed = yarvo::morph::parseRigText(again->section(yarvo::morph::kRigSection));
  require(parsed.has_value());
  yarvo::morph::applyRig(controller, *parsed);
  require(yarvo::morph::buildRigFile(controller) == written);
  shared.reset();
  return 0;
}

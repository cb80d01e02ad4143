// See Korvel.h.
#include "core/Korvel.h"

#include "vocab/KorvelIdentity.h"
#include "core/ParamDefinitions.h"
#include "core/ParamDisplay.h"
#include "vocab/Params.h"
#include "core/HoverHelp.h"
#include "files/Preferences.h"
#include "presets/PresetManager.h"

#include <memory>
#include <string>

// The build keeps assertions in every build type (the fuzz and ThreadSanitizer builds included):
// they guard the invariants those builds are there to exercise.
#ifdef NDEBUG
#error "assertions are off in this build type; CMakeLists.txt must strip NDEBUG from it"
#endif
#include <vector>

Korvel::Korvel(const InstanceInfo& info)
  : PluginBase(yarvo::makePluginConfig())
{
  (void)info; // the wrapper keeps what it needs of the instance record
  // The members are built first, in the order Korvel.h declares them: the CC state and mediator,
  // the note trackers, the audio driver (its engine, settings records and MIDI queue), the state
  // codec and extras piece and the editor's controller. Then, each step relying on those before it:
  // - the hover-help switch from the preferences;
  yarvo::hoverHelpEnabled = yarvo::Preferences::instance().hoverHelp();
  // - the parameters from their table, and which CC rows take normalised depths;
  initializeParams();
  // - the CC file object with its hooks;
  initializeCc();
  resetValueCaches();
  // - the morph controller with its points placed, and its look from the preferences;
  mMorphController = std::make_unique<yarvo::morph::MorphController>(*this);
  mMorphController->placeStartPoints();
  mMorphController->setLook(yarvo::Preferences::instance().morphView()); // clamped to its ranges
  // - the editor's layout and the framework's makers of its graphics and window;
  installEditor();
  // - the factory and seed presets, then the preset manager with its hooks;
  initializePresets();
  createPresetManager();
  // - the morph points' start sounds, published once, and a seed preset as the start sound;
  mMorphController->seedInitialPoints();
  loadStartPreset();
  // - the first undo baseline: the finished instance (morph points included), not a state from
  //   the middle of construction.
  mPresetManager->resetBaseline();
}

Korvel::~Korvel() = default;

uint32_t Korvel::GetParamHostId(int paramIdx) const
{
  return paramIdx >= 0 && paramIdx < yarvo::kNumParams ? yarvo::kParamIds[static_cast<size_t>(paramIdx)] : 0;
}

int Korvel::GetParamIdxFromHostId(uint32_t hostId) const { return yarvo::paramIndexFromId(hostId); }

void Korvel::initializeParams()
{
  using namespace yarvo;
  for (int i = 0; i < kNumParams; ++i)
  {
    const ResolvedParamDef resolved = paramDefinition(i);
    const ParamDef& def = resolved.def;
    IParam* param = GetParam(i);
    const char* name = resolved.name.c_str();
    switch (def.kind)
    {
      case ParamKind::Double:
        param->InitDouble(name, def.defaultValue, def.minValue, def.maxValue, def.step, "", def.flags, "",
                          def.powExponent > 0.0 ? IParam::ShapePowCurve(def.powExponent) : IParam::ShapeLinear());
        break;
      case ParamKind::Int:
        param->InitInt(name, static_cast<int>(def.defaultValue), static_cast<int>(def.minValue),
                       static_cast<int>(def.maxValue), "", def.flags, "");
        break;
      case ParamKind::Enum:
        param->InitEnum(name, static_cast<int>(def.defaultValue),
                        std::vector<std::string>(def.texts.begin(), def.texts.end()), "", def.flags, "");
        break;
      case ParamKind::Bool:
        param->InitBool(name, def.defaultValue > 0.5, "", def.flags, "", def.texts[0], def.texts[1]);
        break;
    }
    param->SetDisplayFunc(params::displayFuncFor(def.display));
    param->SetParseFunc(params::parseFuncFor(def.display));
  }

  for (int row = 0; row < kNumCcModParams; ++row)
  {
    const IParam* param = GetParam(kCcModParams[static_cast<size_t>(row)].param);
    mCcState.setModulatesNormalized(row, param->GetShapeKind() != IParam::EShapeKind::Linear);
  }
}

void Korvel::OnRestoreState()
{
  PluginBase::OnRestoreState(); // every value to the editor
  mStateCodec.afterRestore();
}

void Korvel::OnReset()
{
  resetValueCaches();
  mAudio.reset();
  mHostInfo.reset(GetSampleRate(), GetSamplePos());
  mHostInfoChanged.store(true);
  mEditor.requestSync();
  RequestIdleTick();
}

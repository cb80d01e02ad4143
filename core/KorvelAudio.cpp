// Korvel's side of the audio driver's host interface (yarvo::audio::IAudioHost): one-line forwards
// to the framework's processing setup and to the plug-in's members, and whether the patch can read
// a break table (breakMayTakeTable, asked at activation and at a load, on the main thread). Audio
// thread (the setup calls also on the host's setup thread). The editor takes the host information
// block through its own seam (takeHostInfo, KorvelEditorHost.cpp).
#include "core/Korvel.h"

int Korvel::blockSize() const { return GetBlockSize(); }
double Korvel::sampleRate() const { return GetSampleRate(); }
int Korvel::maxChannels(ERoute route) const { return MaxNChannels(route); }
int Korvel::channelsConnected(ERoute route) const { return NChannelsConnected(route); }
double Korvel::samplePos() const { return GetSamplePos(); }
int64_t Korvel::steadyFrame() const { return GetTimeInfo().mSteadyFrame; }
bool Korvel::outputQuiet() const { return OutputIsQuiet(); }
void Korvel::setOutputQuiet(bool quiet) { SetOutputQuiet(quiet); }
void Korvel::setLatency(int samples) { SetLatency(samples); }
yarvo::HostInfo& Korvel::hostInfo() { return mHostInfo; }
std::atomic<bool>& Korvel::hostInfoChanged() { return mHostInfoChanged; }
bool Korvel::morphPlaying() const { return morphActive(); }
void Korvel::prepareMorphAudio() { mMorphController->prepareAudioCopy(); }
bool Korvel::breakMayTakeTable() const
{
  // The morph on (as in every new instance), whatever its points hold: a new instance's points are
  // drawn at random, and a host may load its state after activating it. Were the reservation to
  // follow the points, about one new instance in 300 would play the stage itself where its twin
  // reads the table, and a ringing loop carries that difference far above the table's bound. A
  // load asks before its values reach the morph: the switch it leaves is the parameter read, unless
  // the preset manager puts the morph state from before the load back after it.
  const bool morphKept = mPresetManager && mPresetManager->keepingMorph();
  if (morphActive() || (!morphKept && GetParam(yarvo::par_morph_active)->Value() > 0.5))
    return true;
  // The engine's character is the parameter's less its field's offset, as the driver hands it over.
  constexpr double offset = yarvo::audio::kDspFields[yarvo::audio::DspFieldRow(yarvo::par_break_character).row].offset;
  const double level = ccModulatedValue(yarvo::par_break_intensity, GetParam(yarvo::par_break_intensity)->Value());
  const double character = ccModulatedValue(yarvo::par_break_character, GetParam(yarvo::par_break_character)->Value());
  return level > 0.0 && BreakTable::characterMayTabulate(character - offset);
}
const yarvo::morph::Values* Korvel::morphBlock(yarvo::morph::MorphAudioBlend& shapes)
{
  return mMorphController->processAudioBlock(shapes) ? &mMorphController->audioState().blend : nullptr;
}
void Korvel::controlChange(const IMidiMsg& msg) { dispatchControlChange(msg); }
bool Korvel::controlChangeSetsParam(const IMidiMsg& msg) { return mCCMediator.setsParameter(msg); }
double Korvel::ccModulated(int param, double plainValue) const { return ccModulatedValue(param, plainValue); }

// Stand-ins for the controller's start sounds and its morph block of the state chunk, until those
// are built on the controller itself: the points keep the sound the plug-in had when they were
// placed, and the morph block is written and read by korvel::MorphStandIn, whose fields are copied
// from and back into the controller around each call. UI thread.
#include "morph/MorphController.h"

#include "core/Korvel.h"

#include <algorithm>

namespace yarvo::morph
{
namespace
{

void copyToStandIn(const MorphController& c, korvel::MorphStandIn& s)
{
  const MorphState& state = c.state();
  const MorphRig& rig = state.rig;
  s.sigma = rig.sigma;
  s.pointScale = state.pointScale;
  s.shapeContrast = rig.shapeContrast;
  s.model = rig.model;
  s.kernelTail = rig.kernelTail;
  s.tailPower = rig.tailPower;
  s.neighborIndex = rig.neighborIndex;
  s.nnSamples = rig.nnSamples;
  s.nnRadius = rig.nnRadius;
  s.cutoffContrast = rig.cutoffContrast;
  s.snapRadius = rig.snapRadius;
  s.teleportSnapRadius = rig.teleportSnapRadius;
  s.selection = state.selection;
  s.editPoint = rig.editPoint;
  for (size_t i = 0; i < rig.points.size(); ++i)
  {
    const MorphPoint& from = rig.points[i];
    korvel::MorphPointStandIn& to = s.points[i];
    to.x = from.x;
    to.y = from.y;
    to.active = from.active;
    to.anchorMask = from.anchorMask;
    to.values = from.values;
    s.identities[i] = c.pointIdentities[i];
  }
}

void copyFromStandIn(const korvel::MorphStandIn& s, MorphController& c)
{
  MorphState& state = c.state();
  MorphRig& rig = state.rig;
  rig.sigma = s.sigma;
  state.pointScale = s.pointScale;
  rig.shapeContrast = s.shapeContrast;
  rig.model = s.model;
  rig.kernelTail = s.kernelTail;
  rig.tailPower = s.tailPower;
  rig.neighborIndex = s.neighborIndex;
  rig.nnSamples = s.nnSamples;
  rig.nnRadius = s.nnRadius;
  rig.cutoffContrast = s.cutoffContrast;
  rig.snapRadius = s.snapRadius;
  rig.teleportSnapRadius = s.teleportSnapRadius;
  state.selection = s.selection & kAllPointsMask;
  state.updateEditPoint();
  for (size_t i = 0; i < rig.points.size(); ++i)
  {
    const korvel::MorphPointStandIn& from = s.points[i];
    MorphPoint& to = rig.points[i];
    to.x = from.x;
    to.y = from.y;
    to.active = from.active;
    to.anchorMask = from.anchorMask;
    for (size_t r = 0; r < to.values.size(); ++r)
      to.values[r] = std::isfinite(from.values[r]) ? std::clamp(from.values[r], 0.0, 1.0) : 0.0;
    c.pointIdentities[i] = s.identities[i];
  }
}

} // namespace

void MorphController::seedInitialPoints() { publish(); }

bool MorphController::serializeMorph(IByteChunk& chunk) const
{
  copyToStandIn(*this, plugin->mMorphStandIn);
  return plugin->mMorphStandIn.serializeMorph(chunk);
}

int MorphController::unserializeMorph(const IByteChunk& chunk, int startPos)
{
  copyToStandIn(*this, plugin->mMorphStandIn);
  const int pos = plugin->mMorphStandIn.unserializeMorph(chunk, startPos, *plugin);
  copyFromStandIn(plugin->mMorphStandIn, *this);
  return pos;
}

} // namespace yarvo::morph

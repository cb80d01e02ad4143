// The editor's two namespaces: korvel::ui holds the editor pieces known by that name (the control
// tags, the frequency and control-value knobs, the readouts, the tooltip controls, the look's
// colours); every other editor name lives in yarvo::ui. korvel::ui builds on yarvo::ui and sees
// its names; code in yarvo::ui names a korvel::ui piece in full. Declarations only; no thread.
#pragma once

namespace yarvo::ui
{}

namespace korvel::ui
{
using namespace yarvo::ui;
}

// The editor's two namespaces: korvel::ui holds the editor pieces known by that name (the control
// tags, the frequency and control-value knobs, the readouts, the tooltip controls, the look's
// colours); every other editor name lives in yarvo::ui. Each sees the other's names, and
// korvel::ui sees yarvo's. Declarations only; no thread.
#pragma once

namespace yarvo::ui
{}

namespace korvel::ui
{
using namespace yarvo::ui;
}

namespace yarvo::ui
{
using namespace korvel::ui;
}

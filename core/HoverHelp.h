// The process-wide hover-help switch: one flag shared by every instance, loaded from the
// preferences by each constructor and changed by the editor's hover-help toggle. UI thread.
#pragma once

namespace yarvo
{

inline bool hoverHelpEnabled = true;

} // namespace yarvo

// Opening a connection to the X server. A busy server's listening socket can refuse a connection
// for a moment (the connect fails with EAGAIN when its backlog is full), which Xlib reports as if
// there were no server at all; the open is therefore tried a few times before giving up.
#pragma once

struct _XDisplay;

namespace os
{

/// The display named by name (or by DISPLAY when null), or null when no connection could be made
/// within about a quarter of a second. Any thread.
_XDisplay* OpenX11Display(const char* name = nullptr);

} // namespace os

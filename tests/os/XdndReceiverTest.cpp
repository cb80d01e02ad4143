// The dropped "text/uri-list" becomes local UTF-8 paths. (The protocol itself is tested on a
// real window in tests/window.)
#include <gtest/gtest.h> // before the X headers, whose macros (None, Bool) clash with it

#include "framework/os/XdndReceiver.h"

namespace
{
TEST(XdndReceiverTest, UriListsBecomeLocalPaths)
{
  const struct
  {
    std::string list;
    std::vector<std::string> paths;
  } cases[] = {
      {"file:///tmp/a.fxp\r\n", {"/tmp/a.fxp"}},
      {"file:///tmp/K%C3%B6rvel%20presets/x%2Fy.fxp", {"/tmp/Körvel presets/x/y.fxp"}},
      {"file://localhost/a\nfile:/b\n", {"/a", "/b"}},
      {"# comment\r\nhttp://example.org/x\r\nfile://other-host/c\r\nfile:///d\r\n", {"/d"}},
      {"file:///bad%zzname%4", {"/bad%zzname%4"}},
      {"file:///nul%00byte\nfile://\nfile:relative\n", {}},
      {"", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(os::PathsFromUriList(c.list), c.paths) << c.list;
}
} // namespace

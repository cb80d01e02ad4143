// See XdndReceiver.h.
#include "framework/os/XdndReceiver.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace os
{
namespace
{
// The version written into the XdndAware property, where sources look for the protocol version
// this window speaks.
constexpr long kXdndVersion = 5;

// Returns the value of one hexadecimal digit in either case, or -1 for any other character;
// percentDecode takes -1 as "not an escape".
int hexValue(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Replaces each "%" followed by two hex digits with the byte they form: "a%2Fb" gives "a/b"
// (2*16+15 = 47). A "%" without two hex digits after it is copied as it stands.
std::string percentDecode(std::string_view s)
{
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i)
  {
    // The bound i + 2 < size keeps both digit reads inside the view, so a "%" in the last two
    // characters stays literal.
    if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0)
    {
      out.push_back(static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2])));
      i += 2;
    }
    else
      out.push_back(s[i]);
  }
  return out;
}
} // namespace

std::vector<std::string> PathsFromUriList(std::string_view list)
{
  std::vector<std::string> paths;
  size_t start = 0;
  while (start < list.size())
  {
    size_t end = list.find('\n', start);
    if (end == std::string_view::npos)
      end = list.size();
    std::string_view line = list.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
      line.remove_suffix(1);
    if (line.empty() || line[0] == '#' || line.substr(0, 5) != "file:")
      continue;
    std::string_view rest = line.substr(5);
    if (rest.substr(0, 2) == "//")
    {
      rest.remove_prefix(2);
      // The first '/' after "//" ends the host, so a URI with a host but no path is dropped.
      const size_t slash = rest.find('/');
      if (slash == std::string_view::npos)
        continue;
      const std::string_view host = rest.substr(0, slash);
      if (!host.empty() && host != "localhost")
        continue; // a file on another machine
      rest.remove_prefix(slash);
    }
    if (rest.empty() || rest[0] != '/')
      continue;
    std::string path = percentDecode(rest);
    // A decoded "%00" would put a zero byte inside the path, so such entries are dropped.
    if (path.find('\0') != std::string::npos)
      continue;
    paths.push_back(std::move(path));
  }
  return paths;
}

XdndReceiver::XdndReceiver(Display* display, Window window, DropFunc onDrop)
  : mDisplay(display),
    mWindow(window),
    mOnDrop(std::move(onDrop))
{
  // Interned with only_if_exists False, so each atom exists after the call even when no other
  // client has named it yet.
  mAware = XInternAtom(display, "XdndAware", False);
  mEnter = XInternAtom(display, "XdndEnter", False);
  mPosition = XInternAtom(display, "XdndPosition", False);
  mStatus = XInternAtom(display, "XdndStatus", False);
  mLeave = XInternAtom(display, "XdndLeave", False);
  mDrop = XInternAtom(display, "XdndDrop", False);
  mFinished = XInternAtom(display, "XdndFinished", False);
  mSelection = XInternAtom(display, "XdndSelection", False);
  mTypeList = XInternAtom(display, "XdndTypeList", False);
  mActionCopy = XInternAtom(display, "XdndActionCopy", False);
  mUriList = XInternAtom(display, "text/uri-list", False);
  // The selection owner writes the dropped list into this property of our window; HandleEvent
  // reads it and deletes it.
  mProperty = XInternAtom(display, "KORVEL_DROP", False);
  const Atom version = kXdndVersion;
  XChangeProperty(display, window, mAware, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&version), 1);
}

// Ends the session: messages from a source are ignored until the next XdndEnter.
void XdndReceiver::Reset()
{
  mSource = None;
  mAcceptable = false;
}

void XdndReceiver::SendToSource(Atom type, long l1, long l2)
{
  if (mSource == None)
    return;
  XEvent reply{};
  reply.xclient.type = ClientMessage;
  reply.xclient.display = mDisplay;
  reply.xclient.window = mSource;
  reply.xclient.message_type = type;
  reply.xclient.format = 32;
  reply.xclient.data.l[0] = static_cast<long>(mWindow);
  reply.xclient.data.l[1] = l1;
  // XdndFinished carries the action in the third word, while XdndStatus carries it in the last
  // word.
  reply.xclient.data.l[2] = type == mFinished ? l2 : 0; // status: an empty "no more positions" rectangle
  reply.xclient.data.l[3] = 0;
  reply.xclient.data.l[4] = type == mStatus ? l2 : 0;
  XSendEvent(mDisplay, mSource, False, NoEventMask, &reply);
  // Flushes at once so the reply does not sit in the output buffer until the next request.
  XFlush(mDisplay);
}

bool XdndReceiver::HandleEvent(const XEvent& event)
{
  // This is the answer to the XConvertSelection made on XdndDrop. The source has written the list
  // into mProperty, or it reports property None when the conversion failed.
  if (event.type == SelectionNotify && event.xselection.requestor == mWindow &&
      event.xselection.selection == mSelection)
  {
    std::vector<std::string> paths;
    if (event.xselection.property != None)
    {
      Atom type = None;
      int format = 0;
      unsigned long count = 0, remaining = 0;
      unsigned char* data = nullptr;
      // Delete True removes the property as it is read. The length counts 32-bit units, so up to
      // 64 MiB is asked for.
      if (XGetWindowProperty(mDisplay, mWindow, mProperty, 0, 0x1000000, True, AnyPropertyType, &type, &format, &count,
                             &remaining, &data) == Success &&
          data)
      {
        // For format 8, count is the number of bytes.
        if (format == 8)
          paths = PathsFromUriList(std::string_view(reinterpret_cast<const char*>(data), count));
        XFree(data);
      }
    }
    // Finished is sent before Reset, because Reset clears mSource and SendToSource would then send
    // nothing. An empty list reports the drop as not accepted.
    SendToSource(mFinished, paths.empty() ? 0 : 1, paths.empty() ? None : static_cast<long>(mActionCopy));
    Reset();
    // The callback runs last, after the source has its answer. It gets the point from the last
    // XdndPosition.
    if (!paths.empty() && mOnDrop)
      mOnDrop(paths, mX, mY);
    return true;
  }
  if (event.type != ClientMessage || event.xclient.window != mWindow)
    return false;
  const XClientMessageEvent& msg = event.xclient;
  const Window source = static_cast<Window>(msg.data.l[0]);
  if (msg.message_type == mEnter)
  {
    mSource = source;
    // The version is the top byte of the second word: 0x05000001 gives version 5, and bit 0 set
    // means more than three types.
    mVersion = static_cast<int>((static_cast<unsigned long>(msg.data.l[1]) >> 24) & 0xFF);
    mAcceptable = false;
    if (msg.data.l[1] & 1)
    {
      // More than three types: the source lists them in a property of its window.
      Atom type = None;
      int format = 0;
      unsigned long count = 0, remaining = 0;
      unsigned char* data = nullptr;
      // The property belongs to the source's window, so it is read without deleting it; at most
      // 1024 atoms are looked at.
      if (XGetWindowProperty(mDisplay, source, mTypeList, 0, 1024, False, XA_ATOM, &type, &format, &count, &remaining,
                             &data) == Success &&
          data)
      {
        const Atom* types = reinterpret_cast<const Atom*>(data);
        mAcceptable = std::find(types, types + count, mUriList) != types + count;
        XFree(data);
      }
    }
    else
      for (int i = 2; i < 5; ++i)
        mAcceptable |= static_cast<Atom>(msg.data.l[i]) == mUriList;
    return true;
  }
  // Messages from a window other than the entered source, or outside a session, are claimed but
  // ignored.
  if (source != mSource || mSource == None)
    return msg.message_type == mPosition || msg.message_type == mDrop || msg.message_type == mLeave;
  if (msg.message_type == mPosition)
  {
    // x is packed in the high 16 bits and y in the low 16: 0x012C00C8 gives x 300 and y 200, which
    // are then translated into our window's pixels.
    const int rootX = static_cast<int>((static_cast<unsigned long>(msg.data.l[2]) >> 16) & 0xFFFF);
    const int rootY = static_cast<int>(static_cast<unsigned long>(msg.data.l[2]) & 0xFFFF);
    Window child;
    XTranslateCoordinates(mDisplay, DefaultRootWindow(mDisplay), mWindow, rootX, rootY, &mX, &mY, &child);
    SendToSource(mStatus, mAcceptable ? 1 : 0, mAcceptable ? static_cast<long>(mActionCopy) : None);
    return true;
  }
  if (msg.message_type == mLeave)
  {
    Reset();
    return true;
  }
  if (msg.message_type == mDrop)
  {
    if (!mAcceptable)
    {
      SendToSource(mFinished, 0, None);
      Reset();
      return true;
    }
    const Time time = mVersion >= 1 ? static_cast<Time>(msg.data.l[2]) : CurrentTime;
    // mSource is kept, because the list arrives later as a SelectionNotify and Finished is sent
    // from there.
    XConvertSelection(mDisplay, mSelection, mUriList, mProperty, mWindow, time);
    XFlush(mDisplay);
    return true;
  }
  return false;
}

} // namespace os

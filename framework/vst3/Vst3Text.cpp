// See Vst3Text.h.
#include "framework/vst3/Vst3Text.h"

namespace vst3
{
namespace
{
constexpr char32_t kReplacement = 0xFFFD;

/// Decodes one code point at text[i], advancing i; kReplacement for a malformed sequence.
char32_t decodeUtf8(const unsigned char* text, size_t& i)
{
  // Bytes below 0x80 are single-byte ASCII and stand for themselves.
  const unsigned char lead = text[i++];
  if (lead < 0x80)
    return lead;
  int extra = 0;
  char32_t cp = 0;
  if ((lead & 0xE0) == 0xC0)
  {
    extra = 1;
    cp = lead & 0x1F;
  }
  else if ((lead & 0xF0) == 0xE0)
  {
    extra = 2;
    cp = lead & 0x0F;
  }
  else if ((lead & 0xF8) == 0xF0)
  {
    extra = 3;
    cp = lead & 0x07;
  }
  else
    return kReplacement;
  for (int k = 0; k < extra; ++k)
  {
    // The byte that fails this test is not consumed, so the next decode starts at it, and a
    // terminator stays visible to the caller's loop.
    if ((text[i] & 0xC0) != 0x80) // also stops at the terminator
      return kReplacement;
    cp = (cp << 6) | (text[i++] & 0x3F);
  }
  // Rejects overlong forms. For example, C0 80 decodes to 0, which is below 0x80 and so becomes
  // the replacement character.
  static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return kReplacement;
  return cp;
}
} // namespace

void ToUtf16(const char* text, Utf16* dest, int capacity)
{
  if (capacity <= 0)
    return;
  int n = 0;
  // A null text is read as an empty string.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text ? text : "");
  for (size_t i = 0; bytes[i];)
  {
    const char32_t cp = decodeUtf8(bytes, i);
    if (cp >= 0x10000)
    {
      // One unit is always kept for the terminator, and a surrogate pair is never split: with
      // capacity 3, only one pair fits.
      if (n + 2 > capacity - 1)
        break;
      // U+1F600 minus 0x10000 is 0xF600; shifting right by 10 gives 0x3D, so the high unit is
      // D83D, and the low 10 bits 0x200 give DE00.
      dest[n++] = static_cast<Utf16>(0xD800 + ((cp - 0x10000) >> 10));
      dest[n++] = static_cast<Utf16>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    else
    {
      if (n + 1 > capacity - 1)
        break;
      dest[n++] = static_cast<Utf16>(cp);
    }
  }
  dest[n] = 0;
}

std::string FromUtf16(const Utf16* text, int maxUnits)
{
  std::string out;
  if (!text)
    return out;
  for (int i = 0; i < maxUnits && text[i]; ++i)
  {
    char32_t cp = text[i];
    // A high surrogate is joined with the next unit only when that unit lies within maxUnits and
    // is a low surrogate; otherwise it becomes U+FFFD below.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < maxUnits && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    else if (cp >= 0xD800 && cp <= 0xDFFF)
      cp = kReplacement;
    if (cp < 0x80)
      out += static_cast<char>(cp);
    else if (cp < 0x800)
    {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

} // namespace vst3

// The resource fonts compiled into the library (see cmake/Fonts.cmake). Read-only data, safe on
// any thread; the faces made from it (FontLibrary) are UI-thread only.
#pragma once

struct EmbeddedFont
{
  const char* fileName; ///< the resource's file name, e.g. "RobotoMono-Regular.ttf"
  const unsigned char* begin;
  const unsigned char* end;
};

extern const EmbeddedFont kEmbeddedFonts[];
extern const int kNumEmbeddedFonts;

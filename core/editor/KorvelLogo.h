// The editor's logo, carried inside the module as an SVG text: a ladder of four resonant peaks
// over a stroke, in the accent colour on a transparent ground. Constant data, read by the layout (UI
// thread).
#pragma once

#include <string_view>

inline constexpr std::string_view kKorvelLogoSvg =
    R"SVG(<svg xmlns="http://www.w3.org/2000/svg" width="54" height="200" viewBox="0 0 54 200">
  <g fill="none" stroke="#5f37c8" stroke-width="3" stroke-linecap="round" stroke-linejoin="round">
    <path d="M10 170 L10 30"/>
    <path d="M10 60 Q28 40 44 60"/>
    <path d="M10 90 Q28 70 44 90"/>
    <path d="M10 120 Q28 100 44 120"/>
    <path d="M10 150 Q28 130 44 150"/>
  </g>
  <circle cx="44" cy="170" r="5" fill="#9b85d4"/>
</svg>)SVG";

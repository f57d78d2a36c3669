// Colours given as Windows colour values (0x00BBGGRR), the form the window's looks are written in.
#pragma once

#include <cstdint>

#include <QColor>

namespace app {

inline QColor FromWindowsColor(uint32_t value) {
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

inline constexpr uint32_t kWindowColor = 0xA56E3A;     // the main window and the link labels
inline constexpr uint32_t kSkyBlue = 0xF0CAA6;         // clSkyBlue: categories, selected module
inline constexpr uint32_t kInfoBk = 0xE1FFFF;          // clInfoBk: buttons and the About panel
inline constexpr uint32_t kLinkHoverColor = 0x800000;  // navy under the mouse
// clBackground is the desktop's colour; the classic desktop blue is what the labels were drawn for.
inline constexpr uint32_t kDesktopBackground = 0xA56E3A;

}  // namespace app

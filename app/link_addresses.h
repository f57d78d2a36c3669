// The web addresses behind the About panel's link labels, chosen by the label's tag.
#pragma once

#include <QString>

namespace app {

inline constexpr int kFirstLinkTag = 1;
inline constexpr int kLastLinkTag = 11;

// Tags 1 and 2 (the maker's site and its module documentation) and 3 (the author's site) lead
// to the documentation installed with the program; 4 to 11 to programs for character LCDs.
// Any other tag gives an empty address.
[[nodiscard]] QString LinkAddress(int tag, const QString& docsDirectory);

// Captions of the link labels, by tag.
[[nodiscard]] QString LinkCaption(int tag);

// The folder of the installed documentation: <prefix>/share/doc/lcdtest next to the program's
// bin folder, else the install prefix it was configured with, else the source tree's copy.
[[nodiscard]] QString DocsDirectory();

}  // namespace app

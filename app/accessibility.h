// What screen readers see of the window's own widgets: the categorised lists as trees of named
// items that can be selected and pressed, the picture as a named graphic, the About links as
// links that can be pressed.
#pragma once

#include "app/category_buttons.h"

class QAccessibleInterface;

namespace app {

// Installs the interfaces' factory once; later calls do nothing.
void InstallAccessibility();

// The accessible item of a list's category caption (button -1) or button; null when the list
// has no such item shown.
[[nodiscard]] QAccessibleInterface* AccessibleItem(CategoryButtons* list, ButtonRef item);

// Told by the list when its content, cursor, selection or a category's state changes.
void NotifyAccessibleReset(CategoryButtons* list);
void NotifyAccessibleFocus(CategoryButtons* list, ButtonRef item);
void NotifyAccessibleSelection(CategoryButtons* list, ButtonRef previous, ButtonRef current);
void NotifyAccessibleExpansion(CategoryButtons* list, int category);

}  // namespace app

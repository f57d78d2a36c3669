// Accessible interfaces of the categorised lists, the picture and the About links.
#include "app/accessibility.h"

#include <map>
#include <utility>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QPointer>

#include "app/about_panel.h"
#include "app/main_window.h"
#include "app/picture_box.h"
#include "app/virtual_display_pane.h"

namespace app {
namespace {

class ListAccessible;

// Declared ahead because ItemAccessible::parent needs the list's interface, while ListAccessible
// itself creates the ItemAccessible objects.
ListAccessible* ListInterface(CategoryButtons* list);

// A ref exists when its category index is in range and it is either a caption or a button of an
// expanded category. Buttons of collapsed categories therefore count as absent and drop out of the
// tree.
bool Exists(const CategoryButtons& list, ButtonRef ref) {
  const auto& categories = list.Categories();
  if (ref.category < 0 || ref.category >= static_cast<int>(categories.size())) return false;
  if (ref.IsCaption()) return true;
  return !categories[ref.category].collapsed && ref.button < categories[ref.category].buttons.size();
}

// A category of a list with a caption is an item of its own, its buttons are its children;
// the buttons of a category without one (the action bar's) stand directly in the list.
bool HasCaptionItem(const CategoryButtons& list, int category) {
  return !list.Categories()[category].caption.isEmpty();
}

// One accessible item per caption or button. It is addressed by (category, button) rather than by
// a QObject, so object() returns null. It also offers press and focus actions.
class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  ItemAccessible(CategoryButtons* list, ButtonRef ref) : list_(list), ref_(ref) {}

  // list_ is a QPointer, which turns null once the list is destroyed, so an item that outlives its
  // list reports invalid.
  bool isValid() const override { return list_ != nullptr && Exists(*list_, ref_); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }

  QAccessibleInterface* parent() const override;
  int childCount() const override {
    // Only a caption of an expanded category has children: that category's buttons.
    if (!isValid() || !ref_.IsCaption() || list_->IsCollapsed(ref_.category)) return 0;
    return static_cast<int>(list_->Categories()[ref_.category].buttons.size());
  }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    // Children come from the list interface's cache through AccessibleItem, so repeated calls
    // return the same interface.
    return AccessibleItem(list_, {ref_.category, index});
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (int i = 0; i < childCount(); ++i) {
      // Comparing pointers works because ListAccessible::Item hands out one cached interface per
      // (category, button).
      if (AccessibleItem(list_, {ref_.category, i}) == child) return i;
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i) {
      QAccessibleInterface* item = child(i);
      if (item->rect().contains(x, y)) return item;
    }
    return nullptr;
  }
  QAccessibleInterface* focusChild() const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    if (!isValid() || t != QAccessible::Name) return {};
    const ButtonCategory& category = list_->Categories()[ref_.category];
    return ref_.IsCaption() ? category.caption : category.buttons[ref_.button];
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!isValid()) return {};
    // The list's rectangles are already shifted by the scroll offset into viewport coordinates;
    // they are mapped to the global screen coordinates that accessibility rects use.
    const QRect r = ViewportRect();
    return QRect(list_->viewport()->mapToGlobal(r.topLeft()), r.size());
  }

  QAccessible::Role role() const override {
    // A list that selects while navigating reads as a tree of tree items. Otherwise captions read
    // as groupings and buttons as push buttons, which matches the Tree or ToolBar role
    // ListAccessible gives the list.
    if (list_ && !list_->Look().selectOnNavigate) {
      return ref_.IsCaption() ? QAccessible::Grouping : QAccessible::PushButton;
    }
    return QAccessible::TreeItem;
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.focusable = true;
    s.focused = list_->hasFocus() && list_->CurrentItem() == ref_;
    // An item scrolled out of the viewport is reported as offscreen.
    s.offscreen = !list_->viewport()->rect().intersects(ViewportRect());
    if (ref_.IsCaption()) {
      s.expandable = true;
      s.expanded = !list_->IsCollapsed(ref_.category);
      s.collapsed = list_->IsCollapsed(ref_.category);
    } else if (list_->Look().selectOnNavigate) {
      s.selectable = true;
      s.selected = list_->SelectedButton() == ref_;
    }
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override {
    return {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::setFocusAction()};
  }
  void doAction(const QString& name) override {
    if (!isValid()) return;
    // Focus goes to the list first, then the cursor moves to the item and the list scrolls to show
    // it.
    if (name == QAccessibleActionInterface::setFocusAction()) {
      list_->setFocus(Qt::OtherFocusReason);
      list_->SetCurrentItem(ref_);
      list_->EnsureVisible(ref_);
    } else if (name == QAccessibleActionInterface::pressAction()) {
      // Same rule as a mouse click: a caption becomes the cursor only in a list that selects while
      // navigating. Activate then clicks a button or toggles a caption.
      if (ref_.IsValid() || list_->Look().selectOnNavigate) list_->SetCurrentItem(ref_);
      list_->Activate(ref_);
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  ButtonRef Ref() const { return ref_; }

 private:
  QRect ViewportRect() const {
    return ref_.IsCaption() ? list_->CaptionRect(ref_.category) : list_->ButtonRect(ref_);
  }

  QPointer<CategoryButtons> list_;
  ButtonRef ref_;
};

// The list's own interface. Its item interfaces are registered with QAccessible and remembered in
// items_ by their Id, and Reset deletes them.
class ListAccessible : public QAccessibleWidget {
 public:
  explicit ListAccessible(CategoryButtons* list)
      : QAccessibleWidget(list, list->Look().selectOnNavigate ? QAccessible::Tree : QAccessible::ToolBar) {}
  // The registered item interfaces are deleted together with the list's interface.
  ~ListAccessible() override { Reset(); }

  CategoryButtons* List() const { return static_cast<CategoryButtons*>(widget()); }

  // The list's direct children: captions, and the buttons of categories without one.
  std::vector<ButtonRef> TopEntries() const {
    // Example: category A with a caption and three buttons, then an expanded category B without a
    // caption and two buttons, give {A,-1}, {B,0}, {B,1}.
    std::vector<ButtonRef> entries;
    const auto& categories = List()->Categories();
    for (int c = 0; c < static_cast<int>(categories.size()); ++c) {
      if (HasCaptionItem(*List(), c)) {
        entries.push_back({c, -1});
      } else if (!categories[c].collapsed) {
        for (int b = 0; b < categories[c].buttons.size(); ++b) entries.push_back({c, b});
      }
    }
    return entries;
  }

  // The entries are rebuilt on every call, so the count follows collapsing and content changes
  // with no cache to update.
  int childCount() const override { return static_cast<int>(TopEntries().size()); }
  QAccessibleInterface* child(int index) const override {
    const std::vector<ButtonRef> entries = TopEntries();
    if (index < 0 || index >= static_cast<int>(entries.size())) return nullptr;
    return Item(entries[index]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const std::vector<ButtonRef> entries = TopEntries();
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
      if (Item(entries[i]) == child) return i;
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    CategoryButtons* list = List();
    // QAccessible passes global coordinates; HitAt expects viewport ones.
    const HitResult hit = list->HitAt(list->viewport()->mapFromGlobal(QPoint(x, y)));
    if (hit.kind == HitResult::Kind::None) return nullptr;
    QAccessibleInterface* item = Item({hit.category, hit.kind == HitResult::Kind::Button ? hit.button : -1});
    if (item == nullptr) return nullptr;
    // Answer with the direct child that holds the point.
    QAccessibleInterface* parent = item->parent();
    // A point on a button inside a captioned category answers with that caption, which is the
    // list's direct child.
    return parent == this ? item : parent;
  }
  QAccessibleInterface* focusChild() const override {
    return List()->hasFocus() ? Item(List()->CurrentItem()) : nullptr;
  }

  // Creates and registers one interface per existing ref the first time it is asked for; later
  // calls fetch it back by Id. A ref that no longer exists yields null.
  QAccessibleInterface* Item(ButtonRef ref) const {
    if (!Exists(*List(), ref)) return nullptr;
    const std::pair<int, int> key{ref.category, ref.button};
    const auto found = items_.find(key);
    if (found != items_.end()) return QAccessible::accessibleInterface(found->second);
    auto* item = new ItemAccessible(List(), ref);
    items_.emplace(key, QAccessible::registerAccessibleInterface(item));
    return item;
  }

  void Reset() {
    // After a content change the cached refs may name different buttons, so every interface is
    // deleted; new ones are made on demand.
    for (const auto& [key, id] : items_) QAccessible::deleteAccessibleInterface(id);
    items_.clear();
  }

 private:
  // Mutable so the const child lookups can fill the cache.
  mutable std::map<std::pair<int, int>, QAccessible::Id> items_;
};

QAccessibleInterface* ItemAccessible::parent() const {
  if (!list_) return nullptr;
  ListAccessible* listInterface = ListInterface(list_);
  // A button of a captioned category hangs under its caption's item; captions and the buttons of
  // caption-less categories hang under the list.
  if (ref_.IsValid() && HasCaptionItem(*list_, ref_.category)) return listInterface->Item({ref_.category, -1});
  return listInterface;
}

class PictureAccessible : public QAccessibleWidget {
 public:
  explicit PictureAccessible(QWidget* picture) : QAccessibleWidget(picture, QAccessible::Graphic) {}
};

class LinkAccessible : public QAccessibleWidget {
 public:
  explicit LinkAccessible(LinkLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

  QString text(QAccessible::Text t) const override {
    const QString text = QAccessibleWidget::text(t);
    // With no accessible name set, the link reads as its visible caption.
    if (t == QAccessible::Name && text.isEmpty()) return static_cast<LinkLabel*>(widget())->text();
    return text;
  }
  QStringList actionNames() const override {
    return QStringList(QAccessibleActionInterface::pressAction()) + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    if (name == QAccessibleActionInterface::pressAction()) {
      // The press action runs the same Activate as a click or Enter.
      static_cast<LinkLabel*>(widget())->Activate();
    } else {
      QAccessibleWidget::doAction(name);
    }
  }
};

// Qt names a drop-down by its current text on Linux; one given a name of its own keeps it, and
// its choice is its value.
class NamedComboAccessible : public QAccessibleWidget {
 public:
  explicit NamedComboAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    const auto* box = static_cast<QComboBox*>(widget());
    // The name comes from accessibleName alone, so an unnamed box reads with an empty name.
    if (t == QAccessible::Name) return box->accessibleName();
    if (t == QAccessible::Value) return box->currentText();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override {
    return QStringList(QAccessibleActionInterface::showMenuAction()) + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    if (name == QAccessibleActionInterface::showMenuAction()) {
      static_cast<QComboBox*>(widget())->showPopup();
    } else {
      QAccessibleWidget::doAction(name);
    }
  }
};

// The pane's own drop-downs; those of dialogs keep Qt's interface.
bool InPane(const QWidget* widget) {
  // Walks up the parent chain, so a drop-down nested at any depth inside a VirtualDisplayPane
  // counts.
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (qobject_cast<const VirtualDisplayPane*>(w) != nullptr) return true;
  }
  return false;
}

// QAccessible asks the factory for each object that needs an interface; a null return leaves Qt's
// own interface in place.
QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (auto* list = qobject_cast<CategoryButtons*>(object)) return new ListAccessible(list);
  if (auto* picture = qobject_cast<PictureBox*>(object)) return new PictureAccessible(picture);
  // A panel inside the window; as a plain frame it would pass for a window of its own.
  if (auto* panel = qobject_cast<AboutPanel*>(object)) return new QAccessibleWidget(panel, QAccessible::Pane);
  // The main window and the virtual display pane beside it read as frames, the pane named by its
  // caption; the glass as text, one line per display row (its description).
  if (auto* form = qobject_cast<TForm1*>(object)) return new QAccessibleWidget(form, QAccessible::Window);
  if (auto* pane = qobject_cast<VirtualDisplayPane*>(object)) return new QAccessibleWidget(pane, QAccessible::Window);
  if (auto* glass = dynamic_cast<GlassView*>(object)) return new QAccessibleWidget(glass, QAccessible::StaticText);
  if (auto* box = qobject_cast<QComboBox*>(object); box != nullptr && InPane(box)) return new NamedComboAccessible(box);
  // Tag-0 labels are not links and keep Qt's label interface.
  if (auto* label = qobject_cast<LinkLabel*>(object); label != nullptr && label->Tag() != 0) {
    return new LinkAccessible(label);
  }
  return nullptr;
}

ListAccessible* ListInterface(CategoryButtons* list) {
  // The factory is installed before the query, so the list's interface is a ListAccessible. The
  // dynamic_cast yields null if it is anything else.
  InstallAccessibility();
  return dynamic_cast<ListAccessible*>(QAccessible::queryAccessibleInterface(list));
}

void Send(QAccessibleEvent& event) {
  QAccessible::updateAccessibility(&event);
}

}  // namespace

void InstallAccessibility() {
  // A function-local static is initialised exactly once, even across threads, so the factory is
  // registered a single time.
  static const bool installed = [] {
    QAccessible::installFactory(&Factory);
    return true;
  }();
  (void)installed;
}

QAccessibleInterface* AccessibleItem(CategoryButtons* list, ButtonRef item) {
  ListAccessible* listInterface = ListInterface(list);
  return listInterface != nullptr ? listInterface->Item(item) : nullptr;
}

void NotifyAccessibleReset(CategoryButtons* list) {
  // Cached items are dropped even while no screen reader listens, since their refs may be stale;
  // the reorder event is sent only while one is active.
  if (ListAccessible* listInterface = ListInterface(list)) listInterface->Reset();
  if (!QAccessible::isActive()) return;
  QAccessibleEvent event(list, QAccessible::ObjectReorder);
  Send(event);
}

// Events only while a screen reader listens: they make the items' interfaces.
void NotifyAccessibleFocus(CategoryButtons* list, ButtonRef item) {
  if (!QAccessible::isActive()) return;
  if (QAccessibleInterface* iface = AccessibleItem(list, item)) {
    QAccessibleEvent event(iface, QAccessible::Focus);
    Send(event);
  }
}

void NotifyAccessibleSelection(CategoryButtons* list, ButtonRef previous, ButtonRef current) {
  if (!QAccessible::isActive()) return;
  QAccessible::State changed;
  changed.selected = true;
  // A state-change event goes to both the old and the new selection. A side that names no existing
  // item gets no event.
  for (ButtonRef ref : {previous, current}) {
    if (QAccessibleInterface* iface = AccessibleItem(list, ref)) {
      QAccessibleStateChangeEvent event(iface, changed);
      Send(event);
    }
  }
}

void NotifyAccessibleExpansion(CategoryButtons* list, int category) {
  if (!QAccessible::isActive()) return;
  if (QAccessibleInterface* iface = AccessibleItem(list, {category, -1})) {
    QAccessible::State changed;
    // Both flags are marked as changed because one turns on as the other turns off.
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(iface, changed);
    Send(event);
  }
  // The caption's children appear or disappear, so the list also announces a reorder.
  QAccessibleEvent reorder(list, QAccessible::ObjectReorder);
  Send(reorder);
}

}  // namespace app

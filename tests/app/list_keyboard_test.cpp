// The categorised lists from the keyboard, for screen readers and with big libraries.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include "app/accessibility.h"
#include "app/category_buttons.h"
#include "tests/app/qt_print.h"

namespace app {
namespace {

// The one colour shared by every category in these tests.
const QColor kSky(0xA6, 0xCA, 0xF0);

// A (Alpha, Beta, Gamma), B (Delta, Echo, Жёлтый), C (Foxtrot, Alpine).
std::vector<ButtonCategory> Modules(bool bCollapsed = false) {
  // Two names start with A (Alpha, Alpine), so repeated letters can be shown to wrap around.
  // Жёлтый checks case folding and the Cyrillic alphabet. Only B can start collapsed.
  return {{QStringLiteral("A"), kSky, false, {"Alpha", "Beta", "Gamma"}},
          {QStringLiteral("B"), kSky, bCollapsed, {"Delta", "Echo", QString::fromUtf8("Жёлтый")}},
          {QStringLiteral("C"), kSky, false, {"Foxtrot", "Alpine"}}};
}

// A single category with an empty caption, holding three action buttons.
std::vector<ButtonCategory> Actions() {
  return {{QString(), kSky, false, {"Включить экран", "Очистить экран", "О программе"}}};
}

// The side-by-side flow: a narrow caption bar with 104-wide buttons to its right.
CategoryLayoutOptions ActionOptions() {
  CategoryLayoutOptions o;
  o.verticalCaptions = true;
  o.buttonWidth = 104;
  o.captionWidth = 13;
  return o;
}

CategoryButtonsLook ActionLook() {
  CategoryButtonsLook look{Qt::yellow, Qt::yellow, false, false};
  // With selectOnNavigate off, cursor keys only move the cursor. A button is selected and clicked
  // only by Space or Enter, as the action-bar cases expect.
  look.selectOnNavigate = false;
  look.fitCaptions = true;
  return look;
}

// A default ButtonRef is invalid and stands for no selection.
constexpr ButtonRef kNone{};

// One row of the key table. The list is set up and its cursor placed, then the keys and then the
// typed letters are sent. After that the cursor, the selection, every click in order and the
// collapse states are compared.
struct KeyCase {
  const char* name;
  bool actionBar;
  bool bCollapsed;
  ButtonRef start;  // the cursor before the keys; nothing selected
  std::vector<int> keys;
  QString typed;  // letters typed after the keys
  ButtonRef current;
  ButtonRef selected;
  std::vector<ButtonRef> clicks;
  std::vector<bool> collapsed;  // of A, B, C; empty for the action bar
};

class KeyMapTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyMapTest, KeysMoveTheCursorSelectAndPressAsTheTableSays) {
  const KeyCase& c = GetParam();
  CategoryButtons list(c.actionBar ? ActionOptions() : CategoryLayoutOptions{},
                       c.actionBar ? ActionLook() : CategoryButtonsLook{Qt::yellow, Qt::blue, true, true});
  // The action bar is 31 high, room for one row of buttons.
  list.resize(c.actionBar ? 337 : 178, c.actionBar ? 31 : 328);
  list.SetCategories(c.actionBar ? Actions() : Modules(c.bCollapsed));
  list.show();
  // SetCurrentItem only places the cursor; nothing is selected or clicked by it.
  list.SetCurrentItem(c.start);
  QSignalSpy clicked(&list, &CategoryButtons::buttonClicked);

  for (int key : c.keys) QTest::keyClick(&list, static_cast<Qt::Key>(key));
  // QTest knows no Cyrillic keys: letters go as the text of key events.
  for (QChar letter : c.typed) {
    // Key_unknown carries no letter, so matching must go by the event's text. One event per letter
    // builds up the typed prefix.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter));
    QApplication::sendEvent(&list, &press);
  }

  EXPECT_EQ(list.CurrentItem(), c.current);
  EXPECT_EQ(list.SelectedButton(), c.selected);
  std::vector<ButtonRef> clicks;
  for (const QList<QVariant>& signal : clicked) clicks.push_back(signal.at(0).value<ButtonRef>());
  EXPECT_EQ(clicks, c.clicks);
  // Left empty for the action bar, which has no captions to collapse.
  for (size_t i = 0; i < c.collapsed.size(); ++i) {
    EXPECT_EQ(list.IsCollapsed(static_cast<int>(i)), c.collapsed[i]) << "category " << i;
  }
}

const std::vector<bool> kAllOpen{false, false, false};

// The test names come from the case names, so they must be unique and valid identifiers. Typed
// "alph" from Beta: 'a' goes to Alpine (2.1), a click. "al" and "alp" still match Alpine, so
// nothing changes. "alph" no longer matches Alpine, so it moves on to Alpha (0.0), the second
// click.
INSTANTIATE_TEST_SUITE_P(
    , KeyMapTest,
    ::testing::ValuesIn(std::vector<KeyCase>{
        {"DownFromACaptionSelectsItsFirstModule", false, false, {0, -1}, {Qt::Key_Down}, {},
         {0, 0}, {0, 0}, {{0, 0}}, kAllOpen},
        {"DownFromTheLastModuleStopsOnTheNextCaptionAndSelectsNothing", false, false, {1, 2}, {Qt::Key_Down}, {},
         {2, -1}, kNone, {}, kAllOpen},
        {"UpFromAFirstModuleStopsOnItsCaption", false, false, {1, 0}, {Qt::Key_Up}, {}, {1, -1}, kNone, {},
         kAllOpen},
        {"DownSkipsTheModulesOfACollapsedCategory", false, true, {1, -1}, {Qt::Key_Down}, {}, {2, -1}, kNone, {},
         {false, true, false}},
        {"HomeSelectsTheFirstModule", false, false, {2, 1}, {Qt::Key_Home}, {}, {0, 0}, {0, 0}, {{0, 0}},
         kAllOpen},
        {"EndSelectsTheLastModule", false, false, {0, 0}, {Qt::Key_End}, {}, {2, 1}, {2, 1}, {{2, 1}}, kAllOpen},
        {"LeftCollapsesTheCategoryAndStopsOnItsCaption", false, false, {0, 1}, {Qt::Key_Left}, {}, {0, -1}, kNone,
         {}, {true, false, false}},
        {"RightExpandsACollapsedCategory", false, true, {1, -1}, {Qt::Key_Right}, {}, {1, -1}, kNone, {},
         kAllOpen},
        {"RightOnAnExpandedCaptionSelectsItsFirstModule", false, false, {1, -1}, {Qt::Key_Right}, {}, {1, 0},
         {1, 0}, {{1, 0}}, kAllOpen},
        {"EnterOnACaptionCollapsesIt", false, false, {2, -1}, {Qt::Key_Return}, {}, {2, -1}, kNone, {},
         {false, false, true}},
        {"SpaceOnAModuleClicksIt", false, false, {0, 1}, {Qt::Key_Space}, {}, {0, 1}, {0, 1}, {{0, 1}}, kAllOpen},
        {"ALetterSelectsTheNextModuleStartingWithIt", false, false, {0, 0}, {}, "g", {0, 2}, {0, 2}, {{0, 2}},
         kAllOpen},
        {"TheSameLetterAgainGoesOnToTheNextOneAndWrapsAround", false, false, {0, 1}, {}, "aa", {0, 0}, {0, 0},
         {{2, 1}, {0, 0}},
         kAllOpen},
        {"MoreLettersNarrowTheName", false, false, {0, 1}, {}, "alph", {0, 0}, {0, 0}, {{2, 1}, {0, 0}},
         kAllOpen},
        {"TypingANameInACollapsedCategoryExpandsIt", false, true, {0, 0}, {}, "e", {1, 1}, {1, 1}, {{1, 1}},
         kAllOpen},
        {"ALetterFindsANameInAnyCaseAndAlphabet", false, false, {0, 0}, {}, QString::fromUtf8("жЁ"), {1, 2},
         {1, 2}, {{1, 2}}, kAllOpen},
        {"ALetterNoNameStartsWithChangesNothing", false, false, {0, 1}, {}, "z", {0, 1}, kNone, {}, kAllOpen},
        {"RightInTheActionBarOnlyMovesTheFocus", true, false, {0, 0}, {Qt::Key_Right}, {}, {0, 1}, kNone, {}, {}},
        {"DownInTheActionBarPlaysNothing", true, false, {0, 0}, {Qt::Key_Down, Qt::Key_Down}, {}, {0, 2}, kNone, {},
         {}},
        {"UpAndLeftInTheActionBarStopAtTheFirstButton", true, false, {0, 1},
         {Qt::Key_Left, Qt::Key_Up, Qt::Key_Left}, {}, {0, 0}, kNone, {}, {}},
        {"EndInTheActionBarOnlyMovesTheFocus", true, false, {0, 0}, {Qt::Key_End}, {}, {0, 2}, kNone, {}, {}},
        {"SpacePressesTheFocusedAction", true, false, {0, 0}, {Qt::Key_Right, Qt::Key_Space}, {}, {0, 1}, {0, 1},
         {{0, 1}}, {}},
        {"EnterPressesTheFocusedAction", true, false, {0, 2}, {Qt::Key_Enter}, {}, {0, 2}, {0, 2}, {{0, 2}}, {}},
        {"LettersInTheActionBarPressNothing", true, false, {0, 0}, {}, "ОВ", {0, 0}, kNone, {}, {}},
    }),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Three categories of 40 modules each, far taller than the viewport. Module 1.5 gets a name too
// long for the width, for the tooltip test. Processing events after show lets the queued
// scroll-bar update take effect.
class BigListTest : public ::testing::Test {
 protected:
  BigListTest() : list({}, {Qt::yellow, Qt::blue, true, true}) {
    list.resize(178, 328);
    std::vector<ButtonCategory> categories;
    for (int c = 0; c < 3; ++c) {
      ButtonCategory category{QStringLiteral("Category %1").arg(c), kSky, false, {}};
      for (int b = 0; b < 40; ++b) category.buttons << QStringLiteral("Module %1.%2").arg(c).arg(b);
      categories.push_back(category);
    }
    categories[1].buttons[5] = QStringLiteral("A module whose name is far too long for the list");
    list.SetCategories(categories);
    list.show();
    QCoreApplication::processEvents();
  }
  // True only when the whole button lies inside the viewport.
  bool Shown(ButtonRef b) const { return list.viewport()->rect().contains(list.ButtonRect(b)); }

  CategoryButtons list;
};

TEST_F(BigListTest, EndAndHomeReachBothEndsInOneKeyAndShowThem) {
  list.SetCurrentItem({0, 0});
  QTest::keyClick(&list, Qt::Key_End);
  EXPECT_EQ(list.SelectedButton(), (ButtonRef{2, 39}));
  EXPECT_TRUE(Shown({2, 39}));
  QTest::keyClick(&list, Qt::Key_Home);
  EXPECT_EQ(list.SelectedButton(), (ButtonRef{0, 0}));
  EXPECT_TRUE(Shown({0, 0}));
}

TEST_F(BigListTest, PageKeysSelectAModuleAboutAPageAwayAndShowIt) {
  // How many button rows fit in the viewport. PageDown is expected to land within two rows of one
  // page below the start.
  const int rowsPerPage = list.viewport()->height() / list.Layout().Options().buttonHeight;
  list.SetCurrentItem({0, 0});
  QTest::keyClick(&list, Qt::Key_PageDown);
  const ButtonRef down = list.SelectedButton();
  ASSERT_TRUE(down.IsValid());
  EXPECT_EQ(down.category, 0);
  EXPECT_GE(down.button, rowsPerPage - 2);
  EXPECT_LE(down.button, rowsPerPage);
  EXPECT_TRUE(Shown(down));
  QTest::keyClick(&list, Qt::Key_PageUp);
  EXPECT_EQ(list.SelectedButton(), (ButtonRef{0, 0}));
  // Across a caption: a page down from near a category's end lands on a module of the next one.
  list.SetCurrentItem({0, 38});
  QTest::keyClick(&list, Qt::Key_PageDown);
  EXPECT_EQ(list.SelectedButton().category, 1);
}

TEST_F(BigListTest, TheCategoryOfTheTopModuleIsPinnedOnceItsCaptionScrolledAway) {
  EXPECT_EQ(list.PinnedCategory(), -1);
  // A point at the right end of the top row, beyond any caption text. Its colour is sampled while
  // caption 0 is at the top.
  const QPoint clear(list.viewport()->width() - 5, 5);  // right of the caption's text
  const QColor captionColour = list.viewport()->grab().toImage().pixelColor(clear);
  const QRect first = list.Layout().ButtonRect(1, 10);
  // Scrolls so that module 1.10 is at the top and caption 1 is out of view.
  list.verticalScrollBar()->setValue(first.top());
  EXPECT_EQ(list.PinnedCategory(), 1);
  // The pinned caption is what the top of the list shows and what a click there hits.
  const HitResult top = list.HitAt({100, 5});
  EXPECT_EQ(top.kind, HitResult::Kind::Caption);
  EXPECT_EQ(top.category, 1);
  // The same colour at the top shows that a caption is painted there while scrolled.
  EXPECT_EQ(list.viewport()->grab().toImage().pixelColor(clear), captionColour);
  // Clicking the pinned caption collapses its category, as the caption itself would.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, {100, 5});
  EXPECT_TRUE(list.IsCollapsed(1));

  // With a caption itself at the top, nothing is pinned.
  list.SetCollapsed(1, false);
  list.verticalScrollBar()->setValue(list.Layout().CaptionRect(2).top());
  EXPECT_EQ(list.PinnedCategory(), -1);
}

TEST_F(BigListTest, SelectingUpwardsKeepsTheModuleClearOfThePinnedCaption) {
  list.SetCurrentItem({1, 20});
  list.EnsureVisible({1, 20});
  // Fifteen Ups from 1.20 reach 1.5. The pinned caption covers the top captionHeight pixels, so
  // the selected module must end up below them.
  for (int n = 0; n < 15; ++n) QTest::keyClick(&list, Qt::Key_Up);
  const QRect selected = list.ButtonRect(list.SelectedButton());
  ASSERT_GE(list.PinnedCategory(), 0);
  EXPECT_GE(selected.top(), list.Layout().Options().captionHeight);
}

TEST(CategoryCaptionTooltip, ACutCaptionHasItsFullNameAsTooltipAndAWholeOneNone) {
  const QString longCaption = QStringLiteral("Displays with a caption far too long for the list");
  CategoryButtons list({}, {Qt::yellow, Qt::blue, true, true});
  list.resize(178, 328);
  list.SetCategories({{longCaption, kSky, false, {"Alpha"}}, {QStringLiteral("Short"), kSky, false, {"Beta"}}});
  list.show();
  QCoreApplication::processEvents();
  // Caption 0 is too long for 178 pixels, so its tooltip is the full text. "Short" fits, so it has
  // none.
  EXPECT_EQ(list.ToolTipAt(list.CaptionRect(0).center()), longCaption);
  EXPECT_EQ(list.ToolTipAt(list.CaptionRect(1).center()), QString());
}

TEST_F(BigListTest, ACutNameHasItsFullNameAsTooltipAndAWholeOneNone) {
  const ButtonRef longName{1, 5};
  list.EnsureVisible(longName);
  const QPoint at = list.ButtonRect(longName).center();
  EXPECT_EQ(list.ToolTipAt(at), QStringLiteral("A module whose name is far too long for the list"));
  EXPECT_EQ(list.ToolTipAt(list.ButtonRect({1, 6}).center()), QString());

  // A real tooltip event sent to the viewport shows the same text. It is hidden afterwards so that
  // it does not stay on screen.
  QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
  QApplication::sendEvent(list.viewport(), &help);
  EXPECT_EQ(QToolTip::text(), QStringLiteral("A module whose name is far too long for the list"));
  QToolTip::hideText();
}

TEST(ListFocusTest, TheFocusedItemIsMarkedWhileTheListHasTheKeyboardFocus) {
  CategoryButtons list({}, {Qt::yellow, Qt::blue, true, true});
  list.resize(178, 328);
  list.SetCategories(Modules());
  list.show();
  QApplication::setActiveWindow(&list);
  list.SetCurrentItem({0, 1});
  list.clearFocus();
  const QRect button = list.ButtonRect({0, 1});
  const QRect other = list.ButtonRect({0, 2});
  // Grabs only the given part of the viewport, so the focused button and its neighbour can be
  // compared separately.
  const auto shot = [&](QRect rect) { return list.viewport()->grab().toImage().copy(rect); };
  const QImage unfocused = shot(button);

  // Focus that came with the window or a click shows the list as designed...
  list.setFocus(Qt::ActiveWindowFocusReason);
  ASSERT_TRUE(list.hasFocus());
  EXPECT_EQ(shot(button), unfocused);
  // ...until a key is pressed.
  QTest::keyClick(&list, Qt::Key_Shift);
  EXPECT_NE(shot(button), unfocused);
  list.clearFocus();
  EXPECT_EQ(shot(button), unfocused);

  CategoryButtons tabbedInto({}, {Qt::yellow, Qt::blue, true, true});
  tabbedInto.resize(178, 328);
  tabbedInto.SetCategories(Modules());
  tabbedInto.show();
  QApplication::setActiveWindow(&tabbedInto);
  tabbedInto.SetCurrentItem({0, 1});
  tabbedInto.clearFocus();
  const QImage before = tabbedInto.viewport()->grab().toImage();
  // Focus by Tab marks the current item at once. The neighbouring button must stay as it was.
  tabbedInto.setFocus(Qt::TabFocusReason);
  const QImage after = tabbedInto.viewport()->grab().toImage();
  EXPECT_NE(after.copy(button), before.copy(button));
  EXPECT_EQ(after.copy(other), before.copy(other));
}

// The accessible names of an interface's direct children, in order.
QStringList Names(QAccessibleInterface* iface) {
  QStringList names;
  for (int i = 0; i < iface->childCount(); ++i) names << iface->child(i)->text(QAccessible::Name);
  return names;
}

TEST(ListAccessibilityTest, TheModuleListIsATreeOfNamedCategoriesAndSelectableModules) {
  CategoryButtons list({}, {Qt::yellow, Qt::blue, true, true});
  list.setAccessibleName(QStringLiteral("Modules"));
  list.resize(178, 328);
  list.SetCategories(Modules(true));
  list.show();
  QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(&list);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->role(), QAccessible::Tree);
  EXPECT_EQ(tree->text(QAccessible::Name), QStringLiteral("Modules"));
  EXPECT_EQ(Names(tree), QStringList({"A", "B", "C"}));

  QAccessibleInterface* a = tree->child(0);
  EXPECT_EQ(a->role(), QAccessible::TreeItem);
  EXPECT_TRUE(a->state().expanded);
  EXPECT_EQ(Names(a), QStringList({"Alpha", "Beta", "Gamma"}));
  // The collapsed category exposes no children at all.
  EXPECT_EQ(tree->child(1)->childCount(), 0);  // B is collapsed
  EXPECT_TRUE(tree->child(1)->state().collapsed);

  QAccessibleInterface* beta = a->child(1);
  EXPECT_EQ(beta->parent(), a);
  EXPECT_EQ(a->parent(), tree);
  EXPECT_EQ(a->indexOfChild(beta), 1);
  EXPECT_TRUE(beta->state().selectable);
  EXPECT_FALSE(beta->state().selected);
  // Accessible rectangles are in screen coordinates, so the viewport rect is mapped to global.
  EXPECT_EQ(beta->rect(), QRect(list.viewport()->mapToGlobal(list.ButtonRect({0, 1}).topLeft()),
                                list.ButtonRect({0, 1}).size()));

  // Pressing a module clicks it; pressing a category opens or closes it.
  QSignalSpy clicked(&list, &CategoryButtons::buttonClicked);
  QAccessibleActionInterface* press = beta->actionInterface();
  ASSERT_NE(press, nullptr);
  ASSERT_TRUE(press->actionNames().contains(QAccessibleActionInterface::pressAction()));
  press->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.at(0).at(0).value<ButtonRef>(), (ButtonRef{0, 1}));
  EXPECT_TRUE(beta->state().selected);

  // Pressing a category toggles it; B starts collapsed, so this expands it.
  tree->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_FALSE(list.IsCollapsed(1));
  EXPECT_EQ(Names(tree->child(1)), QStringList({"Delta", "Echo", QString::fromUtf8("Жёлтый")}));

  // The item under a point and the focused item.
  const QPoint gamma = list.viewport()->mapToGlobal(list.ButtonRect({0, 2}).center());
  // The tree answers with the category under the point, and the category answers with the module.
  EXPECT_EQ(tree->childAt(gamma.x(), gamma.y()), a);
  EXPECT_EQ(a->childAt(gamma.x(), gamma.y())->text(QAccessible::Name), QStringLiteral("Gamma"));
  QApplication::setActiveWindow(&list);
  list.setFocus();
  // With the keyboard focus on the list, focusChild follows the current item.
  list.SetCurrentItem({2, 0});
  ASSERT_NE(tree->focusChild(), nullptr);
  EXPECT_EQ(tree->focusChild()->text(QAccessible::Name), QStringLiteral("Foxtrot"));
  EXPECT_TRUE(tree->focusChild()->state().focused);

  // New content: the old items are gone, the new ones named.
  list.SetCategories({{QStringLiteral("Z"), kSky, false, {"Zulu"}}});
  EXPECT_EQ(Names(tree), QStringList({"Z"}));
  EXPECT_EQ(Names(tree->child(0)), QStringList({"Zulu"}));
}

// The action bar answers as a tool bar whose buttons are its direct children, with no category
// level between them.
TEST(ListAccessibilityTest, TheActionBarIsAToolBarOfThreePushButtons) {
  CategoryButtons bar(ActionOptions(), ActionLook());
  bar.resize(337, 31);
  bar.SetCategories(Actions());
  bar.show();
  QAccessibleInterface* tool = QAccessible::queryAccessibleInterface(&bar);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->role(), QAccessible::ToolBar);
  EXPECT_EQ(Names(tool), QStringList({"Включить экран", "Очистить экран", "О программе"}));
  EXPECT_EQ(tool->child(2)->role(), QAccessible::PushButton);
  EXPECT_EQ(tool->child(2)->parent(), tool);
  QSignalSpy clicked(&bar, &CategoryButtons::buttonClicked);
  tool->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.at(0).at(0).value<ButtonRef>(), (ButtonRef{0, 2}));
}

}  // namespace
}  // namespace app

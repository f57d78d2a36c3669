// The categorised button list widget: clicks, selection, collapsing and scrolling.
#include "app/category_buttons.h"

#include <gtest/gtest.h>

#include "tests/app/qt_print.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace app {
namespace {

// Builds one expanded category per count, named by its index ("Category 0", "Category 1", ...).
// The module numbers run on across categories, so {2, 3} gives Module 0 and 1 in category 0 and
// Module 2, 3 and 4 in category 1.
std::vector<ButtonCategory> Categories(std::initializer_list<int> buttonCounts) {
  std::vector<ButtonCategory> categories;
  int n = 0;
  for (int count : buttonCounts) {
    ButtonCategory c{QStringLiteral("Category %1").arg(categories.size()), QColor(0xA6, 0xCA, 0xF0), false, {}};
    for (int b = 0; b < count; ++b) c.buttons << QStringLiteral("Module %1").arg(n++);
    categories.push_back(c);
  }
  return categories;
}

class CategoryButtonsTest : public ::testing::Test {
 protected:
  // The list starts empty; each test fills it with SetCategories. It is shown so that geometry
  // exists and mouse clicks on the viewport are delivered.
  CategoryButtonsTest() : list({}, {Qt::yellow, Qt::blue, true, true}) {
    list.resize(178, 328);
    list.show();
  }
  // Points are in viewport coordinates, the same ones ButtonRect and CaptionRect return, so a
  // rectangle's centre can be passed straight in.
  void Click(QPoint at) { QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at); }

  CategoryButtons list;
};

// A repeated click on the selected button signals buttonClicked each time but
// selectedButtonChanged only once. Clearing signals once, and clearing again signals nothing.
TEST_F(CategoryButtonsTest, ClickingAButtonSelectsItAndSignalsTheChangeOnce) {
  list.SetCategories(Categories({2, 3}));
  QSignalSpy clicked(&list, &CategoryButtons::buttonClicked);
  QSignalSpy changed(&list, &CategoryButtons::selectedButtonChanged);

  // Category 1, button 2: the last of the three buttons of the second category.
  const ButtonRef target{1, 2};
  Click(list.ButtonRect(target).center());
  Click(list.ButtonRect(target).center());

  EXPECT_EQ(list.SelectedButton(), target);
  ASSERT_EQ(clicked.count(), 2);
  EXPECT_EQ(clicked.at(1).at(0).value<ButtonRef>(), target);
  ASSERT_EQ(changed.count(), 1);  // the second click changed nothing

  // A default ButtonRef means no selection. Only the first call changes anything, which takes the
  // change count from 1 to 2.
  list.SetSelectedButton({});
  list.SetSelectedButton({});
  EXPECT_EQ(changed.count(), 2);
  EXPECT_FALSE(list.SelectedButton().IsValid());
}

// A click counts only when the press and the release land on the same button. Otherwise nothing is
// clicked or selected.
TEST_F(CategoryButtonsTest, PressAndReleaseOnDifferentButtonsIsNoClick) {
  list.SetCategories(Categories({3}));
  QSignalSpy clicked(&list, &CategoryButtons::buttonClicked);
  QTest::mousePress(list.viewport(), Qt::LeftButton, {}, list.ButtonRect({0, 0}).center());
  QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, list.ButtonRect({0, 2}).center());
  EXPECT_EQ(clicked.count(), 0);
  EXPECT_FALSE(list.SelectedButton().IsValid());
}

TEST_F(CategoryButtonsTest, ClickingACaptionCollapsesAndExpandsItsCategory) {
  list.SetCategories(Categories({2, 1}));
  QSignalSpy collapsed(&list, &CategoryButtons::categoryCollapsed);
  QSignalSpy expanded(&list, &CategoryButtons::categoryExpanded);
  // Kept so that, after re-expanding, the layout can be checked to be back exactly where it was.
  const QRect secondCategoryButton = list.ButtonRect({1, 0});

  Click(list.CaptionRect(0).center());
  EXPECT_TRUE(list.IsCollapsed(0));
  // A hidden button has a null rectangle, not one of zero height at the caption.
  EXPECT_TRUE(list.ButtonRect({0, 0}).isNull());
  EXPECT_LT(list.ButtonRect({1, 0}).top(), secondCategoryButton.top());  // moved up
  ASSERT_EQ(collapsed.count(), 1);
  EXPECT_EQ(collapsed.at(0).at(0).toInt(), 0);

  // SetCollapsed with the state the category already has emits no signal.
  list.SetCollapsed(0, true);  // no change, no signal
  EXPECT_EQ(collapsed.count(), 1);

  Click(list.CaptionRect(0).center());
  EXPECT_FALSE(list.IsCollapsed(0));
  EXPECT_EQ(list.ButtonRect({1, 0}), secondCategoryButton);
  EXPECT_EQ(expanded.count(), 1);
}

TEST_F(CategoryButtonsTest, OverflowingContentScrollsInsideTheList) {
  list.SetCategories(Categories({5}));
  // Five buttons take 20 + 5 * 24 = 140 pixels, which is well inside the viewport, so there is
  // nothing to scroll.
  EXPECT_EQ(list.verticalScrollBar()->maximum(), 0);

  // Two captions and 80 buttons take 2 * 20 + 80 * 24 = 1960 pixels, far more than the viewport.
  list.SetCategories(Categories({40, 40}));
  QCoreApplication::processEvents();  // the scroll bar is shown by a queued call
  QScrollBar* bar = list.verticalScrollBar();
  EXPECT_TRUE(bar->isVisible());
  // The scroll range is exactly the part of the content that does not fit.
  EXPECT_EQ(bar->maximum(), list.Layout().ContentHeight() - list.viewport()->height());

  // Buttons stay full width beside the scroll bar, and the last one is reachable.
  EXPECT_EQ(list.ButtonRect({0, 0}).width(), list.viewport()->width());
  const ButtonRef last{1, 39};
  // After scrolling, ButtonRect gives the button in viewport coordinates, so being contained in
  // the viewport rect means it is wholly on screen.
  list.EnsureVisible(last);
  EXPECT_TRUE(list.viewport()->rect().contains(list.ButtonRect(last)));
  QSignalSpy clicked(&list, &CategoryButtons::buttonClicked);
  Click(list.ButtonRect(last).center());
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.at(0).at(0).value<ButtonRef>(), last);
}

// With nothing current, the first Down lands on caption 0.
TEST_F(CategoryButtonsTest, ArrowKeysWalkCaptionsAndShownButtonsAndClickOnlyButtons) {
  list.SetCategories(Categories({1, 2, 1}));
  // Collapsing category 1 hides its two buttons, so Down goes from caption 1 straight to caption
  // 2.
  list.SetCollapsed(1, true);
  QSignalSpy clicked(&list, &CategoryButtons::buttonClicked);
  for (int n = 0; n < 5; ++n) QTest::keyClick(&list, Qt::Key_Down);
  // Caption 0, button 0.0, caption 1 (its buttons hidden), caption 2, button 2.0.
  EXPECT_EQ(list.CurrentItem(), (ButtonRef{2, 0}));
  EXPECT_EQ(list.SelectedButton(), (ButtonRef{2, 0}));
  QTest::keyClick(&list, Qt::Key_Up);
  // A caption is the item whose button index is -1.
  EXPECT_EQ(list.CurrentItem(), (ButtonRef{2, -1}));
  EXPECT_EQ(list.SelectedButton(), (ButtonRef{2, 0}));  // a caption selects nothing
  QTest::keyClick(&list, Qt::Key_Up);
  QTest::keyClick(&list, Qt::Key_Up);
  EXPECT_EQ(list.SelectedButton(), (ButtonRef{0, 0}));
  // The three clicks are 0.0 and 2.0 going down, then 0.0 again. Up from 2.0 passes caption 2 and
  // caption 1 before reaching 0.0.
  EXPECT_EQ(clicked.count(), 3);
}

}  // namespace
}  // namespace app

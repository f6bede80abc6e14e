/*
 * Tests the pure window sizing helpers: splits on resize and at start-up, the too-large check, the
 * first-activation maximize state, dialog centring, and converting geometry to and from saved
 * settings.
 */
#include <gtest/gtest.h>

#include "app/window_sizing.h"

namespace tallowin {
namespace {

// The cases fit a first column of total/3 truncated and a last row of 3*(total/5) truncated, with
// the rest going to the other part. For 754 that gives 251+503 columns, and 3*150 = 450 with 304
// left for the rows.
TEST(WindowSizing, ResizeRuleSplitsAThirdAndThreeFifths) {
  const struct {
    int total;
    SplitSizes columns;
    SplitSizes rows;
  } cases[] = {
      {0, {0, 0}, {0, 0}},
      {4, {1, 3}, {4, 0}},  // less than a fifth: the actions area gets nothing
      {5, {1, 4}, {2, 3}},
      {9, {3, 6}, {6, 3}},
      {754, {251, 503}, {304, 450}},
      {1273, {424, 849}, {511, 762}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResizeColumns(c.total), c.columns) << c.total;
    EXPECT_EQ(ResizeRows(c.total), c.rows) << c.total;
    // Nothing is lost or made up by the rounding.
    EXPECT_EQ(ResizeColumns(c.total).first + ResizeColumns(c.total).second, c.total);
    EXPECT_EQ(ResizeRows(c.total).first + ResizeRows(c.total).second, c.total);
  }
}

// 540/3 = 180 rows go to the top part here.
TEST(WindowSizing, StartLayoutGivesTheHistoryAndActionsTheirStartSizes) {
  EXPECT_EQ(StartColumns(754), (SplitSizes{281, 473}));
  EXPECT_EQ(StartRows(540), (SplitSizes{180, 360}));
}

// Too large means less than 50 px to spare in either dimension; on 1280x1024, 1230x974 still fits
// but one more pixel either way does not.
TEST(WindowSizing, TooLargeNeedsFiftyPixelsToSpareEachWay) {
  const struct {
    PixelSize client;
    PixelSize desktop;
    bool tooLarge;
  } cases[] = {
      {{758, 569}, {1280, 1024}, false},
      {{1230, 974}, {1280, 1024}, false},  // exactly 50 to spare both ways
      {{1231, 974}, {1280, 1024}, true},
      {{1230, 975}, {1280, 1024}, true},
      {{758, 569}, {800, 600}, true},
      {{2000, 100}, {1280, 1024}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TooLargeForDesktop(c.client, c.desktop), c.tooLarge)
        << c.client.width << "x" << c.client.height << " on " << c.desktop.width << "x" << c.desktop.height;
  }
}

// Configured returns true when the maximize should happen now, which needs an already active
// window. Otherwise a too-large or requested maximize stays pending until the first Activated,
// which returns true just once.
TEST(WindowSizing, FirstActivationMaximizesOnceWhenTooLargeOrAsked) {
  const PixelSize desktop{1280, 1024};
  const PixelSize fits{758, 569};
  const PixelSize large{1250, 1000};

  FirstActivationMaximize fitting;
  EXPECT_FALSE(fitting.Configured(fits, desktop, false));
  EXPECT_FALSE(fitting.Activated());

  // Configured before the first activation: the activation maximizes, once.
  FirstActivationMaximize waiting;
  EXPECT_FALSE(waiting.Configured(large, desktop, false));
  EXPECT_TRUE(waiting.Pending());
  EXPECT_TRUE(waiting.Activated());
  EXPECT_FALSE(waiting.Activated());

  // Configured while already active: no activation to wait for.
  FirstActivationMaximize active;
  EXPECT_TRUE(active.Configured(large, desktop, true));
  EXPECT_FALSE(active.Pending());
  EXPECT_FALSE(active.Activated());

  // A start-up configuration with PF on asks for it although the window fits.
  FirstActivationMaximize asked;
  asked.Request();
  EXPECT_FALSE(asked.Configured(fits, desktop, false));
  EXPECT_TRUE(asked.Activated());

  FirstActivationMaximize askedWhileActive;
  askedWhileActive.Request();
  EXPECT_TRUE(askedWhileActive.Configured(fits, desktop, true));
}

// First case: 100+(760-400)/2 = 280 and 50+(600-300)/2 = 200. The other cases pin how half pixels
// and negative positions round.
TEST(WindowSizing, ADialogOpensCentredOnTheWindow) {
  const struct {
    PixelRect frame;
    PixelSize dialog;
    PixelPoint at;
  } cases[] = {
      {{100, 50, 760, 600}, {400, 300}, {280, 200}},
      {{0, 0, 761, 601}, {400, 300}, {181, 151}},  // odd sizes round as the toolkit's centres do
      {{0, 0, 760, 600}, {401, 301}, {179, 149}},
      {{-300, -20, 200, 100}, {400, 300}, {-399, -120}},  // partly off the screen: toward zero, not down
      {{10, 10, 200, 100}, {400, 300}, {-90, -90}},       // a dialog larger than the window
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CentredOn(c.frame, c.dialog), c.at) << c.frame.left << "," << c.frame.top;
  }
}

// While not maximized, the current client size and position are saved.
TEST(WindowSizing, AMaximizedWindowSavesItsRestoredSize) {
  WindowState now;
  now.position = {12, 34};
  now.client = {800, 600};
  now.normal = {12, 34, 700, 540};
  now.frameExtra = 40;
  WindowGeometry g = SavedGeometry(now);
  EXPECT_FALSE(g.maximized);
  EXPECT_EQ(g.clientWidth, 800);
  EXPECT_EQ(g.clientHeight, 600);
  EXPECT_EQ(g.left, 12);
  EXPECT_EQ(g.top, 34);

  // While maximized, the normal rectangle is saved instead: 700 wide, and 540-40 = 500 high once
  // frameExtra is taken off.
  now.maximized = true;
  now.client = {1280, 980};
  g = SavedGeometry(now);
  EXPECT_TRUE(g.maximized);
  EXPECT_EQ(g.clientWidth, 700);
  EXPECT_EQ(g.clientHeight, 500);
}

// The height gets frameExtra added back (700+40 = 740). With no saved left/top, the current
// position {5, 6} is kept.
TEST(WindowSizing, ALoadedGeometryKeepsTheWindowWhereTheFileSaysNothing) {
  WindowGeometry loaded;
  loaded.clientWidth = 900;
  loaded.clientHeight = 700;
  PixelRect r = AppliedGeometry(loaded, 40, {5, 6});
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.top, 6);
  EXPECT_EQ(r.width, 900);
  EXPECT_EQ(r.height, 740);

  loaded.left = -10;
  loaded.top = 20;
  r = AppliedGeometry(loaded, 40, {5, 6});
  EXPECT_EQ(r.left, -10);
  EXPECT_EQ(r.top, 20);
}

}  // namespace
}  // namespace tallowin

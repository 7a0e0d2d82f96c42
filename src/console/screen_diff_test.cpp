#include "console/screen_diff.h"

#include <gtest/gtest.h>

namespace briskole {
namespace {

TEST(ScreenDiff, EveryRowFirstThenTheChangedRunsOnly) {
  ScreenModel model;
  model.clear();
  ScreenDiff diff;
  std::vector<CellRun> all = diff.changes(model, 25, 80);
  ASSERT_EQ(all.size(), 25u);
  EXPECT_EQ(all.front(), (CellRun{1, 1, 80}));
  EXPECT_TRUE(diff.changes(model, 25, 80).empty());
  // Two cells of one row: one run from the first to the last, the cells
  // between them included.
  model.putCell(3, 10, 'a', 0x07);
  model.putCell(3, 20, 'b', 0x1F);
  model.putCell(7, 80, 'c', 0x07);
  EXPECT_EQ(diff.changes(model, 25, 80), (std::vector<CellRun>{{3, 10, 20}, {7, 80, 80}}));
  EXPECT_TRUE(diff.changes(model, 25, 80).empty());
  // The same character in other colours is a change too.
  model.putCell(3, 20, 'b', 0x4F);
  EXPECT_EQ(diff.changes(model, 25, 80), (std::vector<CellRun>{{3, 20, 20}}));
}

TEST(ScreenDiff, ANewSizeOrAForgottenScreenDrawsEveryCellWithin) {
  ScreenModel model;
  model.clear();
  ScreenDiff diff;
  diff.changes(model, 25, 80);
  struct Case {
    const char* name;
    int rows, cols;
    bool forget;
    std::size_t runs;
    CellRun first;
  } cases[] = {
      {"smaller", 20, 60, false, 20, {1, 1, 60}},
      {"larger than the model", 50, 132, false, 25, {1, 1, 80}},
      {"forgotten", 50, 132, true, 25, {1, 1, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.forget) diff.forget();
    std::vector<CellRun> runs = diff.changes(model, c.rows, c.cols);
    ASSERT_EQ(runs.size(), c.runs);
    EXPECT_EQ(runs.front(), c.first);
  }
}

}  // namespace
}  // namespace briskole

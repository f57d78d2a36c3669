// NameIndex: lower-cased slots and the hashed lookup by name.
#include "archive/name_index.h"

#include <gtest/gtest.h>

#include <string>

namespace archive {
namespace {

// Append stores each name lower-cased in the next slot, and an empty name still takes a slot, so
// Count rises by exactly one per Append.
TEST(NameIndexTest, SlotsHoldTheLowerCasedNames) {
  NameIndex index;
  index.Append("Cat/Module/PICTURE.BMP");
  index.Append("");
  ASSERT_EQ(index.Count(), 2);
  EXPECT_EQ(index.Slot(0), "cat/module/picture.bmp");
  EXPECT_EQ(index.Slot(1), "");
}

// "Cat/One.bmp" and "cat/ONE.BMP" lower to the same key, so both spellings of that name find slot
// 2, the later of the two. The whole lowered path is compared, so a bare "One.bmp" or the
// shortened "cat/one.bm" gives -1.
TEST(NameIndexTest, LookupIgnoresCaseAndFindsTheLatestOfEqualNames) {
  NameIndex index;
  for (const char* name : {"Cat/One.bmp", "Cat/Two.ini", "cat/ONE.BMP", "Other/One.bmp"}) index.Append(name);
  const struct {
    const char* name;
    int32_t slot;
  } cases[] = {
      {"cat/one.bmp", 2}, {"CAT/ONE.BMP", 2}, {"cAt/tWo.InI", 1}, {"other/one.bmp", 3},
      {"One.bmp", -1},    {"", -1},           {"cat/one.bm", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(index.Find(c.name), c.slot) << c.name;
}

// 1000 is the initial table size. After Clear, slot numbering starts again at 0, which is why
// "b.txt" is found in slot 0.
TEST(NameIndexTest, ClearEmptiesSlotsAndLookupsButKeepsTheBucketCount) {
  NameIndex index;
  EXPECT_EQ(index.BucketCount(), 1000);
  index.Append("a.txt");
  index.Clear();
  EXPECT_EQ(index.Count(), 0);
  EXPECT_EQ(index.Find("a.txt"), -1);
  EXPECT_EQ(index.BucketCount(), 1000);
  index.Append("b.txt");
  EXPECT_EQ(index.Find("B.TXT"), 0);
}

// Appending past five nodes per bucket empties the table (BucketCount 0). The next Find rebuilds
// it with one bucket per slot, here 5001, and later appends go into that new table.
TEST(NameIndexTest, GrowsTheTableOnceChainsPassFiveNodesOnAverage) {
  NameIndex index;
  const int32_t slots = 5001;  // one more than five per bucket of the initial 1000
  for (int32_t i = 0; i < slots; ++i) index.Append("Dir/File" + std::to_string(i) + ".bin");
  EXPECT_EQ(index.BucketCount(), 0) << "the overfull table is discarded";
  EXPECT_EQ(index.Find("dir/file4999.BIN"), 4999);
  EXPECT_EQ(index.BucketCount(), slots) << "rebuilt with one bucket per slot";
  for (int32_t i : {0, 1234, 5000}) EXPECT_EQ(index.Find("DIR/FILE" + std::to_string(i) + ".BIN"), i);
  // Slots appended after the rebuild are entered into the new table.
  index.Append("late.txt");
  EXPECT_EQ(index.Find("LATE.TXT"), slots);
}

// The view Append returns stays valid through 100000 more appends, and Name(0) points at the same
// bytes. So stored names never move. Name keeps the original spelling, while Slot holds the
// lower-cased form.
TEST(NameIndexTest, KeptNamesStayWhereTheyAreWhileMoreAreAppended) {
  NameIndex index;
  std::string first = "Cat/First.bmp";
  const std::string_view kept = index.Append(first);
  first.assign(first.size(), '#');  // the index holds its own copy
  for (int32_t i = 0; i < 100000; ++i) index.Append("Dir/Some longer name, number " + std::to_string(i) + ".bin");
  EXPECT_EQ(kept, "Cat/First.bmp");
  EXPECT_EQ(index.Name(0).data(), kept.data());
  EXPECT_EQ(index.Name(99999 + 1), "Dir/Some longer name, number 99999.bin");
  EXPECT_EQ(index.Find("CAT/FIRST.BMP"), 0);
}

}  // namespace
}  // namespace archive

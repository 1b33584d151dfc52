/*
 * Loads small tables into cubes and checks the resulting keys, texts and lifetimes. The expected
 * keys are byte offsets into the dimension map, where each new text takes four length bytes plus
 * its own characters, so they depend on the order in which texts first appear.
 */
#include "reports/dashboards/cube/cube.h"

#include <gtest/gtest.h>

#include "reports/dashboards/cube/cube_test_util.h"
#include "reports/dashboards/cube/view.h"

namespace kuv {
namespace {

using test::Column;
using test::LoadedCube;
using test::Texts;

std::unique_ptr<TkuvRecordset> States(const std::vector<Variant>& ufs) {
  std::vector<std::vector<Variant>> rows;
  for (const Variant& uf : ufs) rows.push_back({uf, 1});
  return test::Table({{"UF", 'A', 2}, {"V", 'N', 8}}, rows);
}

TEST(Cube, LoadKeysTextsByTheirMapEntries) {
  TkuvCube cube;
  cube.FactNames() = {"V"};
  auto source = States({"SP", "", Variant::Null(), "RJ", "SP"});
  cube.Load(*source);
  // SP takes bytes 0 to 5, the empty text is a bare length at 6, and RJ starts at 10. Null shares
  // the empty text's key, and the second SP reuses 0.
  EXPECT_EQ(Column(cube.BaseLevel(), "UF"), (Texts{"0", "6", "6", "10", "0"}));
  const char bytes[] = "\x02\0\0\0SP\0\0\0\0\x02\0\0\0RJ";
  EXPECT_EQ(cube.Data().Map().Bytes(), std::string(bytes, sizeof bytes - 1));
  // The schema keeps the text; the records hold keys.
  EXPECT_EQ(cube.Schema().GetItem(0).DataType(), 'A');
  EXPECT_EQ(cube.BaseLevel().FieldDef(0).DataType(), 'N');
  EXPECT_EQ(cube.BaseLevel().FieldDef(0).Size(), 8);
  EXPECT_TRUE(cube.IsTextDimension("UF"));
  EXPECT_FALSE(cube.IsTextDimension("V"));
  EXPECT_EQ(cube.DisplayText("UF", Variant(10)), "RJ");
}

TEST(Cube, ReloadKeepsKeysAndFactsAndRebuildsADroppedIndex) {
  TkuvCube cube;
  cube.FactNames() = {"V"};
  auto first = States({"SP", "RJ"});
  cube.Load(*first);
  size_t size = cube.Data().Map().Bytes().size();
  cube.Data().Map().DropIndex();
  auto second = States({"RJ", "SP", "MG"});
  cube.Load(*second);
  // The first load left 12 bytes, with SP at 0 and RJ at 6, so MG, new in the second load, gets
  // 12.
  EXPECT_EQ(Column(cube.BaseLevel(), "UF"), (Texts{"6", "0", std::to_string(size)}));
  EXPECT_EQ(cube.FactNames(), (std::vector<std::string>{"V"}));
  EXPECT_TRUE(cube.Loaded());
}

TEST(Cube, OrderingPrefixIsNeverDisplayed) {
  auto source = States({"00000000001Norte", "00000000002", "short", "000000000030"});
  source->FieldDef(0).Flags = kOrderingPrefixFlag;
  TkuvCube cube;
  cube.Load(*source);
  Texts shown;
  // The entries take 4 bytes plus 16, 11, 5 and 12 characters, which puts them at 0, 20, 35 and
  // 44. Only texts longer than 11 characters show anything.
  for (int32_t key : {0, 20, 35, 44}) shown.push_back(cube.DisplayText("UF", Variant(key)));
  EXPECT_EQ(shown, (Texts{"Norte", "", "", "0"}));
}

TEST(Cube, BadKeysRaiseAndAViewShowsErro) {
  auto cube = LoadedCube({{"UF", 'A', 2}, {"V", 'N', 8}}, {{"V", 1}}, {{"SP", 1}});
  // The map is 6 bytes long, and reading a length at 3 would need 7.
  EXPECT_THROW(cube->DimText(3), Exception);
  EXPECT_THROW(cube->DisplayText("UF", Variant(99)), Exception);
  TkuvView& view = cube->CreateView();
  EXPECT_EQ(view.DimText(99), "Erro");
  EXPECT_EQ(view.DimText(0), "SP");
}

TEST(Cube, SharedMapGivesEqualTextsEqualKeys) {
  auto a = LoadedCube({{"UF", 'A', 2}, {"V", 'N', 8}}, {{"V", 1}}, {{"SP", 1}, {"RJ", 2}});
  TkuvCube b;
  // b only borrows the map, so a must outlive it; a is declared first and therefore destroyed
  // last.
  b.SetDimMap(&a->Data().Map());
  auto source = States({"RJ", "BA"});
  b.Load(*source);
  EXPECT_EQ(Column(b.BaseLevel(), "UF"), (Texts{"6", "12"}));
  EXPECT_EQ(a->DimText(12), "BA");
}

// Cubes, slices and views freed in any order, under the sanitizers.
TEST(Cube, ViewsSlicesAndCubesGoInAnyOrder) {
  auto cube = LoadedCube({{"UF", 'A', 2}, {"V", 'N', 8}}, {{"V", 1}}, {{"SP", 1}, {"RJ", 2}});
  auto slice = std::make_unique<TkuvSlice>(*cube);
  slice->Level({"UF"}, true);
  TkuvView& kept = cube->CreateView();
  kept.RowAxis().SetFieldNames({"UF"});
  TkuvView& freed = cube->CreateView();
  freed.SetSlice(slice.get());
  freed.ColumnAxis().SetFieldNames({"UF"});
  delete &freed;
  auto reloaded = States({"MG"});
  // The reload gives the cube one MG record while the slice still holds the two old ones, which
  // the count of 2 below confirms.
  cube->Load(*reloaded);
  cube.reset();
  // The slice keeps the data it was made on.
  EXPECT_EQ(slice->Level({"UF"}, true)->RecordCount(), 2);
}

}  // namespace
}  // namespace kuv

/*
 * Checks the navigation tree both as a cursor-driven outline and as bytes. Expected streams are
 * put together by NodeBytes, apart from the tree's own writer, so a change of the stored form
 * shows up here even when saving and loading still agree with each other.
 */
#include "reports/rendering/md_navigation_tree.h"

#include <gtest/gtest.h>

#include "reports/rendering/md_render_fixture_for_tests.h"

namespace kuv::Reports {
namespace {

using Testing::I32;
using Testing::Text;

std::string Saved(const TMDNavigationTree& tree) {
  TMemoryStream stream;
  tree.SaveToStream(stream);
  return stream.ToString();
}

std::string NodeBytes(const std::string& caption, int32_t page, int32_t y, int32_t kind, int32_t children) {
  return Text(caption) + Text("") + I32(page) + I32(y) + I32(kind) + I32(children);
}

TEST(NavigationTree, EmptyTreeWritesOnlyTheRoot) {
  TMDNavigationTree tree;
  // Two text lengths and the root's page, y, kind and child count, all zero: six integers of 4
  // bytes.
  EXPECT_EQ(Saved(tree), std::string(24, '\0'));
}

TEST(NavigationTree, ReentersTheLastChildOfTheSameKey) {
  TMDNavigationTree tree;
  TMDNTreeNode& first = tree.OpenNode(nkTableGroup, "Sul", 40, 1);
  tree.CloseNode(false);
  // The addresses are compared, since a new node could carry the same key; y 90 and page 2 are
  // ignored.
  EXPECT_EQ(&tree.OpenNode(nkTableGroup, "Sul", 90, 2), &first);
  EXPECT_EQ(first.Y, 40) << "re-entering keeps where the node began";
  tree.CloseNode(false);
  tree.OpenNode(nkTableGroup, "Norte", 10, 2);
  tree.CloseNode(false);
  tree.OpenNode(nkTableGroup, "Sul", 20, 3);  // not the last child any more: a new node
  EXPECT_EQ(tree.GetRoot().Count(), 3);
}

TEST(NavigationTree, CloseDeletesOnlyEmptyNodes) {
  TMDNavigationTree tree;
  tree.OpenNode(nkBodyItem, "Tabela", 0, 1);
  tree.OpenNode(nkTableGroup, "Grupo", 5, 1);
  EXPECT_EQ(tree.CloseNode(true)->Caption, "Tabela");
  EXPECT_EQ(tree.Current().Count(), 0) << "the empty group is gone";
  tree.OpenNode(nkTableGroup, "Grupo", 5, 1);
  tree.OpenNode(nkTableGroup, "Sub", 6, 1);
  tree.CloseNode(false);
  EXPECT_EQ(tree.CloseNode(true)->Caption, "Tabela");
  EXPECT_EQ(tree.Current().Count(), 1) << "a node with children stays";
  tree.CloseNode(true);
  EXPECT_EQ(tree.CloseNode(true), nullptr) << "nothing happens at the root";
  tree.Clear();
  EXPECT_EQ(tree.GetRoot().Count(), 0);
  EXPECT_EQ(&tree.Current(), &tree.GetRoot());
}

TEST(NavigationTree, WritesDepthFirstAndReadsBack) {
  TMDNavigationTree tree;
  tree.OpenNode(nkBodyItem, "Vendas", 12, 1);
  tree.OpenNode(nkTableGroup, "Sul", 30, 1);
  tree.CloseNode(false);
  tree.CloseNode(false);
  // This node is left open: saving starts at the root, wherever the cursor stands. \xE3 is a
  // single byte, so the caption's length is written as 6.
  tree.OpenNode(nkPageHeaderGroup, "Regi\xE3o", 7, 2);
  const std::string expected = NodeBytes("", 0, 0, 0, 2) + NodeBytes("Vendas", 1, 12, 5, 1) +
                               NodeBytes("Sul", 1, 30, 3, 0) + NodeBytes("Regi\xE3o", 2, 7, 2, 0);
  EXPECT_EQ(Saved(tree), expected);

  TMDNavigationTree read;
  TMemoryStream stream(expected);
  read.LoadFromStream(stream);
  EXPECT_EQ(Saved(read), expected);
  EXPECT_EQ(read.GetRoot().Child(0).Child(0).Key, "Sul");
  EXPECT_EQ(read.GetRoot().Child(1).Kind, nkPageHeaderGroup);
}

TEST(NavigationTree, RefusesDamagedForms) {
  // Each form breaks one length or count check; the second, for one, announces a child with 0
  // bytes left, where a node takes at least 24.
  const std::string cases[] = {
      "",                                               // nothing
      NodeBytes("", 0, 0, 0, 1),                        // a child announced, none there
      NodeBytes("", 0, 0, 0, 0x7FFFFFFF),               // a count beyond the bytes
      I32(100) + "abc",                                 // a caption longer than the rest
      I32(-1) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0),  // a negative length
  };
  for (const std::string& bytes : cases) {
    TMDNavigationTree tree;
    // Without a node from before, the empty tree checked below would not show that the failed read
    // cleared anything.
    tree.OpenNode(nkBodyItem, "antes", 0, 1);
    TMemoryStream stream(bytes);
    EXPECT_THROW(tree.LoadFromStream(stream), Exception) << bytes.size();
    EXPECT_EQ(tree.GetRoot().Count(), 0) << "a failed read leaves an empty tree";
  }
}

// A chain of 100,001 records, the first of them the root, each the only child of the one before;
// the last has a child count of 0 to end it. Loading, saving and, at the end of the test,
// destroying the tree all go through the full depth.
TEST(NavigationTree, DeepChainsNeedNoRecursion) {
  std::string bytes;
  const int depth = 100000;
  for (int i = 0; i < depth; ++i) bytes += NodeBytes("", 1, i, 3, 1);
  bytes += NodeBytes("", 1, depth, 3, 0);
  TMDNavigationTree tree;
  TMemoryStream stream(bytes);
  tree.LoadFromStream(stream);
  EXPECT_EQ(Saved(tree), bytes);
}

}  // namespace
}  // namespace kuv::Reports

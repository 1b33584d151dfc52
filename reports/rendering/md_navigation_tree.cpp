/*
 * Builds the outline as a renderer opens and closes nodes, and moves it to and from its stream
 * form. current_ is the cursor: OpenNode goes down from it and CloseNode back up, so the two calls
 * must be paired for a node to land under the right parent. Saving, loading and freeing each walk
 * the tree with a list of their own in place of the call stack.
 */
#include "reports/rendering/md_navigation_tree.h"

#include <algorithm>
#include <vector>

#include "reports/rendering/md_index_stream.h"

namespace kuv::Reports {

namespace {

// Two empty texts and four integers: the least a node record takes.
constexpr int64_t kMinNodeSize = 6 * 4;

void WriteNode(TStream& stream, const TMDNTreeNode& node) {
  WriteText(stream, node.Caption);
  WriteText(stream, node.Text2);
  WriteInt32(stream, node.Page);
  WriteInt32(stream, node.Y);
  WriteInt32(stream, node.Kind);
  WriteInt32(stream, node.Count());
}

// Answers the node's child count.
int32_t ReadNode(TMDCheckedReader& reader, TMDNTreeNode& node) {
  node.Caption = reader.ReadText();
  // The key has no place in the stream; taken from the caption, it lets OpenNode re-enter a loaded
  // node too.
  node.Key = node.Caption;
  node.Text2 = reader.ReadText();
  node.Page = reader.ReadInt32();
  node.Y = reader.ReadInt32();
  node.Kind = uint8_t(reader.ReadInt32());
  return reader.ReadCount(kMinNodeSize);
}

}  // namespace

TMDNTreeNode& TMDNTreeNode::AddChild() {
  children_.push_back(std::make_unique<TMDNTreeNode>(this));
  return *children_.back();
}

void TMDNTreeNode::ClearChildren() {
  std::vector<std::unique_ptr<TMDNTreeNode>> doomed = std::move(children_);
  children_.clear();
  while (!doomed.empty()) {
    std::unique_ptr<TMDNTreeNode> node = std::move(doomed.back());
    doomed.pop_back();
    // The children move to the list before their parent is destroyed, so its destructor finds none
    // left and never nests.
    for (auto& child : node->children_) doomed.push_back(std::move(child));
    node->children_.clear();
  }
}

void TMDNTreeNode::RemoveChild(TMDNTreeNode& child) {
  std::erase_if(children_, [&](const auto& held) { return held.get() == &child; });
}

TMDNTreeNode& TMDNavigationTree::OpenNode(uint8_t kind, const std::string& text, int32_t y, int32_t page) {
  TMDNTreeNode* last = current_->LastChild();
  if (last && last->Key == text) {
    current_ = last;
    return *current_;
  }
  TMDNTreeNode& node = current_->AddChild();
  node.Kind = kind;
  node.Key = node.Caption = text;
  node.Page = page;
  node.Y = y;
  current_ = &node;
  return node;
}

TMDNTreeNode* TMDNavigationTree::CloseNode(bool deleteWhenEmpty) {
  TMDNTreeNode* parent = current_->Parent();
  if (!parent) return nullptr;
  TMDNTreeNode* left = current_;
  // The cursor leaves the node before RemoveChild frees it; otherwise current_ would dangle.
  current_ = parent;
  if (deleteWhenEmpty && left->Count() == 0) parent->RemoveChild(*left);
  return current_;
}

void TMDNavigationTree::Clear() {
  root_.ClearChildren();
  current_ = &root_;
}

// Depth-first without recursion, so that no depth of tree exhausts the stack.
void TMDNavigationTree::SaveToStream(TStream& stream) const {
  std::vector<const TMDNTreeNode*> pending{&root_};
  while (!pending.empty()) {
    const TMDNTreeNode* node = pending.back();
    pending.pop_back();
    WriteNode(stream, *node);
    // Pushed last to first, so that the first child is popped, and written, first.
    for (int32_t i = node->Count() - 1; i >= 0; --i) pending.push_back(&node->Child(i));
  }
}

void TMDNavigationTree::LoadFromStream(TStream& stream) {
  Clear();
  try {
    ReadNodes(stream);
  } catch (...) {
    Clear();
    throw;
  }
}

void TMDNavigationTree::ReadNodes(TStream& stream) {
  TMDCheckedReader reader(stream, "Invalid navigation tree");
  // Each entry: a node whose children are still to come, and how many.
  std::vector<std::pair<TMDNTreeNode*, int32_t>> open{{&root_, ReadNode(reader, root_)}};
  while (!open.empty()) {
    auto& [node, missing] = open.back();
    if (missing == 0) {
      open.pop_back();
      continue;
    }
    // Counted down before emplace_back below, which may move the entries and leave node and
    // missing dangling. The child itself lives on the heap and stays where it is.
    --missing;
    TMDNTreeNode& child = node->AddChild();
    int32_t count = ReadNode(reader, child);
    open.emplace_back(&child, count);
  }
}

}  // namespace kuv::Reports

#pragma once
// TMDNavigationTree: the outline of a rendered report, one node per
// page-header group, table group and body item, with the page and the
// vertical position where it begins, so that a viewer can jump to it.
//
// Stream form (written for the root, then depth-first, each node before its
// children; integers 32-bit little-endian):
//   caption        int32 length n, n bytes
//   second text    int32 length n, n bytes (always empty when written)
//   page           int32, 1-based (0 for the root)
//   y              int32, pixels of the page canvas
//   kind           int32 (a byte's value)
//   child count    int32
//   children       the child records
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/component.h"
#include "platform/core/stream.h"

namespace kuv::Reports {

// Node kinds the renderer opens.
inline constexpr uint8_t nkPageHeaderGroup = 2;
inline constexpr uint8_t nkTableGroup = 3;
inline constexpr uint8_t nkBodyItem = 5;

class TMDNTreeNode {
 public:
  explicit TMDNTreeNode(TMDNTreeNode* parent = nullptr) : parent_(parent) {}
  ~TMDNTreeNode() { ClearChildren(); }
  TMDNTreeNode(const TMDNTreeNode&) = delete;
  TMDNTreeNode& operator=(const TMDNTreeNode&) = delete;

  TMDNTreeNode* Parent() const { return parent_; }
  int32_t Count() const { return int32_t(children_.size()); }
  TMDNTreeNode& Child(int32_t index) const { return *children_.at(size_t(index)); }
  TMDNTreeNode* LastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
  TMDNTreeNode& AddChild();
  // Frees the child (and its subtree).
  void RemoveChild(TMDNTreeNode& child);
  // Frees the subtree without recursion, so that no depth exhausts the stack.
  void ClearChildren();

  std::string Caption;
  std::string Text2;
  std::string Key;
  int32_t Page = 0;
  int32_t Y = 0;
  uint8_t Kind = 0;

 private:
  TMDNTreeNode* parent_;
  std::vector<std::unique_ptr<TMDNTreeNode>> children_;
};

class TMDNavigationTree : public TComponent {
 public:
  TMDNavigationTree() : current_(&root_) {}

  // Re-enters the current node's last child when its key is the text
  // (exact comparison), else appends a new child; answers the new current node.
  TMDNTreeNode& OpenNode(uint8_t kind, const std::string& text, int32_t y, int32_t page);
  // Goes back to the parent; with deleteWhenEmpty a node left without
  // children is freed. At the root nothing happens and the answer is nullptr.
  TMDNTreeNode* CloseNode(bool deleteWhenEmpty);
  void Clear();
  TMDNTreeNode& GetRoot() { return root_; }
  TMDNTreeNode& Current() const { return *current_; }

  void SaveToStream(TStream& stream) const;
  // Replaces the tree. Every length and count is checked against the bytes
  // left; a damaged form raises "Invalid navigation tree".
  void LoadFromStream(TStream& stream);

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDNavigationTree");
    TComponent::AddClassNames(names);
  }

 private:
  void ReadNodes(TStream& stream);

  TMDNTreeNode root_;
  TMDNTreeNode* current_;
};

}  // namespace kuv::Reports

#pragma once
// The links of a link bar: TLink (a collection item with a caption, an
// accelerator, a shortcut, a picture, a visibility and a down state),
// TLinkGroup (a link holding links of its own that open as a popup bar or
// show inline after it when expanded) and the collections that hold them.
// Any change of an item makes the bar rebuild, resize and repaint.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/ui/link_caption.h"
#include "platform/controls/rect.h"
#include "platform/graphics/bitmap.h"

namespace kuv {

class TAction;
class TCustomLinkList;
class TCustomLinks;
class TdmImage;
class TLink;

using TLinkEvent = std::function<void(TLink*)>;

class TLink {
 public:
  explicit TLink(TCustomLinks& collection);
  virtual ~TLink();
  TLink(const TLink&) = delete;
  TLink& operator=(const TLink&) = delete;

  TCustomLinks& Collection() const { return collection_; }
  TCustomLinkList* Bar() const;
  int Index() const;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  const std::string& Destiny() const { return destiny_; }
  void SetDestiny(const std::string& destiny) { destiny_ = destiny; }
  const std::string& LinkID() const { return linkID_; }
  void SetLinkID(const std::string& id) { linkID_ = id; }
  const std::string& SContext() const { return sContext_; }
  void SetSContext(const std::string& context);
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut shortCut);
  // Empty until a picture is assigned.
  TBitmap& Image();
  bool HasImage() const { return image_ && !image_->Empty(); }
  int ImageWidth() const { return HasImage() ? image_->Width() : 0; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index);
  bool Down() const { return down_; }
  void SetDown(bool down);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  TLinkEvent OnClick;

  // The caption as shown (macros expanded, security context, no "(shortcut)").
  const std::string& DisplayCaption() const { return display_.Text; }
  // The shortcut's text: the key's, else the caption's "(...)".
  std::string ShortCutText() const;

  // Runs the bar's click of this link.
  virtual void Click();
  // True when the display caption is empty.
  virtual bool IsSeparator() const { return display_.Text.empty(); }

  // Set by the bar's measuring and layout.
  int Width = 0;
  TRect Rect;
  bool FirstVisible = false;
  TAction* Action() const { return action_; }
  void SetAction(TAction* action) { action_ = action; }
  TdmImage* AnimationImage() const { return animation_; }
  void SetAnimationImage(TdmImage* image) { animation_ = image; }

  // Re-reads the display caption and tells the bar.
  void Changed();

 private:
  TCustomLinks& collection_;
  std::string caption_, destiny_, linkID_, sContext_;
  TLinkCaption display_;
  TShortCut shortCut_ = 0;
  std::unique_ptr<TBitmap> image_;
  int imageIndex_ = -1;
  bool down_ = false;
  bool visible_ = true;
  TAction* action_ = nullptr;
  TdmImage* animation_ = nullptr;
};

// Links of a bar or of a group; the bar is told of every change.
class TCustomLinks {
 public:
  explicit TCustomLinks(TCustomLinkList* bar) : bar_(bar) {}
  virtual ~TCustomLinks();
  TCustomLinks(const TCustomLinks&) = delete;
  TCustomLinks& operator=(const TCustomLinks&) = delete;

  TCustomLinkList* Bar() const { return bar_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // Raises "List index out of bounds (<index>)".
  TLink* GetLink(int index) const;
  TLink* Add();
  void Delete(int index);
  void Clear();
  int IndexOf(const TLink* link) const;
  void Changed();

 protected:
  TLink* Insert(std::unique_ptr<TLink> link);

 private:
  TCustomLinkList* bar_;
  std::vector<std::unique_ptr<TLink>> items_;
};

class TLinkGroup : public TLink {
 public:
  explicit TLinkGroup(TCustomLinks& collection);
  TCustomLinks& Links() { return links_; }
  bool Expanded() const { return expanded_; }
  void SetExpanded(bool expanded) { expanded_ = expanded; }

  // The bar's click, then the popup bar with the group's links.
  void Click() override;
  // An expanded group stands as a separator in front of its links.
  bool IsSeparator() const override { return expanded_; }

 private:
  TCustomLinks links_;
  bool expanded_ = false;
};

class TLinks : public TCustomLinks {
 public:
  using TCustomLinks::TCustomLinks;
  TLinkGroup* AddGroup();
};

}  // namespace kuv

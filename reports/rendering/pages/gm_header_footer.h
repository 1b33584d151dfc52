#pragma once
// The header and footer of a page list: three captions (left, centre,
// right) drawn inside the margins, with an optional line between them and
// the body. The header sits below the top margin, the footer above the
// bottom one. Any change reaches OnChange.
#include <functional>
#include <string>

#include "platform/graphics/canvas.h"
#include "reports/rendering/pages/gm_base_object.h"
#include "reports/rendering/pages/gm_value.h"

namespace kuv {

class TGmHeaderFooter;

class TGmHeaderFooterCaption {
 public:
  explicit TGmHeaderFooterCaption(std::function<void()> onChange);

  const std::string& Caption() const { return caption_; }
  // Fires OnChange only when it differs.
  void SetCaption(const std::string& caption);
  const TCanvasFont& Font() const { return font_; }
  // Takes the font and fires OnChange.
  void SetFont(const TCanvasFont& font);
  void Assign(const TGmHeaderFooterCaption& source);

 private:
  std::string caption_;
  TCanvasFont font_;
  std::function<void()> onChange_;
};

// What a header or footer needs of its page to draw itself.
struct TGmFrameDraw {
  TGmExtRect Margins;     // left, top, right, bottom, inches
  TGmExtPoint PageSize;   // inches
  TGmDrawInfo Info;
};

class TGmHeaderFooter {
 public:
  enum TCaptionPlace { cpLeft, cpCenter, cpRight };

  TGmHeaderFooter();
  virtual ~TGmHeaderFooter() = default;
  TGmHeaderFooter(const TGmHeaderFooter&) = delete;
  TGmHeaderFooter& operator=(const TGmHeaderFooter&) = delete;

  TGmHeaderFooterCaption CaptionLeft, CaptionCenter, CaptionRight;
  // 0: automatic, from the largest caption font, unless AutoHeight is off.
  TGmValue Height;
  // Off: a height of 0 is none (a renderer that draws the frame itself).
  // Not part of the stream.
  bool AutoHeight = true;
  TPenState Pen;
  bool ShowLine = true;
  bool Visible = false;
  // The frame height a renderer keeps for its run; the header and footer
  // neither set nor read it.
  Extended SavedHeight = 0;
  std::function<void()> OnChange;

  // The stored height when not 0 or without AutoHeight; otherwise the line height of the largest
  // caption font (a later caption wins only when strictly larger), measured
  // at 600 pixels per inch.
  Extended GetHeight(int32_t unit) const;
  void SetHeight(int32_t unit, Extended x) { Height.SetValue(unit, x); }
  void SetVisible(bool visible);
  void SetShowLine(bool showLine);
  // Nothing unless Visible: the captions inside the frame, then the line.
  void Draw(TCanvas& canvas, const TGmFrameDraw& frame) const;
  // Copies the three captions only.
  void Assign(const TGmHeaderFooter& source);
  TGmHeaderFooterCaption& Caption(TCaptionPlace place);
  const TGmHeaderFooterCaption& Caption(TCaptionPlace place) const;

 protected:
  // The device rectangle of the frame.
  virtual TRect FrameRect(const TGmFrameDraw& frame, Extended height) const = 0;
  // The caption's top from the frame and the text's device height.
  virtual int CaptionTop(const TRect& frame, int textHeight) const = 0;
  // The line's y in the frame.
  virtual int LineY(const TRect& frame) const = 0;

 private:
  void Changed() const {
    if (OnChange) OnChange();
  }
  void DrawCaption(TCanvas& canvas, const TGmHeaderFooterCaption& caption, TCaptionPlace place, const TRect& frame,
                   const TGmDrawInfo& info) const;
};

class TGmHeader : public TGmHeaderFooter {
 protected:
  TRect FrameRect(const TGmFrameDraw& frame, Extended height) const override;
  int CaptionTop(const TRect& frame, int textHeight) const override { return frame.Bottom - textHeight; }
  int LineY(const TRect& frame) const override { return frame.Bottom; }
};

class TGmFooter : public TGmHeaderFooter {
 protected:
  TRect FrameRect(const TGmFrameDraw& frame, Extended height) const override;
  int CaptionTop(const TRect& frame, int) const override { return frame.Top; }
  int LineY(const TRect& frame) const override { return frame.Top; }
};

}  // namespace kuv

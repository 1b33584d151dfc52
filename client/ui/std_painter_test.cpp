/*
 * Checks what StdPainter hands to a painter and what it falls back on. A painted or measured
 * sample sits in a box that answers a request for IPainter with its own painter, so a StdPainter
 * call on the sample ends there. One painter turns the state it can query into a string, the other
 * draws outlines into a recording context, and the tests compare the string or the recorded calls.
 * Painters are cached by class name for the whole process, so samples under different painters
 * need different names.
 */
#include "client/ui/std_painter.h"

#include <gtest/gtest.h>

#include "client/ui/painter_data.h"
#include "client/ui/simple_painter.h"
#include "platform/controls/win_control.h"
#include "platform/graphics/recording_dc.h"
#include "platform/graphics/screen.h"
#include "server/common/objects/com_object.h"

namespace kuv {
namespace {

// Writes down what it is asked to paint and what the data tells it.
class TNotingPainter : public TCOMObject, public IPainter {
  KUV_COM_INTERFACES(TCOMObject, IPainter)
 public:
  std::string Seen;
  void Paint(IControl* control, TDeviceContext*, IInterface* data, const TRect&, const char* part) override {
    // Starting over here keeps only the latest call in Seen; the expected strings rely on the
    // order in which the parts below are appended.
    Seen = part;
    if (auto states = Supports<IControlStates>(control))
      Seen += " down=" + std::to_string(states->GetDown()) + " flag1=" + std::to_string(states->GetDeterminate());
    if (auto box = Supports<ICheckBoxState>(control)) Seen += " state=" + std::to_string(box->GetState());
    if (auto text = Supports<ITextControl>(control)) {
      IntfPtr<IString> s;
      text->GetText(s);
      Seen += " text=" + IStringToStr(s.get());
    }
    if (auto labels = Supports<ICheckBoxData>(data)) Seen += " labelless=" + std::to_string(labels->GetLabelless());
    if (auto text = Supports<ITextControl>(data)) {
      IntfPtr<IString> s;
      text->GetText(s);
      Seen += " data=" + IStringToStr(s.get()) + "," + std::to_string(text->GetAlignment());
    }
  }
  void Measure(IControl*, TDeviceContext*, IInterface*, TRect& rect, const char*) override { rect.Right = 21; }
  bool Query(IControl*, const char*) override { return false; }
};

// A container that hands its painter to the controls inside it.
template <class TPainter>
class TPainterHoldingBox : public TWinControl {
 public:
  IntfPtr<TPainter> Painter{NewCOMObject<TPainter>()};
  bool GetInterface(const TGUID& iid, void** obj) override {
    // QueryInterface adds a reference for the caller, as COM requires, while the box keeps its
    // own, so a test can read Seen afterwards.
    if (iid == IIDOf<IPainter>()) return Painter->QueryInterface(iid, obj) == S_OK;
    return TWinControl::GetInterface(iid, obj);
  }
};
using TNotingBox = TPainterHoldingBox<TNotingPainter>;
// Its painter outlines every part and measures nothing.
using TOutliningBox = TPainterHoldingBox<TSimplePainter>;

// Control classes of their own, since the process's paint manager caches by class name.
template <class Base>
class TPainterSample : public Base {
 public:
  // The pointer is kept, not the text, so the name must outlive the control; string literals do.
  explicit TPainterSample(const char* className) : className_(className) {}

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back(className_);
    Base::AddClassNames(names);
  }

 private:
  const char* className_;
};
using TFlatCheckSample = TPainterSample<TControl>;
using TComboSample = TPainterSample<TWinControl>;

TEST(StdPainterTest, CheckBoxStatesReachThePainter) {
  TNotingBox box;
  TFlatCheckSample check("TFlatCheckSample");
  check.SetParent(&box);
  TRecordingDC dc;
  struct Case {
    int state;
    const char* seen;
  } cases[] = {
      {0, "body down=0 flag1=1 state=0 text=Pay labelless=1"},
      {1, "body down=1 flag1=1 state=1 text=Pay labelless=1"},
      {2, "body down=0 flag1=0 state=2 text=Pay labelless=1"},
  };
  for (const Case& c : cases) {
    StdPainter::PaintFlatCheckBox(&check, &dc, true, 7, c.state, 9, {0, 0, 13, 13}, "Pay");
    EXPECT_EQ(box.Painter->Seen, c.seen);
  }
  // The divider's caption comes in the data object, hence data= with alignment 0 and no state= or
  // text= part.
  StdPainter::PaintDivider(&check, &dc, true, false, "Group", {0, 0, 50, 10});
  EXPECT_EQ(box.Painter->Seen, "psDivider down=0 flag1=0 data=Group,0");
}

TEST(StdPainterTest, ComboBoxButtonWidthIsWhatThePainterMeasuresElseTheScrollBarWidth) {
  TNotingBox box;
  // A name apart from TComboSample keeps the cached noting painter away from the plain sample
  // below.
  TComboSample measured("TMeasuredComboSample");
  measured.SetParent(&box);
  EXPECT_EQ(StdPainter::GetComboBoxButtonWidth(&measured), 21);
  // A painter that measures nothing: the button keeps a clickable width.
  TOutliningBox outlining;
  TComboSample plain("TComboSample");
  plain.SetParent(&outlining);
  Screen().ScrollBarWidth = 19;
  EXPECT_EQ(StdPainter::GetComboBoxButtonWidth(&plain), 19);
  // The screen data is shared by the whole process, so the 19 must not leak into later tests.
  Screen() = TScreenInfo();
  TRecordingDC dc;
  StdPainter::PaintComboBoxButton(&plain, &dc, true, true, {0, 0, 17, 20});
  EXPECT_EQ(dc.Calls(), (std::vector<std::string>{"Rectangle 0,0,17,20 brush=16777215 pen=0,1,dot"}));
}

TEST(StdPainterTest, EditTextIsInsetForWindowedControls) {
  TComboSample windowed("TComboSample");
  TFlatCheckSample graphic("TFlatCheckSample");
  TRecordingDC dc;
  TFontState font{"Liberation Sans", 9};
  // With margins of 0 the rows 0 to 21 become -1 to 22, whose middle is still 10.5, so both texts
  // land at y 4 and only x differs.
  StdPainter::DrawEditText(&windowed, &dc, "ab", font, {0, 0, 40, 21});
  StdPainter::DrawEditText(&graphic, &dc, "ab", font, {0, 0, 40, 21});
  // Inset 2 across; the vertical inset of -1 on both sides keeps the line centred.
  EXPECT_EQ(dc.Calls(), (std::vector<std::string>{"TextOut 2,4 \"ab\" color=0 font=Liberation Sans,9",
                                                  "TextOut 0,4 \"ab\" color=0 font=Liberation Sans,9"}));
  EXPECT_EQ(dc.State().BkMode, TBkMode::bmOpaque);  // the context's state is given back
}

}  // namespace
}  // namespace kuv

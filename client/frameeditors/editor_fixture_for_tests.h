#pragma once
// Tests only: a form of one row in a method view (NOME A 20, SITUACAO A 3,
// ATIVO B, OBS A 200, CLIENTE N), its data source, and a top window with a recording
// surface to put editors on.
#include <gtest/gtest.h>

#include "client/methodviews/method_view.h"
#include "platform/controls/input_events.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/recording_dc.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv::test {

class EditorForm : public ::testing::Test {
 protected:
  EditorForm() {
    form.SetClientRecordset(Table({{"NOME", 'A', 20}, {"SITUACAO", 'A', 3}, {"ATIVO", 'B'}, {"OBS", 'A', 200}, {"CLIENTE", 'N'}},
                                  {{Variant("Ana"), Variant("sim"), Variant(true), Variant(""), Variant(2)}})
                                .release());
    source.SetDataSet(&form);
    form.Open();
    top.SetBounds(0, 0, 400, 200);
    top.SetSurface(&surface);
  }
  template <class T>
  T* Place(const std::string& field, TRect bounds = {10, 10, 130, 31}) {
    T* control = top.Own(std::make_unique<T>());
    control->SetParent(&top);
    control->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    control->SetDataSource(&source);
    control->SetDataField(field);
    top.HandleNeeded();
    return control;
  }
  void SetClipboardText(const std::string& text) {
    TClipboard& clipboard = TClipboard::Instance();
    ASSERT_TRUE(clipboard.Open(this));
    clipboard.Clear(this);
    clipboard.SetText(this, text);
    clipboard.Close(this);
  }
  std::string ClipboardText() {
    TClipboard& clipboard = TClipboard::Instance();
    EXPECT_TRUE(clipboard.Open(this));
    std::string text = clipboard.GetText(this);
    clipboard.Close(this);
    return text;
  }
  Variant Value(const char* field) { return form.FieldByName(field).AsVariant(); }

  TkuvMethodView form;
  TDataSource source;
  TRecordingDC surface;
  TWinControl top;
};

}  // namespace kuv::test

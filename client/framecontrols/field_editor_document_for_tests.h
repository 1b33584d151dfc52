#pragma once
// Tests only: an editor document module that writes down the field-editor
// calls it receives, and the loading of one into a test host's frame.
#include <string>
#include <vector>

#include "client/ui/document_host_for_tests.h"

namespace kuv::test {

class TFieldEditorDocument : public TDMBase, public IFieldEditor {
 public:
  std::vector<std::string>* Calls = nullptr;
  bool FailSave = false;

  int32_t QueryInterface(const TGUID& iid, void** obj) override { return TDMBase::QueryInterface(iid, obj); }
  int32_t AddRef() override { return TDMBase::AddRef(); }
  int32_t Release() override { return TDMBase::Release(); }

  // Written down as "LoadData <record type> <the stream's bytes>".
  void LoadData(const char* recordTypeName, IStream* stream) override {
    std::string bytes(size_t(stream->GetSize()), '\0');
    stream->Read(bytes.data(), int64_t(bytes.size()));
    Calls->push_back(std::string("LoadData ") + recordTypeName + " " + bytes);
  }
  void SaveData(const char* recordTypeName, IStream* stream) override {
    Calls->push_back(std::string("SaveData ") + recordTypeName);
    if (FailSave) throw Exception("disk full");
    stream->Write("rows", 4);
  }
  void SetFrame(IMethodFrameHost* frame) override { Calls->push_back(frame ? "SetFrame" : "SetFrame none"); }
  void PrepareSave() override { Calls->push_back("PrepareSave"); }
  void ClearData() override { Calls->push_back("ClearData"); }

 protected:
  int32_t DoQueryInterface(const TGUID& iid, void** obj) override {
    if (iid != IIDOf<IFieldEditor>()) return TDMBase::DoQueryInterface(iid, obj);
    *obj = static_cast<IFieldEditor*>(this);
    AddRef();
    return S_OK;
  }
};

// Loads a field-editor document writing into calls into the frame of window.
inline void LoadFieldEditorDocument(TTestWindow& window, TdmDocument& frame, std::vector<std::string>& calls,
                                    bool failSave = false) {
  window.Application->Factories["editors.tfieldeditordocument"] = [&calls, failSave](IFrame* holder) {
    auto* document = TCustomCOMForm::CreateCOMForm<TFieldEditorDocument>(holder, nullptr);
    document->Calls = &calls;
    document->FailSave = failSave;
    return static_cast<IDocument*>(document);
  };
  frame.Navigate("editors.TFieldEditorDocument");
  Pump();
}

}  // namespace kuv::test

#pragma once
// Tests only: a drag source of one data item (a universe's attribute or
// measure, or another item's) that records the EndDrag calls it gets, and
// a universe with the attribute "clientes.nome" that records the names it
// is asked to load.
#include <string>
#include <vector>

#include "dimmod/md_model_test_util.h"
#include "platform/core/interface.h"
#include "platform/data/field_type.h"
#include "reports/model/md_interfaces.h"
#include "reports/model/md_object_info.h"

namespace kuv::Reports::Testing {

class TItemDragSource : public TInterfacedObject, public IMDDataItemDragSource {
 public:
  TItemDragSource(uint8_t kind, std::string name, std::string caption = {})
      : kind_(kind), name_(std::move(name)), caption_(std::move(caption)) {}
  KUV_INTERFACED(TItemDragSource, IMDDataItemDragSource)
  IntfPtr<IMDOInfo> GetDragInfo(int32_t) override { return NewMDOInfo(kind_, name_, caption_); }
  void EndDrag(const std::string& expression, bool moved) override {
    Ended.push_back(expression + (moved ? " moved" : ""));
  }
  std::vector<std::string> Ended;

 private:
  uint8_t kind_;
  std::string name_;
  std::string caption_;
};

// A new source held by the caller.
inline IntfPtr<TItemDragSource> NewItemSource(uint8_t kind, const std::string& name, const std::string& caption = {}) {
  return IntfPtr<TItemDragSource>(new TItemDragSource(kind, name, caption));
}

class TClientsUniverse : public MDModel::TTestUniverse {
 public:
  TClientsUniverse() {
    MDModel::TMDO& clientes = AddObject("clientes", "clientes", MDModel::mtDim);
    MDModel::TMDOAttribute& nome = clientes.Attributes->AddAttribute("main", "nome", true);
    nome.DataType = static_cast<uint8_t>(TFieldType::ftString);
    nome.DataSize = 60;
    nome.Caption = "Nome do cliente";
  }
  void LoadFromFile(const std::string& fileName) override { Loaded.push_back(fileName); }
  std::vector<std::string> Loaded;
};

}  // namespace kuv::Reports::Testing

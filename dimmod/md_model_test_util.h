#pragma once
// A universe for the model's tests: its tables are described from a map
// (counting the descriptions), and objects are added with attributes and
// levels in one call.
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dimmod/md_attribute.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_tables_schema.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"

namespace kuv::MDModel {

struct TTestColumn {
  std::string Name;
  uint8_t Type;
  int32_t Size;
  int32_t Decimals = 0;
};

// The message of the exception an action raises, or "(no error)".
inline std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no error)";
}

class TTestUniverse : public TMDUniverse {
 public:
  void DescribeTable(const std::string& tableName, TFieldsList& fields) override {
    ++Describes;
    if (OnDescribe) OnDescribe(tableName);
    for (const TTestColumn& column : Columns[tableName]) {
      TFieldsSchema& field = fields.AddFieldSchema();
      field.Name = column.Name;
      field.DataType = column.Type;
      field.Size = column.Size;
      field.Decimals = column.Decimals;
      field.Caption = "Caption of " + column.Name;
      field.Visible = true;
      if (FailAfterFirstColumn) throw Exception("describe failed");
    }
  }
  std::string DataSourceName() const override { return DataSource; }

  // An object of the universe with a main level "main" and attributes in it.
  TMDO& AddObject(const std::string& fullName, const std::string& name, TMDOType type,
                  const std::vector<std::string>& mainAttributes = {}) {
    auto* object = new TMDO(this, "", name, fullName);
    object->MDOType = type;
    TMDOLevel& level = object->Levels->AddLevel();
    level.Name = "main";
    level.SetMain(true);
    for (const std::string& attribute : mainAttributes) object->Attributes->AddAttribute("main", attribute, true);
    Objects->AddMDO(object);
    return *object;
  }

  std::map<std::string, std::vector<TTestColumn>> Columns;
  std::atomic<int> Describes{0};
  std::function<void(const std::string&)> OnDescribe;
  bool FailAfterFirstColumn = false;
  std::string DataSource;
};

}  // namespace kuv::MDModel

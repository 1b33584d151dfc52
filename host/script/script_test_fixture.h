#pragma once
// Tests only: scripts run on the test process's business database (with the
// sales sample), with inputs and a "#call" handler the test sets up.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "host/datasource/data_source_pool.h"
#include "host/datasource/test_program_folder.h"
#include "host/script/script_errors.h"
#include "host/script/script_interpreter.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/field_type.h"
#include "server/common/entry/host_interfaces.h"

namespace kuv {

// A recordset of text columns (or typed ones) with the rows given.

inline TScriptRows MakeTable(const std::vector<std::string>& names, const std::vector<std::vector<Variant>>& rows,
                      const std::vector<int32_t>& types = {}) {
  std::vector<TScriptColumn> columns;
  for (size_t i = 0; i < names.size(); ++i) columns.push_back({names[i], i < types.size() ? types[i] : kuvftString, 40});
  TScriptRows table = NewScriptRows(columns);
  for (const auto& row : rows) table->Recordset().AppendValues(row);
  return table;
}

inline std::vector<std::vector<Variant>> AllRows(const TScriptRows& rows) {
  std::vector<std::vector<Variant>> all;
  TkuvRecordset& recordset = rows->Recordset();
  for (int32_t r = 0; r < recordset.RecordCount(); ++r) {
    recordset.GoTo(r);
    all.emplace_back();
    for (int32_t f = 0; f < recordset.FieldCount(); ++f) all.back().push_back(recordset.GetValueByIndex(f));
  }
  return all;
}

inline std::vector<std::string> FieldNames(const TScriptRows& rows) {
  std::vector<std::string> names;
  for (int32_t f = 0; f < rows->FieldCount(); ++f) names.push_back(rows->FieldName(f));
  return names;
}

class TInputs : public IScriptInput {
 public:
  std::map<std::string, Variant> Values;  // upper-case names
  std::optional<Variant> Value(const std::string& name) override {
    auto it = Values.find(AnsiUpperCase(name));
    return it == Values.end() ? std::nullopt : std::optional<Variant>(it->second);
  }
};

struct TCall {
  std::string Method;
  std::vector<TScriptCallArgument> Arguments;
};

class TCalls : public IScriptCallHandler {
 public:
  std::vector<TCall> Made;
  std::function<TScriptRows(const TCall&)> Answer;
  IntfPtr<IkuvData> Call(const std::string& method, const std::vector<TScriptCallArgument>& arguments) override {
    Made.push_back({method, arguments});
    return Answer ? IntfPtr<IkuvData>(Answer(Made.back())) : nullptr;
  }
};

class ScriptInterpreterTest : public ::testing::Test {
 protected:
  ScriptInterpreterTest() {
    env_.Input = &inputs_;
    env_.Calls = &calls_;
    env_.UserName = "maria";
    env_.GroupName = "VENDAS";
  }
  TScriptRows Run(const std::string& script) { return RunScript(db_, script, env_); }
  std::vector<std::vector<Variant>> Rows(const std::string& script) { return AllRows(Run(script)); }
  std::string ErrorOf(const std::string& script) {
    try {
      Run(script);
    } catch (const EScriptError& e) {
      return e.Message();
    }
    ADD_FAILURE() << "no error from " << script;
    return {};
  }
  int Count(const std::string& table) { return Rows("select count(*) from " + table)[0][0].ToInt(); }
  // The rows as texts ("a|b|c"), sorted: results compared as sets.
  std::vector<std::string> RowSet(const std::string& script) {
    std::vector<std::string> texts;
    for (const auto& row : Rows(script)) {
      std::string text;
      for (const Variant& value : row) text += value.ToString() + "|";
      texts.push_back(text);
    }
    std::sort(texts.begin(), texts.end());
    return texts;
  }

  TDataSourcePool pool_{TDataSourceSettings::Load()};
  TFirebirdConnection& db_ = pool_.Connection("");
  TInputs inputs_;
  TCalls calls_;
  TScriptEnvironment env_;
};

}  // namespace kuv

#pragma once
// An input and an output that stand in for the host's when a test calls a
// routine of the system library in process: named values in, rows of named
// values out. A test that needs the host's services gives the input its own.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "server/common/entry/host_interfaces.h"
#include "server/common/entry/method_registry.h"

namespace kuv {

using TTestValues = std::vector<std::pair<std::string, Variant>>;

class TTestInput : public TInterfacedObject, public IkuvInput, public IkuvRequestInfo {
 public:
  TTestInput(std::string serverFolder, TTestValues values) : folder_(std::move(serverFolder)), values_(std::move(values)) {}
  KUV_INTERFACED(TTestInput, IkuvInput, IkuvRequestInfo)

  std::string UserName() override { return user_; }
  std::string GroupName() override { return group_; }
  int32_t ParamCount() override { return static_cast<int32_t>(values_.size()); }
  std::string ParamName(int32_t index) override { return values_.at(static_cast<size_t>(index)).first; }
  int32_t ParamIndex(const std::string& name) override {
    for (size_t i = 0; i < values_.size(); ++i)
      if (AnsiSameText(values_[i].first, name)) return static_cast<int32_t>(i);
    return -1;
  }
  Variant ValueByIndex(int32_t index) override {
    if (index < 0 || index >= ParamCount()) throw Exception("Parameter index out of range");
    return values_[static_cast<size_t>(index)].second;
  }
  Variant Value(const std::string& name) override {
    int32_t i = ParamIndex(name);
    return i < 0 ? Variant() : values_[static_cast<size_t>(i)].second;
  }
  IntfPtr<IkuvData> Rowset(const std::string& name) override { throw Exception("No rowset " + name); }
  std::string Text(const std::string& name) override { return Value(name).ToString(); }
  IntfPtr<IkuvHostServices> HostServices() override { return services_; }
  bool StillRunning() override { return true; }
  void SetTaskText(const std::string&) override {}
  std::string ServerFolder() override { return folder_; }
  std::string ContextText() override { return context_; }
  std::string Property(const std::string& tag) override {
    auto found = properties_.find(tag);
    return found == properties_.end() ? std::string() : found->second;
  }

  std::string user_ = "tester", group_ = "USUARIOS", context_;
  std::map<std::string, std::string> properties_;  // the request's tags, kNestedRequestTag among them
  IntfPtr<IkuvHostServices> services_;

 private:
  std::string folder_;
  TTestValues values_;
};

// What a call answered: rows of named values (a position answers under its
// number) or a whole rowset.
struct TTestRows {
  // The value of a name in a row; Empty when the row has none.
  const Variant& At(size_t row, const std::string& name) const {
    static const Variant none;
    for (const auto& [n, v] : rows_.at(row))
      if (AnsiSameText(n, name)) return v;
    return none;
  }

  std::vector<TTestValues> rows_;
  IntfPtr<IkuvData> result_;
};

class TTestOutput : public TInterfacedObject, public IkuvOutput, public TTestRows {
 public:
  KUV_INTERFACED(TTestOutput, IkuvOutput)

  void SetResult(IkuvData* rows) override { result_ = IntfPtr<IkuvData>(rows); }
  void SetValueByIndex(int32_t index, const Variant& value) override {
    Row().emplace_back(std::to_string(index), value);
  }
  void SetValue(const std::string& name, const Variant& value) override { Row().emplace_back(name, value); }
  void NewRow() override { rows_.emplace_back(); }
  void Message(IInterface*, const std::string&) override {}
  void SetNestedRowset(const std::string&, IkuvData*) override {}
  void RowsWritten(const std::string&) override {}
  void SetNoResult(bool) override {}
  std::string CallText() override { return {}; }

 private:
  TTestValues& Row() {
    if (rows_.empty()) rows_.emplace_back();
    return rows_.back();
  }
};

// Calls a routine with values on a server folder; prepare may set the
// input's user, group, context or services first.
inline TTestRows CallMethod(TKuvMethodProc routine, const std::string& serverFolder, TTestValues values,
                            const std::function<void(TTestInput&)>& prepare = {}) {
  IntfPtr<TTestInput> in(new TTestInput(serverFolder, std::move(values)));
  if (prepare) prepare(*in);
  IntfPtr<TTestOutput> out(new TTestOutput);
  routine(in.get(), out.get(), nullptr);
  return std::move(static_cast<TTestRows&>(*out));  // chunks of a megabyte are not copied again
}

}  // namespace kuv

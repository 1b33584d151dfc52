#pragma once
// The call's results as the host collects them: rows of named values, a whole
// result rowset, and messages for the caller.
#include <optional>
#include <string>
#include <vector>

#include "host/host_calls.h"
#include "server/common/entry/host_interfaces.h"

namespace kuv {

struct TScriptColumn;
class TkuvRecordsetData;

class THostOutput : public TInterfacedObject, public IkuvOutput {
 public:
  KUV_INTERFACED(THostOutput, IkuvOutput)

  // A command hands over its last run's rows themselves, so that they are
  // not copied row by row through the command.
  void SetResult(IkuvData* rows) override;
  // A position names the result field of the method's interface (when one
  // was given); otherwise it must name a value the row already has.
  void SetValueByIndex(int32_t index, const Variant& value) override;
  void SetValue(const std::string& name, const Variant& value) override;
  void NewRow() override { rows_.emplace_back(); }
  void Message(IInterface*, const std::string& text) override { messages_.push_back(text); }
  void SetNestedRowset(const std::string& field, IkuvData* rows) override;
  // Once the last row is written: the rows sorted by that field's value
  // (rows without it first, ties in the order written).
  void RowsWritten(const std::string& field) override;
  void SetNoResult(bool noResult) override { no_result_ = noResult; }
  // The name of the method called, as its library received it.
  std::string CallText() override { return call_text_; }
  void SetCallText(std::string text) { call_text_ = std::move(text); }
  // The method whose interface names the result fields by position: looked
  // up at the first position given, as most methods give none.
  void SetResultMethod(std::string method) { result_method_ = std::move(method); }

  // The answer rows: those that received a value.
  std::vector<THostValues> Rows() const;
  IkuvData* Result() const { return result_.get(); }
  // The call's rows as a rowset: the whole result when one was set, else the
  // named values of the result rows (fields in the order the names first
  // appear, typed by the first value that is not null); nil when there are none.
  IntfPtr<IkuvData> ResultRows() const;
  // ResultRows, each value let go once its record holds it, so that a large
  // value (a report's pages) is not held by the output and the rows at once:
  // the output's rows keep their names only.
  IntfPtr<IkuvData> TakeResultRows();
  // The parts of ResultRows for named values: the fields it gives them, and
  // their rows appended to rows of those fields.
  std::vector<TScriptColumn> ResultColumns() const;
  void AppendResultRows(TkuvRecordsetData& rows) const;
  const std::vector<std::string>& Messages() const { return messages_; }
  bool NoResult() const { return no_result_; }

 private:
  THostValues& CurrentRow();
  // Rows of ResultColumns' fields for the named values; nil when there are none.
  IntfPtr<TkuvRecordsetData> NewResultRows() const;

  std::vector<THostValues> rows_;
  IntfPtr<IkuvData> result_;
  std::vector<std::string> messages_;
  bool no_result_ = false;
  std::string call_text_;
  std::string result_method_;
  std::optional<std::vector<std::string>> field_names_;
};

}  // namespace kuv

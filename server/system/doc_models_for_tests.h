/*
 * Builds nested rowsets in memory from small structs and runs method routines on them without a
 * database. Modules, Models and Attributes each make their rows through Rows and place child
 * rowsets in cells with Nested. CallWithRowsets feeds such rowsets to a routine and hands back its
 * output rows. The two data sources answer scripts through the cursor of TAnswerRows: one runs a
 * routine for the script, the other looks up prepared rows. Names of rowsets and parameters are
 * upper-cased when stored or looked up, so tests must use upper-case keys.
 */
#pragma once
// Tests only: document models as the document-model methods hand them to the
// generators (MODULES > MODELS > ATTRIBUTES > FLAGS, MODELS > VIEW > ACTIONS),
// an input that carries rowsets, and a data source whose "#CALL"s of the
// generators run them in process.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "server/common/defs/symbol_def.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/recordset.h"
#include "server/common/recordset/recordset_data.h"
#include "server/common/entry/quiet_data_pool_for_tests.h"
#include "server/system/method_test_support.h"

namespace kuv::test {

// A rowset of the fields (name, type letter) holding the rows.
inline IntfPtr<IkuvWriteData> Rows(std::initializer_list<std::pair<const char*, char>> fields,
                                   const std::vector<std::vector<Variant>>& rows) {
  // Values belong to fields by position, so each row must list them in the order of the fields.
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (const auto& [name, letter] : fields) {
    TKUVSymbolDef& def = defs->AddSymbol(name);
    def.SetDataType(letter);
    // Text fields share one size of 200; other types are given 0.
    def.SetSize(letter == 'A' ? 200 : 0);
  }
  auto recordset = std::make_unique<TkuvRecordset>();
  recordset->SetFieldDefs(std::move(defs));
  for (const std::vector<Variant>& row : rows) recordset->AppendValues(row);
  IntfPtr<IkuvWriteData> data(new TkuvRecordsetData(std::move(recordset)));
  // Leaves the cursor at the start, so the caller can read at once.
  data->First();
  return data;
}

// Converts to the reading interface first, the one NestedRowset asks the cell for.
inline Variant Nested(const IntfPtr<IkuvWriteData>& rows) { return Variant(IntfPtr<IkuvData>(rows)); }

// Numbers and switches are held as text because their columns are text fields. The defaults
// describe an optional text attribute without lookup, so a test sets just what it is about.
struct TAttr {
  std::string Name, Type = "A", Size = "0", Decimals = "0";
  std::string Lookup = "", LookupKey = "", LookupCode = "", LookupDisplay = "", Required = "0";
  std::vector<int32_t> Flags = {};
  std::string Caption = "", NestedName = "";
};

inline IntfPtr<IkuvWriteData> Attributes(const std::vector<TAttr>& attributes) {
  std::vector<std::vector<Variant>> rows;
  for (const TAttr& a : attributes) {
    // One row per flag: {3, 7} gives two rows of ITEM. No flags give a rowset without rows, not a
    // missing one.
    std::vector<std::vector<Variant>> items;
    for (int32_t item : a.Flags) items.push_back({Variant(item)});
    // The order must match the field list below. An empty caption falls back to the name, and the
    // tip and group values are fixed.
    rows.push_back({Variant(a.Name), Variant(a.Caption.empty() ? a.Name : a.Caption), Variant(a.Type), Variant(a.Size),
                    Variant(a.Decimals), Variant(a.NestedName), Variant(a.Lookup), Variant(a.LookupKey),
                    Variant(a.LookupCode), Variant(a.LookupDisplay), Variant(a.Required), Variant("dica"),
                    Variant(""), Variant("0"), Nested(Rows({{"ITEM", 'N'}}, items))});
  }
  return Rows({{"NAME", 'A'}, {"CAPTION", 'A'}, {"TYPE", 'A'}, {"SIZE", 'A'}, {"DECIMALS", 'A'},
               {"NESTED_NAME", 'A'}, {"LOOKUP", 'A'}, {"LOOKUP_KEY", 'A'}, {"LOOKUP_CODE", 'A'},
               {"LOOKUP_DISPLAY", 'A'}, {"REQUIRED", 'A'}, {"TIP", 'A'}, {"GROUP_NAME", 'A'},
               {"GROUP_STYLE", 'A'}, {"FLAGS", 'R'}},
              rows);
}

// View and BaseId do not become columns of the model; Models turns them into the nested VIEW
// rowset.
struct TModel {
  std::string Name, Description;
  std::vector<TAttr> Attrs = {};
  std::string TriggerType = "0", BaseClass = "", Router = "Vendas", Perspective = "";
  std::string View = "", BaseId = "";
};

inline IntfPtr<IkuvWriteData> Models(const std::vector<TModel>& models) {
  std::vector<std::vector<Variant>> rows;
  for (const TModel& m : models) {
    std::vector<std::vector<Variant>> views;
    // Either value is enough for a view. With View set and BaseId empty the view still has one
    // action, whose BASE_ID is ""; with both empty, VIEW has no rows.
    if (!m.View.empty() || !m.BaseId.empty())
      views.push_back({Variant(m.View), Nested(Rows({{"BASE_ID", 'A'}}, {{Variant(m.BaseId)}}))});
    // Same order as the field list below, with the two nested rowsets last.
    rows.push_back({Variant(m.Name), Variant(m.Description), Variant(m.TriggerType), Variant(m.BaseClass),
                    Variant(m.Router), Variant(m.Perspective), Nested(Attributes(m.Attrs)),
                    Nested(Rows({{"NAME", 'A'}, {"ACTIONS", 'R'}}, views))});
  }
  return Rows({{"NAME", 'A'}, {"DESCRIPTION", 'A'}, {"TRIGGER_TYPE", 'A'}, {"BASE_CLASS", 'A'}, {"ROUTER", 'A'},
               {"PERSPECTIVE", 'A'}, {"ATTRIBUTES", 'R'}, {"VIEW", 'R'}},
              rows);
}

inline IntfPtr<IkuvWriteData> Modules(const std::string& name, const std::string& description,
                                      const std::vector<TModel>& models) {
  // Gives exactly one module row, with its library name fixed.
  return Rows({{"LIBRARY_EXTENDED", 'A'}, {"NAME", 'A'}, {"DESCRIPTION", 'A'}, {"MODELS", 'R'}},
              {{Variant("QUILLOMAR"), Variant(name), Variant(description), Nested(Models(models))}});
}

// The rowsets as values of the call.
inline TTestValues RowsetValues(const std::map<std::string, IntfPtr<IkuvData>>& rowsets, TTestValues values) {
  // Added after the values the caller gave, so a routine can also reach a rowset as an ordinary
  // value.
  for (const auto& [name, rows] : rowsets) values.emplace_back(name, Variant(rows));
  return values;
}

// An input whose rowsets are given by name.
class TRowsetInput : public TTestInput {
 public:
  // The base is built before the member, so RowsetValues reads the map before it is moved into
  // rowsets_.
  TRowsetInput(std::map<std::string, IntfPtr<IkuvData>> rowsets, TTestValues values = {})
      : TTestInput("/nonexistent/", RowsetValues(rowsets, std::move(values))), rowsets_(std::move(rowsets)) {}
  IntfPtr<IkuvData> Rowset(const std::string& name) override {
    // Only the requested name is upper-cased, so a map key with lower-case letters is never found.
    // An unknown name gives a null pointer, not an exception.
    auto it = rowsets_.find(AnsiUpperCase(name));
    return it == rowsets_.end() ? IntfPtr<IkuvData>() : it->second;
  }

 private:
  std::map<std::string, IntfPtr<IkuvData>> rowsets_;
};

// Calls routine with the rowsets (names upper-cased).
inline TTestRows CallWithRowsets(TKuvMethodProc routine, std::map<std::string, IntfPtr<IkuvData>> rowsets,
                                 IkuvDataPool* context = nullptr) {
  // The context may be null, which suits routines that run no scripts of their own.
  IntfPtr<TRowsetInput> in(new TRowsetInput(std::move(rowsets)));
  IntfPtr<TTestOutput> out(new TTestOutput);
  routine(in.get(), out.get(), context);
  // Moves the collected rows out of the output object, which is released on return.
  return std::move(static_cast<TTestRows&>(*out));
}

// The rows a fake command answered, read through the command.
class TAnswerRows : public IkuvCommand {
 public:
  // Counts the fields of the current row, so rows may differ in shape; past the end it is 0.
  int32_t FieldCount() override { return static_cast<int32_t>(Row().size()); }
  int32_t FieldType(int32_t) override { return 0; }
  IntfPtr<IkuvData> NestedRowset(const std::string& f) override {
    IntfPtr<IkuvData> rows = Value(f).Query<IkuvData>();
    // Raises rather than returning null, so a rowset left out of the prepared answer shows up by
    // its name.
    if (!rows) throw Exception("no rowset " + f);
    return rows;
  }
  // An index outside the row throws through at(), whereas Value answers an unknown field with an
  // empty Variant.
  Variant ValueByIndex(int32_t index) override { return Row().at(static_cast<size_t>(index)).second; }
  Variant Value(const std::string& field) override {
    int32_t i = FieldIndex(field);
    return i < 0 ? Variant() : Row()[static_cast<size_t>(i)].second;
  }
  std::string FieldText(const std::string& field) override {
    const Variant value = Value(field);
    // Null, empty and unknown fields read as "".
    return value.IsNull() || value.IsEmpty() ? std::string() : value.ToString();
  }
  void First() override { row_ = 0; }
  std::string Position() override { return std::to_string(row_); }
  // Takes the text Position gave, the zero-based row number; text that is no number makes stoul
  // throw.
  void GoTo(const std::string& position) override { row_ = std::stoul(position); }
  std::string FieldName(int32_t index) override { return Row().at(static_cast<size_t>(index)).first; }
  int32_t FieldIndex(const std::string& field) override {
    // Ignores case and returns the first match. Past the last row there are no fields, so the
    // result is -1.
    for (size_t i = 0; i < Row().size(); ++i)
      if (AnsiSameText(Row()[i].first, field)) return static_cast<int32_t>(i);
    return -1;
  }
  bool Eof() override { return row_ >= rows_.size(); }
  void Next() override { ++row_; }
  int32_t FieldSize(int32_t) override { return 0; }
  bool IsNestedRowset(int32_t) override { return false; }
  void SetScript(const std::string&) override {}
  // The command is its own result, so both share one cursor, and another Run on the same command
  // replaces the rows under a result still held.
  IntfPtr<IkuvData> Result() override { return IntfPtr<IkuvData>(static_cast<IkuvCommand*>(this)); }

 protected:
  // Replaces the earlier rows and rewinds; before the first call there are no rows and Eof is
  // true.
  void Answer(std::vector<TTestValues> rows) {
    rows_ = std::move(rows);
    row_ = 0;
  }

 private:
  const TTestValues& Row() {
    // Static because the function returns a reference, which must stay valid when no current row
    // exists.
    static const TTestValues none;
    return row_ < rows_.size() ? rows_[row_] : none;
  }

  std::vector<TTestValues> rows_;
  size_t row_ = 0;
};

// A data source that answers "#CALL KUVSYSTEM.<method>(NAME=:NAME...)" by
// running the routine given for the method with the rowset parameters, and
// answers the rows it output.
class TCallingDataSource : public TInterfacedObject, public TQuietDataPoolForTests, public TAnswerRows {
 public:
  KUV_INTERFACED(TCallingDataSource, IkuvDataPool, IkuvCommand)

  std::map<std::string, TKuvMethodProc> routines_;  // by upper-cased method name
  // Filled before the script is checked, so a refused one is recorded too.
  std::vector<std::string> scripts_;

  // Hands out this same object each time, so the commands share their rowset parameters and their
  // latest answer.
  IntfPtr<IkuvCommand> Command(const std::string&) override { return IntfPtr<IkuvCommand>(this); }
  void SetRowsetParam(const std::string& name, IkuvData* rowset) override {
    // Kept after a run: a later call sees the rowset again unless the same name is set anew.
    rowsets_[AnsiUpperCase(name)] = IntfPtr<IkuvData>(rowset);
  }
  // Plain parameters are dropped; routines here receive rowsets only.
  void SetParam(const std::string&, const Variant&) override {}
  IntfPtr<IkuvData> Run(const std::string& script) override {
    scripts_.push_back(script);
    const std::string prefix = "#CALL KUVSYSTEM.";
    const size_t open = script.find('(');
    // Takes the name between the 16-character prefix and "(": in "#CALL KUVSYSTEM.Abc(X=:X)" the
    // bracket is at 19, so three characters are cut and looked up as ABC. The parameter list is
    // not read.
    auto it = routines_.find(AnsiUpperCase(script.substr(prefix.size(), open - prefix.size())));
    if (script.rfind(prefix, 0) != 0 || it == routines_.end()) throw Exception("unexpected script " + script);
    // Passing this as the context lets the routine issue calls of its own. They may overwrite the
    // shared answer, but Answer runs after the routine has returned, so the outer rows win. The
    // routine gets a copy of the rowset map, which nested calls cannot change.
    Answer(CallWithRowsets(it->second, rowsets_, this).rows_);
    return Result();
  }

 private:
  std::map<std::string, IntfPtr<IkuvData>> rowsets_;
};

// A data source whose commands answer scripts by their start with rows
// given by the test; it records each script with the parameters its command
// had, and makes rowsets of the record types it was given.
class TScriptedDataSource : public TInterfacedObject, public TQuietDataPoolForTests {
 public:
  KUV_INTERFACED(TScriptedDataSource, IkuvDataPool)

  struct TRun {
    std::string Script;
    std::map<std::string, Variant> Params;
  };
  // Tried in order and the first matching start wins, so a longer start must stand before a
  // shorter one that it begins with.
  std::vector<std::pair<std::string, std::vector<TTestValues>>> answers_;  // script start, rows
  // Looked up by the exact name, case included; the function is called for each request.
  std::map<std::string, IntfPtr<IkuvWriteData> (*)()> record_types_;
  std::vector<TRun> runs_;
  std::map<std::string, IntfPtr<IkuvData>> rowsets_;  // the rowset parameters of every command

  // Each command is a new object with its own parameters and cursor, so results of different
  // commands can be read side by side.
  IntfPtr<IkuvCommand> Command(const std::string&) override { return IntfPtr<IkuvCommand>(new TScriptedCommand(*this)); }
  IntfPtr<IkuvWriteData> NewRowset(const std::string& recordType, IInterface*) override {
    auto it = record_types_.find(recordType);
    if (it == record_types_.end()) throw Exception("unknown record type " + recordType);
    return it->second();
  }
  // The scripts run, in order.
  std::vector<std::string> Scripts() const {
    std::vector<std::string> scripts;
    for (const TRun& run : runs_) scripts.push_back(run.Script);
    return scripts;
  }

 private:
  class TScriptedCommand : public TInterfacedObject, public TAnswerRows {
   public:
    explicit TScriptedCommand(TScriptedDataSource& source) : source_(source) {}
    KUV_INTERFACED(TScriptedCommand, IkuvCommand)

    void SetRowsetParam(const std::string& name, IkuvData* rowset) override {
      // Stored in the source, not the command, so the test can inspect it afterwards; a later
      // command using the same name replaces it.
      source_.rowsets_[AnsiUpperCase(name)] = IntfPtr<IkuvData>(rowset);
    }
    void SetParam(const std::string& name, const Variant& value) override { params_[AnsiUpperCase(name)] = value; }
    IntfPtr<IkuvData> Run(const std::string& script) override {
      // Copies the parameters as they stand now, so later changes do not alter the record. Scripts
      // without a prepared answer are recorded as well.
      source_.runs_.push_back({script, params_});
      for (const auto& [start, rows] : source_.answers_)
        if (script.rfind(start, 0) == 0) {
          // Hands over a copy, so the same answer serves repeated scripts.
          Answer(rows);
          return Result();
        }
      // An unmatched script gives no rows instead of an exception, so a test must look at runs_ to
      // notice it.
      Answer({});
      return Result();
    }

   private:
    // A plain reference: the source has to outlive the commands it hands out.
    TScriptedDataSource& source_;
    std::map<std::string, Variant> params_;
  };
};

}  // namespace kuv::test

#pragma once
// TkuvCustomMDQueryView: a method view whose rows are the result of one
// multidimensional query. Its prompts become the view's parameters (so a
// parameter dialog is built from them as for any transaction), its result
// definitions are asked of the server in the tag "KUVRESULT/REQUESTED/1.0",
// and its running members (rank, running sums) become columns computed over
// the result.
//
// The query is compiled here (parameters, result definitions, CommandText
// for the log) and, by default, sent as query text to the server method
// "kuvsystem.mdquery.execute", which compiles and runs it as the caller: a
// report's user needs no right to run raw scripts. ClientScript sends the
// compiled script to "kuvsystem.direct.passthrough" instead, which only the
// pass-through group may call.
#include <memory>
#include <string>
#include <vector>

#include "client/methodviews/method_view.h"
#include "server/common/defs/symbol_defs.h"

namespace kuv::MDModel {
class TMDProcessor;
}

namespace kuv {

inline constexpr const char* kMDQueryMethod = "kuvsystem.mdquery.execute";
inline constexpr const char* kPassThroughMethod = "kuvsystem.direct.passthrough";

class TkuvCustomMDQueryView : public TkuvMethodView {
 public:
  // Request intent 1; calculated fields on.
  TkuvCustomMDQueryView();
  ~TkuvCustomMDQueryView() override;

  MDModel::TMDProcessor* MDQuery() const { return query_; }
  // Not owned; the view follows the query's changes (they unprepare it).
  void SetMDQuery(MDModel::TMDProcessor* query);
  // Sends the script to the pass-through; takes effect at the next Prepare.
  void SetClientScript(bool value);
  bool ClientScript() const { return client_script_; }

  virtual void BuildDefinitions();
  // Raises "Nenhum atributo foi escolhido para consulta." for a query
  // without members and conditions.
  virtual void Prepare();
  virtual void Unprepare() {
    Prepared = false;
    script_as_sent_ = false;
  }

  // Raises "The transaction is dynamic and can not be changed." for another name.
  void SetTransaction(const std::string& name) override;
  void Execute() override;
  void ExecuteDone() override;
  // For a lookup in the universe ("md!quillomar"): an attribute view of the
  // key attribute, which answers the code and description columns.
  std::unique_ptr<TkuvCustomMethodView> CreateLookupView(const std::string& transaction, std::string& keyField,
                                                         std::string& displayCode, std::string& displayField,
                                                         std::string& dataField) override;

  TKUVSymbolDefs RequestedDefs;
  bool CreateCalcFields = true;
  std::vector<std::string> SortFields;
  bool Prepared = false;
  std::string CommandText;
  bool InPage = false;
  bool Building = false;
  bool NoFilter = false;
  // Whether ordinary attributes of a level bring the level's key along
  // (AddLevelKeyMembers); a page's sub-datasets and a cube group by the
  // members they show and turn it off.
  bool OrdinaryAttributeKeys = true;

 protected:
  void InternalOpen() override;
  // Sent to the server, a list prompt's key list becomes rows: its values
  // (the server's compiler and a client script's "#replace" read each).
  TkuvRecordset& CallParams(TkuvRecordset& params) override;

 private:
  const char* Method() const { return client_script_ ? kPassThroughMethod : kMDQueryMethod; }
  void QueryChanged();
  // Sets the prompts' values from the parameters and builds the script to send.
  void CompileWithPromptValues();
  // Whether CommandText, compiled when the definitions were built, is
  // already what CompileWithPromptValues would build: a query with no
  // prompts, unchanged since, and compiled with the view's NoFilter.
  bool ScriptIsAsSent() const;
  void SetCallParams();
  // What ExecuteDone does with a result that has arrived; true when its
  // definitions differ from the requested ones.
  bool AdoptResult();

  MDModel::TMDProcessor* query_ = nullptr;
  bool client_script_ = false;
  bool script_as_sent_ = false;  // CommandText compiled without prompts and the query unchanged since
  // How many parameters the called method declares (they come first).
  int declared_params_ = 0;
  std::unique_ptr<TkuvRecordset> call_params_;
};

// The view as reports and dashboards create it.
class TkuvMDQueryView final : public TkuvCustomMDQueryView {};

}  // namespace kuv

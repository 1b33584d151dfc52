/*
 * Reads the definition behind a page's reference item into the given model. The form of the key
 * picks one of two reads, which differ in parameter, statement and result field but share the same
 * steps.
 */
#include "reports/dashboards/schedule/viewlet_reference_loader.h"

#include "platform/text/ansi_case.h"
#include "server/common/entry/definition_writers.h"

namespace kuv::Reports {

namespace {

// The three belong together: Param has to be the name bound in Statement, and Field a column of
// its result.
struct TReferenceRead {
  const char* Param;
  const char* Statement;
  const char* Field;
};

constexpr TReferenceRead kPreference = {"PREF_USUARIO",
                                        "#CALL QUILLOMAR.PREF_USUARIOS.CONSULTAR(PREF_USUARIO=:PREF_USUARIO)",
                                        "VALOR_G"};
constexpr TReferenceRead kCatalogue = {"GUID", "#CALL QUILLOMAR.CATALOGO_RELATORIOS.LERDADOS(GUID=:GUID)", "DADOS"};

}  // namespace

std::optional<std::string> LoadViewletReference(IkuvDataPool& context, const std::string& key,
                                                MDModel::TxpObjModelEx& model) {
  // A key like "{1A2B}" goes to the catalogue and is bound unchanged, "Portal" is a preference and
  // is bound as "PORTAL".
  const bool preference = key.find('{') == std::string::npos;
  const TReferenceRead& read = preference ? kPreference : kCatalogue;
  IntfPtr<IkuvCommand> command = context.Command("quillomar");
  // Preference names are stored upper-cased, ASCII letters only, as the settings registry writes them.
  command->SetParam(read.Param, Variant(preference ? UpperCaseAscii(key) : key));
  command->Run(read.Statement);
  command->First();
  if (command->Eof()) return std::nullopt;
  const std::string text = command->FieldText(read.Field);
  if (!text.empty()) model.LoadMemory(text);
  if (preference) return std::nullopt;
  return WriterGroupOf(command->FieldText("GRUPO_USUARIO"));
}

}  // namespace kuv::Reports

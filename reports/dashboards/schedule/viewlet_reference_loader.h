#pragma once
// The reference loader of the headless portal pages: what a reference item
// of a stored page stands for. A key without "{" is a user preference name,
// read with "QUILLOMAR.PREF_USUARIOS.CONSULTAR" (field VALOR_G); any other
// key is a catalogue GUID, read with "QUILLOMAR.CATALOGO_RELATORIOS.LERDADOS"
// (field DADOS). Both run on the call's data source "quillomar", the key
// bound; a preference name upper-cased (ASCII letters) as the settings
// registry stores names. A non-empty text is loaded into the model; an empty one (or no
// row) leaves the model as it was. A catalogue entry's answer is the group of
// its writer (GRUPO_USUARIO), with whose rights it runs.
#include <optional>
#include <string>

#include "dimmod/kuv_xml_dom.h"
#include "server/common/entry/host_interfaces.h"

namespace kuv::Reports {

std::optional<std::string> LoadViewletReference(IkuvDataPool& context, const std::string& key,
                                                MDModel::TxpObjModelEx& model);

}  // namespace kuv::Reports

#pragma once
// MODULE.EVOLVE.MDMetadatas: the multidimensional metadata of a module's
// document models. Per model an object over its generated tables, with its
// base object, a level of its attributes, a level per list that looks up an
// object, and relations from date and lookup attributes to the objects they
// name; and a universe "quillomar!<first model>.mdu" with the models'
// perspective and those relations, written whenever there is one of them.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "server/common/entry/host_interfaces.h"

namespace kuv {

namespace MDModel {
class TMDUniverse;
}

struct TGeneratedMetadataFile {
  std::string Name;  // "<object>.mdo" or "quillomar!<model>.mdu"
  std::string Content;
};

// The files of the models; mainUniverse ("quillomar.mdu") is consulted for
// base objects and perspective names.
std::vector<TGeneratedMetadataFile> GenerateMetadata(IkuvData& models,
                                                     const std::function<MDModel::TMDUniverse&()>& mainUniverse);

// "CAST(#TRANSLATE($.<attribute>, 'v':'t', ...) AS VARCHAR(100))" of a
// "list:" lookup.
std::string TranslatedListField(const std::string& attribute, const std::string& listLookup);

void EvolveMDMetadatas(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);

}  // namespace kuv

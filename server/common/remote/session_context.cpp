#include "server/common/remote/session_context.h"

#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "server/common/streams/tag_bag.h"
#include "server/common/streams/tag_bag_view.h"

namespace kuv {

namespace {

std::string SavedBag(const TkuvTagBag& tags) {
  TMemoryStream saved;
  tags.SaveToStream(saved);
  return saved.ToString();
}

// False when the text is no whole tag bag.
bool LoadBag(const std::string& text, TkuvTagBag& tags) {
  try {
    TMemoryStream stream(text);
    tags.LoadFromStream(stream);
    return stream.Position() == stream.GetSize();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::string WithSessionKey(const std::string& contextText, const std::string& key) {
  TkuvTagBag tags;
  if (!contextText.empty() && !LoadBag(contextText, tags))
    throw Exception(std::string("O contexto da chamada não é uma lista de marcas: a sessão não pode ir nele"_w));
  tags.SetTag(kContextSessionTag, key);
  return SavedBag(tags);
}

std::string TakeSessionKey(std::string& contextText) {
  // Cut where it lies: a large context is not copied.
  return TakeTagOfSavedBag(contextText, kContextSessionTag).value_or(std::string());
}

}  // namespace kuv

#pragma once
// The menus of process links a method frame offers: the link menu of a
// field's caption label and the frame's own popup menu. The host program
// answers which links a key or field has and which the user is denied.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/methodframe/field_info.h"

namespace kuv {

struct TProcessLink {
  std::string DocumentPath;  // the item's caption is its file name
  std::string LinkText;
  std::string Params;
  std::string KeyField;
  int32_t Kind = 0;
  int32_t AccessId = 0;
};

// What the frame asks of the program that hosts documents.
struct TProcessLinkHost {
  std::function<std::vector<TProcessLink>(const std::string& keyOrField)> LinksOf;
  std::function<bool(int32_t accessId)> IsDenied;
  std::function<bool(const std::string& right)> IsRightDenied;
  // Opens a link's expanded text ("blank," + text) with its parameters.
  std::function<void(const std::string& text, const std::string& params)> Open;
};

inline constexpr const char* kMenuSeparator = "-";
inline constexpr const char* kRefreshItem = "Atualizar";
inline constexpr const char* kCustomizeItem = "Configurar...";
inline constexpr const char* kCustomizeRight = "436";

// The links a caption label's menu offers: those of the lookup key (else of
// the field name) of kind 3 or 4 that the user is not denied and whose key
// field the frame's recordset has, one per document file name.
std::vector<TProcessLink> FieldLinks(const TProcessLinkHost& host, const std::string& lookupKey,
                                     const std::string& fieldName,
                                     const std::function<bool(const std::string& field)>& hasField);
// The caption of a link's menu item: its document's file name.
std::string LinkCaption(const TProcessLink& link);

// Whether the frame's popup offers "Configurar...": inside a hosting
// program that does not deny the right "436".
bool CustomizeAllowed(const TProcessLinkHost& host);
// For every hidden numeric field with links and a value, the first link of
// kind 4 the user is not denied.
std::vector<TProcessLink> HiddenFieldLinks(const TProcessLinkHost& host, const std::vector<TFieldInfo>& fields,
                                           const std::function<bool(const std::string& field)>& hasValue);

}  // namespace kuv

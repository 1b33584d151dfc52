#pragma once
// The units every script may use: "system" (always in use: True, False, Low,
// High), "sysutils" (conversions, texts, dates, the Exception class) and
// "dialogs" (ShowMessage, MessageDlg and their constants, through the
// program's message-dialog routine).
#include <memory>
#include <string>
#include <vector>

#include "client/methodviews/script/script_host.h"

namespace kuv::script {

const std::vector<std::unique_ptr<TScriptUnit>>& StandardUnits();

// Exceptions as scripts see them: objects of class Exception with a Message.
const TScriptHostClass& ScriptExceptionClass();
Variant MakeScriptException(std::string message);
// The text a raised value carries: an Exception's message, or the value as text.
std::string ScriptExceptionMessage(const Variant& raised);

}  // namespace kuv::script

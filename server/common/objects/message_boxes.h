#pragma once
// The platform's two message-box routines, the operating system's message box
// and the application's message dialog, called through routine slots
// (routine_hook.h) so that a program that loads the plug-in can take them
// over. Without a program of windows, the default routines write the text
// to standard error and answer OK.
//
// The plug-in's message-handler export installs both hooks at once and sets
// the installed mark; when the module unloads with the mark set, both saved
// routines are put back and the mark is cleared.
#include <cstdint>
#include <string>

#include "server/common/objects/routine_hook.h"

namespace kuv {

// Message-box style flags and answers, as the operating system numbers them.
inline constexpr uint32_t MB_OK = 0x00;
inline constexpr uint32_t MB_YESNO = 0x04;
inline constexpr uint32_t MB_ICONERROR = 0x10;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr int32_t IDOK = 1;
inline constexpr int32_t IDYES = 6;
inline constexpr int32_t IDNO = 7;

// Message-dialog kinds and buttons, as the application numbers them.
enum TMsgDlgType : uint8_t { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };
inline constexpr uint32_t mbOK = 0x04;
inline constexpr int32_t mrOk = 1;
inline constexpr int32_t mrCancel = 2;

using TMessageBoxProc = int32_t (*)(const std::string& text, const std::string& caption, uint32_t flags);
using TMessageDlgProc = int32_t (*)(const std::string& text, TMsgDlgType kind, uint32_t buttons, int32_t helpContext);

TRoutineSlot<TMessageBoxProc>& MessageBoxRoutine();
TRoutineSlot<TMessageDlgProc>& MessageDlgRoutine();

inline int32_t MessageBox(const std::string& text, const std::string& caption, uint32_t flags) {
  return MessageBoxRoutine()(text, caption, flags);
}
inline int32_t MessageDlg(const std::string& text, TMsgDlgType kind, uint32_t buttons, int32_t helpContext = 0) {
  return MessageDlgRoutine()(text, kind, buttons, helpContext);
}

// Sends both routines to the program's; sets the installed mark. A second
// installation replaces the replacements and keeps the first saved routines.
void InstallMessageBoxHooks(TMessageBoxProc box, TMessageDlgProc dialog);
// Puts the saved routines back when the mark is set, and clears it.
void RemoveMessageBoxHooks();
bool MessageBoxHooksInstalled();

}  // namespace kuv

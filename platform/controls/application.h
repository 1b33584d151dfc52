#pragma once
// The application as a whole, as the windows of its thread see it: it can be
// told to terminate, it loses activation to other programs, and it runs
// modal loops that pump the thread's messages until a form is done with.
#include <cstdint>
#include <functional>
#include <string>

namespace kuv {

// The application's title, the caption of its message boxes ("Quillomar"
// unless set).
std::string ApplicationTitle();
void SetApplicationTitle(const std::string& title);

// Set when the program is ending: modal loops end, and loops that wait for
// calls to the main thread stop waiting. Stays as set.
bool ApplicationTerminated();
void SetApplicationTerminated(bool terminated);

// Another program took the activation: CM_DEACTIVATE is posted to the thread
// (its get-message hooks see it) and no window of the thread stays active.
void DeactivateApplication();

enum class TModalLoopState : uint8_t { mlRunning, mlAccepted, mlCancelled, mlTerminated };

// Runs the thread's pump a round at a time while state() answers mlRunning.
// Ends with what state() answered, with mlTerminated once the application
// terminates, and with mlCancelled when no message is left and no timer will
// come; waiting for a timer moves the window clock on to it.
TModalLoopState RunModalLoop(const std::function<TModalLoopState()>& state);

}  // namespace kuv

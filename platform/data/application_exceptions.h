#pragma once
// The application's exception handler: where failures inside the dataset
// machinery go when no caller is there to take them (a desktop program shows
// them). Without an installed handler the failure is raised again.
#include <exception>

namespace kuv {

using TApplicationExceptionHandler = void (*)(std::exception_ptr error);

// Answers the handler it replaces (nullptr: none).
TApplicationExceptionHandler SetApplicationExceptionHandler(TApplicationExceptionHandler handler);
void ApplicationHandleException(std::exception_ptr error);

}  // namespace kuv

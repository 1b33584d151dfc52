#pragma once
// kuvhost's main loop. The program's main thread loads the method libraries,
// so it is their main thread too: the calls their threads hand to it reach
// this loop through the routine kuvhost exports for their synchronizers
// (kuvPostToMainThread), and the loop runs them, as a window program's
// message loop runs the messages posted to its windows.
#include <functional>

namespace kuv {

// Makes the calling thread the program's main thread, runs work on a thread
// of its own and, until work has returned, the calls posted to this thread;
// then the calls still posted. A call that fails is reported on the error
// output and the loop goes on. work's own failure is raised again here.
void RunWithMainLoop(const std::function<void()>& work);

}  // namespace kuv

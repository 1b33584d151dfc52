#pragma once
// Host-wide named locks, as "#LOCK(NAME)" takes them: one holder at a time
// per name (names ignore case); the thread that holds a lock may take it
// again (a nested call of the same request), and gives it back as often.
#include <chrono>
#include <string>

namespace kuv {

// Waits at most timeout for the lock; raises "Tempo esgotado aguardando o
// bloqueio NAME" when it stays taken.
void AcquireNamedLock(const std::string& name, std::chrono::milliseconds timeout);
void ReleaseNamedLock(const std::string& name);

}  // namespace kuv

#pragma once
// Named shared memory (POSIX shm) in place of the platform's named file
// mappings backed by the paging file. The object is "/kuv.<uid>.<name>"
// (unsafe characters replaced, long names shortened with a hash). It is
// created mode 0600, owner-only: this stands in for the security attributes
// the original platform gave its mappings (open to the low-integrity
// processes of the same user), here giving access to this user's processes
// only. Unlike the platform's mappings, the object outlives its last user
// until Unlink is called; but every user holds a shared flock() on it, and
// an object that no process holds any more (its users were killed) counts
// as gone: the next one to open it gets it new, zeroed, as its creator, and
// RemoveAbandoned removes those named after processes that are gone.
#include <cstddef>
#include <string>

namespace kuv {

class TSharedMemory {
 public:
  // Creates the object, or opens it when another process already did (an
  // existing object shorter than size is extended with zero bytes), and maps
  // size bytes for reading and writing. Raises with the name on failure.
  TSharedMemory(const std::string& name, std::size_t size);
  ~TSharedMemory();
  TSharedMemory(const TSharedMemory&) = delete;
  TSharedMemory& operator=(const TSharedMemory&) = delete;

  void* Map();      // the mapping (made again after Unmap)
  void Unmap();
  void* Memory() const { return memory_; }  // nullptr while unmapped
  std::size_t Size() const { return size_; }
  bool Created() const { return created_; }  // this object created it
  const std::string& Name() const { return name_; }

  // Removes the name; mappings already made stay valid.
  void Unlink();
  static void Unlink(const std::string& name);
  static std::string ObjectName(const std::string& name);
  // Removes the objects named prefix + a process id that their process,
  // killed, left behind: its process is gone and no process holds them.
  static void RemoveAbandoned(const std::string& prefix);

 private:
  std::string name_;
  std::size_t size_;
  int fd_ = -1;
  void* memory_ = nullptr;
  bool created_ = false;

  void Hold();
};

}  // namespace kuv

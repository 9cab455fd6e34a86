#pragma once

namespace kesto {

// A POSIX attribute object (thread or spawn attributes, spawn file actions) whose init and
// destroy calls bracket its life.
template <typename T, int (*Init)(T*), int (*Destroy)(T*)>
class PosixObject {
public:
  PosixObject() { Init(&object_); }
  PosixObject(const PosixObject&) = delete;
  PosixObject& operator=(const PosixObject&) = delete;
  ~PosixObject() { Destroy(&object_); }
  T* get() { return &object_; }

private:
  T object_;
};

}  // namespace kesto

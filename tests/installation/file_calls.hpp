#pragma once
// The file-system calls this process makes below one folder, in the order
// the C library receives them, so a test can tell what a power loss may
// keep: file data only after an fsync of the file, a name only after an
// fsync of its folder (or a flush of the whole file system).
//
// The recorder defines the C library's own functions (open, write, fsync,
// unlink, rename, ...) in the test program, which the dynamic linker binds
// ahead of the library's; each passes the call on, and is noted only while
// a FileCalls lives and the path lies below its folder. A test can also make
// the calls on one path fail, as a failing disk would.
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

struct FileCall {
  std::string call;            // "create", "mkdir", "write", "fsync", "fdatasync", "syncfs",
                               // "unlink", "rmdir", "rename"
  std::filesystem::path path;  // the entry's path; for a rename, where it went
  std::filesystem::path from;  // for a rename, where it came from
};

class FileCalls {
 public:
  explicit FileCalls(const std::filesystem::path& folder);
  ~FileCalls();
  FileCalls(const FileCalls&) = delete;
  FileCalls& operator=(const FileCalls&) = delete;

  // The calls noted so far, in order.
  std::vector<FileCall> calls() const;

  // From now on a call for which `fails` is true returns -1 with EIO (a
  // failed create opens nothing). `fails` runs on the thread of the call,
  // outside the recorder's lock, so it may wait for the test.
  void fail_when(std::function<bool(const FileCall&)> fails);

  // Once `count` calls are noted the process ends at once, as a kill ends
  // it: the calls made stand, nothing after them runs. For a child process.
  void end_process_after(std::size_t count);
};

// The exit status of a process that end_process_after ended.
inline constexpr int ENDED_BY_FILE_CALLS = 86;

}  // namespace test_support

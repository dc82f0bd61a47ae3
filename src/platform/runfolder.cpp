// Run folders: mkdtemp below the temporary folder, an flock on the folder while the run lives.
#include "platform/runfolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/filesystem.h"

namespace platform {

namespace {

struct Made {
  std::string base;    // as the caller named it
  std::string engine;  // the folder's engine path, with '\'
  std::string native;
  int lock = -1;
};

std::mutex madeMutex;
std::vector<Made> made;

// "orvex-run-<uid>-": the prefix of this user's run folders.
std::string Prefix() { return "orvex-run-" + std::to_string(getuid()) + "-"; }

// Holds (or, with `probe`, tries) the lock that marks a run folder as in use. The descriptor, or -1.
int LockFolder(const std::string& native, bool probe) {
  const int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  if (probe) {
    close(fd);
    return 0;
  }
  return fd;
}

}  // namespace

std::string RunFolder(std::string_view base) {
  std::lock_guard lock(madeMutex);
  for (const Made& m : made) {
    if (m.base == base) return m.engine;
  }
  std::string folder = NativePath(base);
  if (folder.empty() || folder.back() != '/') folder += '/';
  folder += Prefix() + std::to_string(getpid()) + "-XXXXXX";
  std::string pattern;
  int fd = -1;
  // Another start may take the new folder for a stale one before its lock is held: then again.
  for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
    pattern = folder;
    if (mkdtemp(pattern.data()) == nullptr) return {};
    fd = LockFolder(pattern, false);
    struct stat st {};
    if (fd >= 0 && (fstat(fd, &st) != 0 || st.st_nlink == 0)) {
      close(fd);
      fd = -1;
    }
  }
  if (fd < 0) return {};
  Made m{std::string(base), std::string(base), pattern, fd};
  if (!m.engine.empty() && m.engine.back() != '\\') m.engine += '\\';
  m.engine += pattern.substr(pattern.rfind('/') + 1) + "\\";
  made.push_back(m);
  return m.engine;
}

void RemoveRunFolders() {
  std::lock_guard lock(madeMutex);
  for (const Made& m : made) {
    std::error_code ignored;
    std::filesystem::remove_all(m.native, ignored);
    close(m.lock);
  }
  made.clear();
}

int RemoveStaleRunFolders(std::string_view base) {
  const std::string native = NativePath(base);
  const std::string prefix = Prefix();
  int removed = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(native, error)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    struct stat st {};
    if (lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) continue;
    // A free lock means the run that made the folder has ended (its lock died with it).
    if (LockFolder(entry.path().string(), true) != 0) continue;
    std::error_code ignored;
    if (std::filesystem::remove_all(entry.path(), ignored) > 0) ++removed;
  }
  return removed;
}

}  // namespace platform

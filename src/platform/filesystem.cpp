// Case-blind resolution of engine paths onto the native file system, with cached listings.
#include "platform/filesystem.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <mutex>
#include <unordered_map>

#include "platform/cp932.h"

namespace platform {

namespace {

// Turns engine paths into native ones and runs the file operations on the result. Path operations
// go through NativePath, which walks the components and asks FindInFolder for a case-blind match
// only where the exact spelling is not on disk. FindInFolder keeps folder listings in a cache
// shared under one mutex; DeleteFile, RenameFile and CreateFolder call Forget afterwards, so that
// the next search reads the folder again. Paths handed back to the engine go the other way,
// through EnginePath.
struct Listing {
  struct timespec mtime {};
  std::vector<std::pair<std::string, std::string>> entries;  // folded Shift-JIS key, native name
};

// Held for a whole search, because FindInFolder works on a reference into the map that Forget
// could otherwise erase.
std::mutex cacheMutex;
std::unordered_map<std::string, Listing> cache;

std::string SjisOf(std::string_view native) {
  auto sjis = cp932::FromUtf8(native);
  // A name with no Shift-JIS form keeps its native bytes, so it still gets a key and is still
  // listed.
  return sjis ? *sjis : std::string(native);
}

std::string NativeOf(std::string_view sjis) {
  // A component that is plain ASCII needs no conversion; others are Shift-JIS from scripts.
  for (char c : sjis) {
    // Without the cast, a byte such as 0x83 would be negative where char is signed and would pass
    // for ASCII.
    if (static_cast<unsigned char>(c) >= 0x80) return cp932::ToUtf8(sjis);
  }
  return std::string(sjis);
}

// Whether a name holds a '\' of its own (a "¥" or a backslash on disk): no engine path can name
// such an entry as one component, and joined to a folder it would lead elsewhere.
bool HoldsSeparator(std::string_view sjis) {
  for (std::size_t i = 0; i < sjis.size(); ++i) {
    const auto c = static_cast<unsigned char>(sjis[i]);
    if (cp932::IsLeadByte(c)) {
      // Skips the trail byte: in 0x83 0x5C the second byte is half of a character, not a '\'.
      ++i;
    } else if (c == '\\' || c == '/') {
      return true;
    }
  }
  return false;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Finds `component` in folder `dir` without regard to case; empty when there is none.
std::string FindInFolder(const std::string& dir, std::string_view component) {
  struct stat st {};
  // Returns before the cache is touched, so a missing folder leaves no record behind.
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  std::lock_guard lock(cacheMutex);
  Listing& listing = cache[dir];
  // The empty test covers a new record and a folder that could not be opened; a folder that really
  // is empty is simply read each time.
  if (!SameTime(listing.mtime, st.st_mtim) || listing.entries.empty()) {
    listing.entries.clear();
    // This is the time from before the read; one taken afterwards could hide a change made while
    // reading.
    listing.mtime = st.st_mtim;
    if (DIR* d = opendir(dir.c_str())) {
      while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        listing.entries.emplace_back(cp932::Upper(SjisOf(name)), name);
      }
      closedir(d);
    }
  }
  const std::string key = cp932::Upper(component);
  for (const auto& [folded, native] : listing.entries) {
    // The first match in readdir order wins when names differ only in case. NativePath tries the
    // exact spelling first, so this matters only when that is absent.
    if (folded == key) return native;
  }
  return {};
}

void Forget(const std::string& nativePath) {
  const auto slash = nativePath.rfind('/');
  // Must yield the same keys NativePath passes to FindInFolder: "/home/a.txt" drops "/home",
  // "/a.txt" drops "/", and "a.txt" drops ".".
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : nativePath.substr(0, slash));
  std::lock_guard lock(cacheMutex);
  cache.erase(dir);
}

std::string Join(const std::string& dir, const std::string& name) {
  // An empty folder stands for the current one, so relative paths stay free of a leading "./".
  if (dir.empty()) return name;
  if (dir == "/") return "/" + name;
  return dir + "/" + name;
}

}  // namespace

// With "/game/bg/bg01.ogf" on disk, "\game\BG\BG01.OGF" starts as "/", becomes "/game", then finds
// no "BG", takes "bg" from the listing, and ends as "/game/bg/bg01.ogf".
std::string NativePath(std::string_view path) {
  std::string result = (!path.empty() && (path[0] == '\\' || path[0] == '/')) ? "/" : "";
  bool resolving = true;
  std::size_t i = 0;
  while (i < path.size()) {
    std::size_t j = i;
    while (j < path.size() && path[j] != '\\' && path[j] != '/') {
      // A trail byte of a double-byte character can be 0x5C; it does not separate.
      if (cp932::IsLeadByte(static_cast<unsigned char>(path[j])) && j + 1 < path.size()) ++j;
      ++j;
    }
    const std::string_view component = path.substr(i, j - i);
    i = j + 1;
    // Doubled and trailing separators give empty components, which are dropped like ".".
    if (component.empty() || component == ".") continue;
    std::string native = NativeOf(component);
    // ".." is passed on rather than collapsed, so the system applies it after following links.
    if (resolving && component != "..") {
      const std::string dir = result.empty() ? "." : result;
      struct stat st {};
      // lstat lets a link with a missing target count as present under its exact name. A hit here
      // also saves reading the folder.
      if (lstat(Join(result, native).c_str(), &st) != 0) {
        const std::string found = FindInFolder(dir, component);
        if (found.empty()) {
          // Nothing can exist below a missing component, so the rest is appended without
          // searching.
          resolving = false;
        } else {
          native = found;
        }
      }
    }
    result = Join(result, native);
  }
  return result.empty() ? "." : result;
}

std::string EnginePath(std::string_view nativePath) {
  std::string s = SjisOf(nativePath);
  for (char& c : s) {
    // Safe on double-byte text, since a Shift-JIS trail byte is never below 0x40 and '/' is 0x2F.
    if (c == '/') c = '\\';
  }
  return s;
}

std::string AbsoluteNativePath(std::string_view path) {
  const std::string native = NativePath(path);
  char resolved[PATH_MAX];
  return realpath(native.c_str(), resolved) != nullptr ? std::string(resolved) : native;
}

bool PathExists(std::string_view path) {
  struct stat st {};
  return stat(NativePath(path).c_str(), &st) == 0;
}

bool IsFolder(std::string_view path) {
  struct stat st {};
  return stat(NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FilePtr OpenFile(std::string_view path, const char* mode) {
  const std::string native = NativePath(path);
  struct stat st {};
  // Must be asked before fopen, which may create the file.
  const bool existed = stat(native.c_str(), &st) == 0;
  if (existed && S_ISDIR(st.st_mode)) return nullptr;
  FilePtr f(std::fopen(native.c_str(), mode));
  // Only a file that the open created changes its folder's listing.
  if (f && !existed) Forget(native);
  return f;
}

std::optional<FileStamp> StampFile(std::string_view path) {
  FileStamp stamp{NativePath(path)};
  struct stat st {};
  if (stat(stamp.nativePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
  // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
  stamp.modified = std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
  stamp.changed = std::int64_t{st.st_ctim.tv_sec} * 1'000'000'000 + st.st_ctim.tv_nsec;
  return stamp;
}

bool ReadWholeFile(std::string_view path, std::string& out, std::size_t maxBytes) {
  FilePtr f = OpenFile(path, "rb");
  if (!f) return false;
  out.clear();
  // A file known to be too long is refused before any of it is read.
  struct stat st {};
  if (fstat(fileno(f.get()), &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
    return false;
  }
  if (ReadRest(f.get(), out, maxBytes)) return true;
  // Grown past the bound while it was read (not a regular file, or written to meanwhile).
  if (out.size() >= maxBytes) out.clear();
  return false;
}

bool ReadRest(std::FILE* file, std::string& out, std::size_t maxBytes) {
  out.clear();
  // A regular file is read straight into room for all of it; anything else grows as it comes.
  struct stat st {};
  const off_t at = ftello(file);
  if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) && at >= 0 && st.st_size > at) {
    out.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(static_cast<std::uintmax_t>(st.st_size - at), maxBytes)));
    out.resize(std::fread(out.data(), 1, out.size(), file));
  }
  char buffer[65536];
  std::size_t n;
  while (out.size() < maxBytes && (n = std::fread(buffer, 1, std::min(sizeof buffer, maxBytes - out.size()), file)) > 0) {
    out.append(buffer, n);
  }
  if (std::ferror(file)) return false;
  // Past the bound only one byte is looked for: a longer file is not read on.
  return out.size() < maxBytes || std::fgetc(file) == EOF;
}

bool DeleteFile(std::string_view path) {
  const std::string native = NativePath(path);
  // remove also deletes an empty folder.
  const bool ok = std::remove(native.c_str()) == 0;
  Forget(native);
  return ok;
}

bool RenameFile(std::string_view from, std::string_view to) {
  // If `to` exists in another letter case, its spelling on disk is used, so that file is replaced
  // instead of gaining a twin.
  const std::string a = NativePath(from), b = NativePath(to);
  const bool ok = std::rename(a.c_str(), b.c_str()) == 0;
  Forget(a);
  Forget(b);
  return ok;
}

bool WriteFileReplacing(std::string_view path, std::string_view bytes, bool durable) {
  // Staying in the same folder keeps both names on one file system, which rename requires.
  const std::string temporary = std::string(path) + ".new";
  FilePtr f = OpenFile(temporary, "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
  // Flushing comes before fsync, which sees only what has left the stdio buffer. Here and below
  // `ok` stands last, so each step runs even after a failure.
  ok = std::fflush(f.get()) == 0 && ok;
  ok = (!durable || fsync(fileno(f.get())) == 0) && ok;
  // release() gives up ownership so that the file is not closed twice; the result counts because a
  // write error may surface only on closing.
  ok = std::fclose(f.release()) == 0 && ok;
  if (ok && RenameFile(temporary, path)) return true;
  DeleteFile(temporary);
  return false;
}

bool CreateFolder(std::string_view path) {
  const std::string native = NativePath(path);
  // Fails when the folder already exists. The process umask reduces the 0777.
  const bool ok = mkdir(native.c_str(), 0777) == 0;
  Forget(native);
  return ok;
}

bool CreateFolders(std::string_view path) {
  const std::string native = NativePath(path);
  std::error_code error;
  std::filesystem::create_directories(native, error);
  Forget(native);
  // The final state decides, so a folder that was already there counts as success.
  return IsFolder(path);
}

bool IsWritableFolder(std::string_view path) {
  const std::string native = NativePath(path);
  // Making an entry in a folder takes both write and search permission.
  return IsFolder(path) && access(native.c_str(), W_OK | X_OK) == 0;
}

std::string UserDataFolderFor(std::string_view gameFolder) {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::string base;
  if (dataHome && *dataHome == '/') {
    base = dataHome;
  } else if (home && *home == '/') {
    base = std::string(home) + "/.local/share";
  } else {
    return {};
  }
  // Resolving links first gives one game the same digest whichever path leads to it.
  const std::string game = AbsoluteNativePath(gameFolder);
  const std::size_t slash = game.find_last_of('/');
  std::string name = slash == std::string::npos ? game : game.substr(slash + 1);
  // The name tells the player which game it is (in plain letters, so that it converts both
  // ways); the digest keeps two games of one name apart.
  for (char& c : name) {
    const auto u = static_cast<unsigned char>(c);
    // Works byte by byte: "Game!" becomes "Game_", and in the "C" locale a three-byte UTF-8
    // character becomes three underscores.
    if (!std::isalnum(u) && c != '-' && c != '_' && c != '.' && c != ' ') c = '_';
  }
  std::uint64_t digest = 14695981039346656037ull;  // FNV-1a
  // Hashes the full path, not the cleaned name, so moving the game gives another data folder.
  // Overflow wraps modulo 2^64, as the hash expects.
  for (unsigned char c : game) digest = (digest ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
  // The name is empty when the game folder is "/", hence the substitute.
  const std::string folder = base + "/orvex/" + (name.empty() ? "game" : name) + "-" + hex;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!std::filesystem::is_directory(folder, error)) return {};
  return EnginePath(folder) + "\\";
}

std::vector<FolderEntry> ListFolder(std::string_view path) {
  std::vector<FolderEntry> entries;
  const std::string native = NativePath(path);
  DIR* d = opendir(native.c_str());
  if (!d) return entries;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string sjis = SjisOf(name);
    if (HoldsSeparator(sjis)) continue;
    struct stat st {};
    // Follows links, so a link to a folder counts as a folder and a broken one as a file.
    const bool folder = stat(Join(native, name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    entries.push_back({std::move(sjis), folder});
  }
  closedir(d);
  return entries;
}

std::string SystemTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = EnginePath(tmp && *tmp ? tmp : "/tmp");
  // "/var/tmp/" already ends in a separator after conversion and gets no second one.
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

namespace {

// The folder "orvex\" + `sub` of the XDG base folder `variable` names (else `fallback` below the
// home folder), made when missing; empty when it cannot be made.
std::string XdgFolder(const char* variable, const char* fallback, std::string_view sub) {
  // Relative XDG paths are to be ignored, as the base directory rules say.
  const char* set = std::getenv(variable);
  std::string base;
  if (set != nullptr && set[0] == '/') {
    base = set;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    base = std::string(home) + fallback;
  } else {
    return {};
  }
  std::string folder = EnginePath(base);
  for (const std::string_view part : {std::string_view("orvex"), sub}) {
    if (part.empty()) continue;
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    folder += part;
  }
  folder += '\\';
  // Each missing level is made in turn; one that exists already is fine.
  for (std::size_t at = folder.find('\\', 1); at != std::string::npos; at = folder.find('\\', at + 1)) {
    const std::string level = folder.substr(0, at);
    if (!IsFolder(level)) CreateFolder(level);
  }
  return IsFolder(folder) ? folder : std::string{};
}

}  // namespace

std::string UserDataFolder(std::string_view sub) { return XdgFolder("XDG_DATA_HOME", "/.local/share", sub); }

std::string UserConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", "/.config", {}); }

}  // namespace platform

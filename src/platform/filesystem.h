// Files under Windows-style paths: '\' separates, and names match without regard to case.
//
// Engine paths are Shift-JIS byte strings such as "\home\me\game\bg\BG01.OGF". Each component
// is matched against the folder's entries case-blind (code page 932 upper-casing), so a script's
// upper-cased names find the files an author saved in lower case. Names on disk are UTF-8.
// Folder listings are cached and re-read when the folder's modification time changes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

struct FolderEntry {
  std::string name;  // Shift-JIS
  bool isFolder = false;
};

// The native path for an engine path: existing components resolved case-blind, the rest taken as
// written (converted to UTF-8). '/' is accepted as a separator too.
std::string NativePath(std::string_view path);
// The engine path ('\' separators, Shift-JIS) of a native path.
std::string EnginePath(std::string_view nativePath);
// The absolute native path of an engine path that exists, all links resolved; the native path as
// it is when it cannot be resolved.
std::string AbsoluteNativePath(std::string_view path);
// The engine path that names the current folder: the program's game folder, whose own native
// path is never converted (it may hold characters Shift-JIS lacks, or a "¥").
inline constexpr std::string_view kCurrentFolder = ".\\";

bool PathExists(std::string_view path);
bool IsFolder(std::string_view path);
// fopen on the resolved path; modes as fopen's ("rb", "wb", "ab", "r+b"). Null for a folder.
FilePtr OpenFile(std::string_view path, const char* mode);
// What tells one state of a regular file from another: where it resolves to, its size, its
// inode and its modification and change times in nanoseconds.
struct FileStamp {
  std::string nativePath;
  std::uint64_t size = 0;
  std::uint64_t inode = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  bool operator==(const FileStamp&) const = default;
};
// Nothing when the path is not a regular file.
std::optional<FileStamp> StampFile(std::string_view path);
// False when the file cannot be read or holds more than maxBytes (then `out` is left empty).
bool ReadWholeFile(std::string_view path, std::string& out, std::size_t maxBytes = SIZE_MAX);
// The rest of an open file, from its position to its end, into `out`; false on a read error or
// when more than maxBytes are left (`out` then holds what was read before, at most maxBytes).
bool ReadRest(std::FILE* file, std::string& out, std::size_t maxBytes = SIZE_MAX);
bool DeleteFile(std::string_view path);
// Replaces `to` by `from` in one step (rename(2)): a reader sees the old file or the new one.
bool RenameFile(std::string_view from, std::string_view to);
// Writes `bytes` to a temporary file beside `path`, flushes it (to the disk unless `durable` is
// false) and renames it over `path`. On any failure the temporary file is removed and `path` is
// left as it was.
bool WriteFileReplacing(std::string_view path, std::string_view bytes, bool durable = true);
bool CreateFolder(std::string_view path);
// Makes the folder and every missing one above it; true when it exists afterwards.
bool CreateFolders(std::string_view path);
// Whether new files can be made in an existing folder (not on a read-only disc, not without
// permission).
bool IsWritableFolder(std::string_view path);
// The user's own data folder for the game in `gameFolder`: $XDG_DATA_HOME (or ~/.local/share)
// + "/orvex/" + the folder's name and a digest of its full path, made when missing. An engine
// path ending in '\'; empty when it cannot be made.
std::string UserDataFolderFor(std::string_view gameFolder);
// Entries of a folder in the order the file system gives; empty when it does not exist. A name
// that holds a separator once in Shift-JIS ("a¥b", "a\b") is left out: no path could name it.
std::vector<FolderEntry> ListFolder(std::string_view path);
// The system's temporary folder as an engine path with a trailing backslash.
std::string SystemTempFolder();
// The program's own per-user folder `sub` of $XDG_DATA_HOME (else ~/.local/share), "orvex\sub\",
// created when missing, as an engine path with a trailing backslash; empty when it cannot be made.
std::string UserDataFolder(std::string_view sub);
// The program's own per-user settings folder, "orvex\" in $XDG_CONFIG_HOME (else ~/.config), made
// when missing, as an engine path with a trailing backslash; empty when it cannot be made.
std::string UserConfigFolder();

}  // namespace platform

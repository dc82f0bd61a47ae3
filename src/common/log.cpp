// The debug log's file, pane and terminal.
#include "common/log.h"

#include <cstdio>
#include <mutex>

#include "common/settings.h"
#include "common/utilities.h"
#include "platform/cp932.h"
#include "platform/filesystem.h"
#include "platform/textwindow.h"

namespace {

constexpr std::size_t kLineBuffer = 1024;
const AuthorSettings* logSettings = nullptr;
std::string logFolder;

// The log file stays open from one line to the next and is flushed after each, so every line
// is in the file when it has been logged, as when the file was opened and closed for it.
struct OpenLogFile {
  std::mutex mutex;
  std::string path;
  platform::FilePtr file;
};

OpenLogFile& LogFile() {
  static OpenLogFile log;
  return log;
}

// Appends in text mode: each LF becomes CR LF. The file is UTF-8 so it reads on any system.
void AppendToLogFile(const std::string& line) {
  std::string text;
  for (char c : platform::cp932::ToUtf8(line)) {
    if (c == '\n') text += '\r';
    text += c;
  }
  // With no name configured there is no file and the line is dropped.
  const std::string path = LogFilePath();
  if (path.empty()) return;
  OpenLogFile& log = LogFile();
  std::lock_guard lock(log.mutex);
  // A file that could not be opened is tried again at the next line.
  if (!log.file || log.path != path) {
    log.file = platform::OpenFile(path, "ab");
    log.path = path;
  }
  if (!log.file) return;
  std::fwrite(text.data(), 1, text.size(), log.file.get());
  std::fflush(log.file.get());
}

// New settings may name another file.
void CloseLogFile() {
  OpenLogFile& log = LogFile();
  std::lock_guard lock(log.mutex);
  log.file.reset();
  log.path.clear();
}

}  // namespace

void SetLogSettings(const AuthorSettings* settings) {
  logSettings = settings;
  CloseLogFile();
}

void DetachLogSettings(const AuthorSettings* settings) {
  if (logSettings != settings) return;
  logSettings = nullptr;
  CloseLogFile();
}

void SetLogFolder(std::string_view folder) {
  OpenLogFile& log = LogFile();
  std::lock_guard lock(log.mutex);
  logFolder = folder;
}

std::string LogFilePath() {
  if (logSettings == nullptr || logSettings->DebugLog2File.empty()) return {};
  return (logFolder.empty() ? ModuleDirectory() : logFolder) + logSettings->DebugLog2File;
}

std::string PaneLineEnds(std::string_view line) {
  std::string crlf;
  for (char c : line) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  std::string out;
  for (std::size_t i = 0; i < crlf.size(); ++i) {
    if (crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\r') continue;
    out += crlf[i];
  }
  return out;
}

void LogV(const char* format, std::va_list args) {
  if (logSettings == nullptr) return;
  const bool debugMode = logSettings->IsDebugMode();
  if (!debugMode && logSettings->DebugLog2File.empty()) return;
  const std::string line = FormatBounded(kLineBuffer, format, args);
  if (!logSettings->DebugLog2File.empty()) AppendToLogFile(line);
  if (debugMode) CLogPane::Instance().Append(PaneLineEnds(line));
}

void Log(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  LogV(format, args);
  va_end(args);
}

void LogToFile(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string line = FormatBounded(kLineBuffer, format, args);
  va_end(args);
  AppendToLogFile(line);
}

CLogPane& CLogPane::Instance() {
  static CLogPane pane;
  return pane;
}

void CLogPane::Append(std::string_view line) {
  // The terminal stands in for the debugger output, which receives every line.
  if (echo_) {
    std::string shown;
    for (char c : platform::cp932::ToUtf8(line)) {
      if (c != '\r') shown += c;
    }
    std::fputs(shown.c_str(), stderr);
  }
  if (text_.size() + line.size() > kTextLimit) {
    // The control reports it is full: the pane is emptied and this line does not fit.
    Clear();
    return;
  }
  text_.append(line);
  if (view_ != nullptr) view_->Append(line);
}

void CLogPane::Clear() {
  text_.clear();
  if (view_ != nullptr) view_->Clear();
}

void CLogPane::SetView(platform::TextWindow* view) {
  view_ = view;
  if (view_ == nullptr) return;
  view_->Clear();
  view_->Append(text_);
}

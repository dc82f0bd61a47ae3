// Containers, the scenario file search and logged opens.
#include "scenario/scenariofiles.h"

#include <cstring>

#include "common/log.h"
#include "common/sjis.h"
#include "common/utilities.h"
#include "platform/filesystem.h"
#include "scenario/zstream.h"

namespace {

// How the scenario and the macro file differ when a container is expanded.
struct ContainerKind {
  const char* prefix;
  // This message and openFailed are printf formats that take the container's path as their single
  // %s.
  const char* notAContainer;
  const char* openFailed;
};

ContainerKind ScenarioKind() {
  return {"orvex_sc", SJIS("ファイル'%s'は正常なシナリオファイルではありません\n"),
          SJIS("シナリオファイル'%s'のオープンに失敗しました\n")};
}

ContainerKind MacroKind() {
  return {"orvex_mc", SJIS("ファイル'%s'は正常なマクロファイルではありません\n"),
          SJIS("マクロファイル'%s'のオープンに失敗しました\n")};
}

enum class Expansion { kInflated, kDamaged, kNotAContainer, kFileError };

// Closes a file we wrote and says whether everything reached it.
bool CloseWritten(platform::FilePtr& file) {
  // Flushing comes first, because a full disk may show only when the buffered bytes are written
  // out.
  bool ok = std::fflush(file.get()) == 0 && !std::ferror(file.get());
  // release() gives up ownership so that the FilePtr does not close the file a second time. fclose
  // stands on the left of the && so that it runs even after a failed flush.
  return std::fclose(file.release()) == 0 && ok;
}

Expansion ExpandContainer(const std::string& path, std::string& tempPath, CTempFileList& tempFiles,
                          const ContainerKind& kind, CZStream& inflater) {
  platform::FilePtr source = platform::OpenFile(path, "rb");
  if (!source) {
    Log(kind.openFailed, path.c_str());
    return Expansion::kFileError;
  }
  tempPath = tempFiles.MakeTempFileName(kind.prefix);
  platform::FilePtr temp = platform::OpenFile(tempPath, "wb");
  if (!temp) {
    Log(kind.openFailed, path.c_str());
    return Expansion::kFileError;
  }
  std::string_view text;
  int result = ReadContainer(source.get(), inflater, text);
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), temp.get()) != text.size()) result = CZStream::kFileError;
  bool written = CloseWritten(temp);
  if (result == kNotAContainer) {
    Log(kind.notAContainer, path.c_str());
    return Expansion::kNotAContainer;
  }
  if (result == CZStream::kFileError || !written) {
    Log(kind.openFailed, path.c_str());
    return Expansion::kFileError;
  }
  if (result != CZStream::kOk) {
    Log(SJIS("ファイル'%s'の圧縮データが壊れています (CZStream %d)\n"), path.c_str(), result);
    return Expansion::kDamaged;
  }
  return Expansion::kInflated;
}

}  // namespace

int WriteContainer(std::FILE* text, std::FILE* container) {
  // With an item size of 1 the return value counts bytes, so a partly written magic is noticed.
  if (std::fwrite(kContainerMagic.data(), 1, kContainerMagic.size(), container) != kContainerMagic.size()) {
    return CZStream::kFileError;
  }
  return CZStream().CompressFile(text, container);
}

namespace {

// Reads the magic at the container's position: 0 when it is there, else ReadContainer's result.
int ReadMagic(std::FILE* container) {
  char magic[kContainerMagic.size()];
  std::size_t n = std::fread(magic, 1, sizeof magic, container);
  if (n < sizeof magic && std::ferror(container)) return CZStream::kFileError;
  if (n < sizeof magic || std::memcmp(magic, kContainerMagic.data(), sizeof magic) != 0) return kNotAContainer;
  return 0;
}

}  // namespace

int ReadContainer(std::FILE* container, std::FILE* text) {
  const int magic = ReadMagic(container);
  return magic != 0 ? magic : CZStream().DecompressFile(container, text);
}

int ReadContainer(std::FILE* container, CZStream& inflater, std::string_view& text) {
  text = {};
  if (const int magic = ReadMagic(container); magic != 0) return magic;
  std::string packed;
  if (!platform::ReadRest(container, packed, kMaxScriptBytes)) return CZStream::kFileError;
  const int result = inflater.InflateWhole(packed, kMaxScriptBytes);
  text = inflater.inflated();
  return result;
}

int ExpandScenarioContainer(std::string& path, CTempFileList& tempFiles, CZStream* inflater) {
  std::string tempPath;
  CZStream own;
  switch (ExpandContainer(path, tempPath, tempFiles, ScenarioKind(), inflater ? *inflater : own)) {
    case Expansion::kInflated:
      path = tempPath;
      return 1;
    case Expansion::kNotAContainer:
      return -2;
    case Expansion::kDamaged:
    case Expansion::kFileError:
      break;
  }
  return 0;
}

int ExpandMacroContainer(std::string& path, CTempFileList& tempFiles) {
  std::string tempPath;
  CZStream inflater;
  switch (ExpandContainer(path, tempPath, tempFiles, MacroKind(), inflater)) {
    case Expansion::kInflated:
    case Expansion::kDamaged:
      path = tempPath;
      return 1;
    case Expansion::kNotAContainer:
      return -2;
    case Expansion::kFileError:
      break;
  }
  return -1;
}

bool FindScenarioFile(const EngineContext& context, std::string_view name, std::string& path) {
  std::vector<std::string> folders;
  if (context.another.AnotherStoryActive == 1) folders.push_back(context.another.AnotherScenarioDir);
  std::string ownFolder = FolderPart(name);
  if (!ownFolder.empty()) folders.push_back(ownFolder);
  folders.push_back(SettingFolder(context.author.ScenarioDir));

  std::string fileName = FileNamePart(name);
  std::string ownExtension = ExtensionPart(fileName);
  std::string stem = fileName.substr(0, fileName.size() - ownExtension.size());
  std::vector<std::string> extensions{".OLS", ".txt"};
  if (!ownExtension.empty()) extensions.push_back(ownExtension);

  for (const std::string& folder : folders) {
    for (const std::string& extension : extensions) {
      std::string candidate = folder + stem + extension;
      if (FileExists(candidate)) {
        path = candidate;
        return true;
      }
    }
  }
  return false;
}

bool OpenLoggedFile(platform::FilePtr& file, std::string_view path, const char* mode) {
  // A string_view need not end in a zero byte, which the %s of the log lines requires.
  std::string p(path);
  file = platform::OpenFile(path, mode);
  if (file) {
    Log(SJIS("シナリオファイルオープン... File='%s'\n"), p.c_str());
    return true;
  }
  Log(SJIS("シナリオファイルのオープンに失敗!!  File='%s'\n"), p.c_str());
  return false;
}

void LogReadWriteFailure(std::string_view path) {
  Log(SJIS("ファイル'%s'の読み書きに失敗しました\n"), std::string(path).c_str());
}

bool HasContainerExtension(std::string_view path) { return TrimUpperCopy(ExtensionPart(path)) == ".OLS"; }

// orvex-pack: packs a script into an .OLS container, or unpacks one.
//
//   orvex-pack [--from-utf8] IN OUT.OLS    pack (--from-utf8: IN is UTF-8, stored as Shift-JIS)
//   orvex-pack --unpack IN.OLS OUT         unpack
//
// Paths are the system's own. The output appears only when everything worked: it is written to
// a temporary name beside it and renamed at the end.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cp932.h"
#include "platform/filesystem.h"
#include "scenario/scenariofiles.h"
#include "scenario/zstream.h"
#include "tooloptions.h"

namespace {

struct Failure {
  std::string file;
  std::string reason;
};

constexpr const char* kUsage =
    "usage: orvex-pack [--from-utf8] IN OUT.OLS   pack a script (--from-utf8: IN is UTF-8, stored as Shift-JIS)\n"
    "       orvex-pack --unpack IN.OLS OUT        unpack a container\n"
    "       orvex-pack --help | --version\n";

std::string SystemError() { return std::strerror(errno); }

// What a CZStream or container result means, for the file it came from.
std::string ContainerReason(int result) {
  switch (result) {
    case kNotAContainer:
      return "not an Orvex container (it does not start with \"OrvexScenario\")";
    case CZStream::kStreamError:
      return "the compressed data is damaged or cut short";
    default:
      return "zlib failed (result " + std::to_string(result) + ")";
  }
}

std::optional<std::string> ReadAll(const std::string& path, Failure& failure) {
  platform::FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    failure = {path, SystemError()};
    return std::nullopt;
  }
  std::string data;
  char block[65536];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, file.get())) > 0) data.append(block, n);
  if (std::ferror(file.get())) {
    failure = {path, "read error"};
    return std::nullopt;
  }
  return data;
}

// Shift-JIS of a UTF-8 script, or the first line that has no Shift-JIS form.
std::optional<std::string> ConvertFromUtf8(const std::string& path, std::string_view utf8, Failure& failure) {
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
  std::string sjis;
  int lineNumber = 0;
  while (!utf8.empty()) {
    ++lineNumber;
    std::size_t end = utf8.find('\n');
    std::string_view line = utf8.substr(0, end == std::string_view::npos ? utf8.size() : end + 1);
    utf8.remove_prefix(line.size());
    std::optional<std::string> converted = platform::cp932::FromUtf8(line);
    if (!converted) {
      failure = {path + ":" + std::to_string(lineNumber),
                 "not valid UTF-8, or holds a character that Shift-JIS (code page 932) lacks"};
      return std::nullopt;
    }
    sjis += *converted;
  }
  return sjis;
}

// Writes the output through a temporary file beside it; `write` fills the open file and returns
// 0 or a container result.
template <typename Write>
bool WriteReplacing(const std::string& out, const Write& write, const std::string& inputName, Failure& failure) {
  std::string temp = out + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    failure = {out, SystemError()};
    return false;
  }
  // mkstemp makes the file private; the output gets the modes a plain create would give it.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  platform::FilePtr file(fdopen(fd, "wb"));
  if (!file) {
    close(fd);
    std::remove(temp.c_str());
    failure = {out, SystemError()};
    return false;
  }
  int result = write(file.get());
  bool flushed = std::fflush(file.get()) == 0 && !std::ferror(file.get());
  bool closed = std::fclose(file.release()) == 0;
  if (result != 0) {
    std::remove(temp.c_str());
    if (result == CZStream::kFileError) {
      failure = flushed ? Failure{inputName, "read error"} : Failure{out, "write error"};
    } else {
      failure = {inputName, ContainerReason(result)};
    }
    return false;
  }
  if (!flushed || !closed) {
    std::remove(temp.c_str());
    failure = {out, "write error"};
    return false;
  }
  if (std::rename(temp.c_str(), out.c_str()) != 0) {
    failure = {out, SystemError()};
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// Text that reads as UTF-8 and not as Shift-JIS was most likely meant for --from-utf8.
bool LooksLikeUtf8Only(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return !ascii && platform::cp932::IsValidUtf8(text) && !platform::cp932::IsValid(text);
}

bool Pack(const std::string& in, const std::string& out, bool fromUtf8, Failure& failure) {
  std::optional<std::string> text = ReadAll(in, failure);
  if (!text) return false;
  if (fromUtf8) {
    if (!(text = ConvertFromUtf8(in, *text, failure))) return false;
  } else if (LooksLikeUtf8Only(*text)) {
    std::fprintf(stderr,
                 "orvex-pack: %s: warning: the text is UTF-8, not Shift-JIS, and will not show in the game; "
                 "pack it with --from-utf8\n",
                 in.c_str());
  }
  platform::FilePtr source(std::tmpfile());
  if (!source || std::fwrite(text->data(), 1, text->size(), source.get()) != text->size() ||
      std::fseek(source.get(), 0, SEEK_SET) != 0) {
    failure = {in, "cannot hold the text: " + SystemError()};
    return false;
  }
  return WriteReplacing(
      out, [&](std::FILE* container) { return WriteContainer(source.get(), container); }, in, failure);
}

bool Unpack(const std::string& in, const std::string& out, Failure& failure) {
  platform::FilePtr container(std::fopen(in.c_str(), "rb"));
  if (!container) {
    failure = {in, SystemError()};
    return false;
  }
  return WriteReplacing(
      out, [&](std::FILE* text) { return ReadContainer(container.get(), text); }, in, failure);
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> answered = AnswerHelpOrVersion(argc, argv, "orvex-pack", kUsage)) return *answered;
  bool unpack = false;
  bool fromUtf8 = false;
  int first = 1;
  for (; first < argc && argv[first][0] == '-' && argv[first][1] == '-'; ++first) {
    std::string_view option = argv[first];
    if (option == "--unpack") {
      unpack = true;
    } else if (option == "--from-utf8") {
      fromUtf8 = true;
    } else {
      return UsageError(kUsage);
    }
  }
  if (argc - first != 2 || (unpack && fromUtf8)) return UsageError(kUsage);
  std::string in = argv[first], out = argv[first + 1];

  Failure failure;
  bool ok = unpack ? Unpack(in, out, failure) : Pack(in, out, fromUtf8, failure);
  if (!ok) {
    std::fprintf(stderr, "orvex-pack: %s: %s\n", failure.file.c_str(), failure.reason.c_str());
    return 1;
  }
  return 0;
}

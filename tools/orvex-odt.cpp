// orvex-odt: prints a save slot, the snapshot or System.ODT as readable UTF-8 text.
//
//   orvex-odt FILE
//
// A file the engine would refuse is named with the precise reason, and the exit code is 1.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cp932.h"
#include "savedata/archive.h"
#include "savedata/processorarchive.h"
#include "savedata/scenerecord.h"
#include "savedata/userdatafile.h"
#include "scenario/namelist.h"
#include "tooloptions.h"

namespace {

// Loads a whole file into memory, tells from its first bytes whether it is a snapshot, system data
// or a slot, and prints it while working through it. Slots and system data have their header
// checked first, and Archive then turns their data part into a plain archive; a snapshot is such
// an archive already. A CArchiveReader moves forward with each read, so reads must follow the
// layout of the data. Refusals travel as Refused or CArchiveError up to main, except that
// PrintStory itself absorbs a failed read of the second scene.
struct Refused {
  std::string reason;
};

// The added quotes keep an empty name visible as "" and show where a name with spaces at its end
// stops.
std::string Text(std::string_view sjis) { return "\"" + platform::cp932::ToUtf8(sjis) + "\""; }

// Uses the time zone of the machine that runs the tool, so one file can print differently
// elsewhere; 0 under UTC gives "1970-01-01 00:00:00 UTC". A time that cannot be converted or
// formatted becomes "?" and does not stop the print.
std::string LocalTime(std::uint32_t seconds) {
  const std::time_t t = seconds;
  std::tm tm{};
  char text[64];
  if (localtime_r(&t, &tm) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %Z", &tm) == 0) {
    return "?";
  }
  return text;
}

// The default case takes whatever code is not named above it; PrintSlot has by then reported files
// shorter than the slot header itself, with their size.
std::string HeaderReason(int code) {
  switch (code) {
    case kHeaderBadMagic:
      return "it does not start with \"OrvexUserData\"";
    case kHeaderBadVersion:
      return "the header's version is not 100";
    case kHeaderBadLength:
      return "the header length is neither 12 (slot) nor 7 (system data)";
    default:
      return "the file ends inside its 12-byte header";
  }
}

std::string Archive(std::string_view dataPart, bool compressed) {
  std::string archive;
  // A false result covers both damage and the size limit, which is why the message has to name
  // them together.
  if (!DecodeDataPart(dataPart, compressed, archive)) {
    throw Refused{"the compressed data part is damaged, cut short or inflates past " +
                  std::to_string(kMaxArchiveLength) + " bytes"};
  }
  return archive;
}

void PrintScene(const SavedScene& s, const char* title) {
  // The number is printed beside its meaning, so a kind outside 0 to 3 can still be read off next
  // to "unknown".
  std::printf("%s:\n  kind: %d (%s)\n  picture: %s\n", title, s.sceneKind,
              s.sceneKind == 0   ? "nothing shown"
              : s.sceneKind == 1 ? "white"
              : s.sceneKind == 2 ? "event picture"
              : s.sceneKind == 3 ? "background"
                                 : "unknown",
              Text(s.sceneName).c_str());
  std::printf("  remembered costumes: %zu\n", s.costumes.size());
  for (const auto& [name, costume] : s.costumes) std::printf("    %s: %s\n", Text(name).c_str(), Text(costume).c_str());
  std::printf("  characters: %zu\n", s.characters.size());
  for (const SavedScene::Character& c : s.characters) {
    std::printf("    %s pose %s costume %s at x %d\n", Text(c.name).c_str(), Text(c.pose).c_str(),
                Text(c.costume).c_str(), c.centreX);
  }
  std::printf("  speaker: %s\n  text tag: %d\n", Text(s.speakerName).c_str(), s.textTag);
}

// The processor archive, then whatever follows it (the snapshot's second scene copy).
void PrintStory(std::string_view archive) {
  CArchiveReader ar(archive);
  const SavedStory story = ReadProcessorArchive(ar);
  std::printf("another-story settings:\n");
  // One index walks both arrays, so kAnotherSettingNames needs an entry, in the same order, for
  // each element of story.another.
  for (std::size_t i = 0; i < story.another.size(); ++i) {
    std::printf("  %s: %s\n", kAnotherSettingNames[i], Text(story.another[i]).c_str());
  }
  std::printf("label history: %zu\n", story.passedLabels.size());
  for (std::size_t i = 0; i < story.passedLabels.size(); ++i) {
    std::printf("  %zu. %s\n", i + 1, Text(story.passedLabels[i]).c_str());
  }
  std::printf("event picture: %s\n", Text(story.eventPictureName).c_str());
  std::printf("parameters: %zu\n", story.params.size());
  for (const ScenarioParam& p : story.params) std::printf("  %s = %d\n", Text(p.strName).c_str(), p.nValue);
  PrintScene(story.scene, "scene");
  // -1 stands for no track; 0 is printed as a track number like the others.
  if (story.musicTrack == -1) {
    std::printf("music track: none\n");
  } else {
    std::printf("music track: %d\n", story.musicTrack);
  }
  if (ar.AtEnd()) return;
  // Taken before the trial read below moves the reader. If 40 bytes are left and the scene uses
  // only 30 of them, the last line still reports 40.
  const std::size_t rest = ar.remaining();
  try {
    const SavedScene copy = SavedScene::Read(ar);
    // The copy counts only if it uses up the archive exactly. Leftover bytes, or a CArchiveError
    // on the way, lead to the plain byte count instead of a refusal, since the story before them
    // was read in full.
    if (ar.AtEnd()) {
      PrintScene(copy, "snapshot's second scene copy (not read by the engine)");
      return;
    }
  } catch (const CArchiveError&) {
  }
  std::printf("%zu further bytes (not read by the engine)\n", rest);
}

void PrintSlot(std::string_view file) {
  SlotHeader h;
  const int r = ReadUserDataHeader(file, h);
  // The engine tests the version before the size; a cut file is better named as such.
  if (r != 0 && r != kHeaderBadMagic && file.size() < kSlotDataOffset) {
    throw Refused{"the file ends inside its 12-byte header (" + std::to_string(file.size()) + " bytes)"};
  }
  if (r != 0) throw Refused{HeaderReason(r)};
  const std::string_view data = file.substr(kSlotDataOffset);
  std::printf("slot file, version %u\ncompressed: %s\ndata length: %u\nanother story: %s\nsaved: %s\n", h.wVersion,
              h.bCompressed ? "yes" : "no", h.dwDataLength, h.bAnotherStory ? "yes" : "no",
              LocalTime(h.dwSaveTime).c_str());
  // Checked after the header is printed, so the reader sees the fields even for a refused file.
  // The match must be exact: with 500 in the header, both 499 and 501 bytes are refused.
  if (data.size() != h.dwDataLength) {
    throw Refused{"the data part holds " + std::to_string(data.size()) + " bytes, the header says " +
                  std::to_string(h.dwDataLength)};
  }
  // The temporary string lives until PrintStory returns, so the view passed in stays valid
  // throughout.
  PrintStory(Archive(data, h.bCompressed != 0));
}

void PrintSystem(std::string_view file) {
  SystemHeader h;
  // Each negative result is turned into its own reason; -3 also relies on dwRawLength having been
  // filled in, as the message quotes it.
  switch (ReadSystemHeader(file, h)) {
    case -1:
      throw Refused{"the file ends inside its 7-byte header"};
    case -2:
      throw Refused{"the file ends inside the raw length field"};
    case -3:
      throw Refused{"the raw length " + std::to_string(h.dwRawLength) + " is negative"};
    default:
      break;
  }
  std::printf("system data, version %u\ncompressed: %s\nraw length: %d\n", h.wVersion, h.bCompressed ? "yes" : "no",
              h.dwRawLength);
  const std::string_view data = file.substr(kSystemDataOffset);
  // A header with nothing behind it is accepted as system data without lists, and must not reach
  // Archive or the list reader.
  if (data.empty()) {
    std::printf("no lists\n");
    return;
  }
  const std::string archive = Archive(data, h.bCompressed != 0);
  CArchiveReader ar(archive);
  // The two lists have no titles in the data that this loop looks at: the first one read is taken
  // as the endings, the second as the seen pictures.
  for (const char* title : {"endings", "seen pictures"}) {
    CNameList list;
    ar.ReadNameList(list);
    std::printf("%s: %zu%s\n", title, list.names.size(), list.bIgnoreCase ? "" : " (compared exactly)");
    for (const std::string& name : list.names) std::printf("  %s\n", Text(name).c_str());
  }
}

constexpr const char* kUsage =
    "usage: orvex-odt FILE              print a save slot, the snapshot or System.ODT as text\n"
    "       orvex-odt --help | --version\n";

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> answered = AnswerHelpOrVersion(argc, argv, "orvex-odt", kUsage)) return *answered;
  if (argc != 2) return UsageError(kUsage);
  const char* path = argv[1];
  std::string file;
  if (std::FILE* f = std::fopen(path, "rb")) {
    char block[65536];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) file.append(block, n);
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart and
    // must be asked before fclose ends the stream.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
      std::fprintf(stderr, "orvex-odt: %s: cannot be read\n", path);
      return 1;
    }
  } else {
    std::fprintf(stderr, "orvex-odt: %s: %s\n", path, std::strerror(errno));
    return 1;
  }
  try {
    // An empty file, or one shorter than the magic, also differs from it and is therefore tried as
    // a snapshot.
    if (file.substr(0, kUserDataMagic.size()) != kUserDataMagic) {
      // The snapshot has no outer header: it is the bare archive.
      std::printf("snapshot (no header)\n");
      // The magic fills bytes 0 to 12, so 13 and 14 hold the header length, low byte first. 7 and
      // 0 mean system data; other lengths go to PrintSlot, which refuses bad headers.
      PrintStory(file);
    } else if (file.size() >= kUserDataPrefixLength && file[13] == kSystemHeaderLength && file[14] == 0) {
      PrintSystem(file);
    } else {
      PrintSlot(file);
    }
  } catch (const Refused& e) {
    // Pushes out the buffered text first, so the reason follows it when both streams go to the
    // same place.
    std::fflush(stdout);
    std::fprintf(stderr, "orvex-odt: %s: refused: %s\n", path, e.reason.c_str());
    return 1;
  } catch (const CArchiveError& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "orvex-odt: %s: refused: the archive is malformed: %s\n", path, e.what());
    return 1;
  }
  return 0;
}

// CVideoController's picture lookup and loading: folder orders per kind, extensions, log lines.
#include <vector>

#include "common/log.h"
#include "common/sjis.h"
#include "common/utilities.h"
#include "display/videocontroller.h"

namespace {

// The game folder stands in for the current folder the original resolved relative names in.
std::string BelowGameFolder(std::string_view path) {
  // The two parts are joined as they stand, with no separator added between them.
  return IsFullPath(path) ? std::string(path) : ModuleDirectory() + std::string(path);
}

// Lists the folders in search order; the kind decides which comes first, and the others follow as
// fallbacks, so a picture filed in another folder is still found.
std::vector<std::string> FolderOrder(const EngineContext& context, int kind) {
  const AuthorSettings& author = context.author;
  const AnotherStorySettings& another = context.another;
  std::vector<std::string> folders;
  if (another.AnotherStoryActive == 1) {
    // While the other story is active its four folders go in front in one fixed order, whatever
    // the kind, so its pictures replace the main story's pictures of the same name.
    folders = {another.AnotherEventDir, another.AnotherCharacterDir, another.AnotherBGDir, another.AnotherGraphicsDir};
  }
  const std::string& dir = author.GraphicsDir;
  switch (kind) {
    case CVideoController::PICTURE_CHARACTER:
      folders.insert(folders.end(), {author.CharacterDir, dir, author.EventDir, author.BGDir});
      break;
    case CVideoController::PICTURE_BACKGROUND:
      folders.insert(folders.end(), {author.BGDir, dir, author.EventDir, author.CharacterDir});
      break;
    case CVideoController::PICTURE_EVENT:
      folders.insert(folders.end(), {author.EventDir, dir, author.BGDir, author.CharacterDir});
      break;
    default:
      folders.insert(folders.end(), {dir, author.EventDir, author.BGDir, author.CharacterDir});
  }
  return folders;
}

}  // namespace

std::string CVideoController::GameFilePath(std::string_view path) { return BelowGameFolder(path); }

// The base class takes the queue from the parameter because context_ is not yet initialised at
// that point. The cache size is widened before the shift from MiB to bytes: 64 becomes 67108864.
CVideoController::CVideoController(const EngineContext& context)
    : platform::Window(context.backend.queue()),
      context_(context),
      pictureCache_(static_cast<std::size_t>(context.author.PictureCacheSize) << 20) {
  effects_.AddStandardEffects();
}

std::string CVideoController::FindPictureFile(std::string_view name, int kind) const {
  const std::string normalised = TrimUpperCopy(name);
  // A script or save names pictures of the game; one that leads out of its folders is not read.
  if (!StaysInside(normalised)) {
    Log("picture name '%s' refused: it leads out of the game folder\n", normalised.c_str());
    return std::string();
  }
  std::vector<std::string> extensions = {".OGF", ".png", ".bmp"};
  std::string base = normalised;
  // The part from the first '.' on is the name's own extension, tried last.
  if (const std::size_t dot = normalised.find('.'); dot != std::string::npos) {
    base = normalised.substr(0, dot);
    extensions.push_back(normalised.substr(dot));
  }
  for (const std::string& folder : FolderOrder(context_, kind)) {
    for (const std::string& extension : extensions) {
      std::string candidate = folder + base + extension;
      if (FileExists(BelowGameFolder(candidate))) return candidate;
    }
  }
  Log(SJIS("指定の画像ファイル '%s' が見つかりませんでした\n"), normalised.c_str());
  return normalised;
}

int CVideoController::LoadPicture(CDib& target, std::string_view relativePath) {
  const std::string path = BelowGameFolder(relativePath);
  const int result = pictureCache_.Load(target, path);
  if (result == 0) {
    Log(SJIS("画像ファイルロード='%s'\n"), path.c_str());
  } else {
    Log(SJIS("画像ファイルの読み込みに失敗 File='%s'\n"), path.c_str());
  }
  return result;
}

// Only the slot's picture changes; nothing is repainted here.
int CVideoController::LoadLayerPicture(int slot, std::string_view relativePath) {
  return LoadPicture(Picture(slot), relativePath);
}

CDib& CVideoController::Picture(int slot) {
  switch (slot) {
    case SLOT_WORK1: return work1_;
    case SLOT_WORK2: return work2_;
    case SLOT_SECOND_BUFFER: return secondBuffer_;
    // An unknown number such as 3 ends up here too, so a caller with a wrong slot works on the
    // visible screen picture.
    default: return screen_;
  }
}

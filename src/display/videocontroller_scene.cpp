// CVideoController's scene: backgrounds, event pictures, characters, fades and the scene record.
#include <algorithm>

#include "common/log.h"
#include "common/sjis.h"
#include "common/utilities.h"
#include "display/videocontroller.h"
#include "savedata/archive.h"
#include "savedata/scenerecord.h"

namespace {

// Builds the scene in layers and moves it to the screen. Work picture 2 holds the bare background
// or event picture, work picture 1 is that with the characters drawn on, and a transition or Flip
// carries work picture 1 to the screen. Operations therefore load into work picture 2 first,
// compose second and run the effect last. The scene kind, scene name, character list and
// remembered costumes are kept alongside, and the save record stores these names instead of
// pixels, so loading finds the picture files again.
constexpr const char* kFadeOut = "ORVEX_DEF_FADEOUT";
constexpr const char* kOverlap = "ORVEX_DEF_OVERLAP_SCREEN";
constexpr const char* kRestoreWipe = "ORVEX_DEF_WIPE_STRIPE_PROG_LR";
// What the record's last word holds: the value a scene reset leaves there.
constexpr std::int32_t kRecordTrailer = 2;

// Backgrounds are drawn on as 24-bit pictures; every other depth is converted at its own size
// (an RGBA picture from a paint program is the common case).
void MakeDrawable(CDib& picture) {
  // An empty picture has nothing to convert. If the conversion fails, the picture stays as it was
  // loaded.
  if (picture.IsEmpty() || picture.bitsPerPixel() == 24) return;
  CDib converted;
  if (converted.CreateAt24Bits(picture) == 0) picture = converted;
}

// Event pictures fill the screen: any other size or depth is converted to 640x480x24.
void FitEventPicture(CDib& picture) {
  if (picture.width() == platform::WindowSurface::kWidth && picture.height() == platform::WindowSurface::kHeight &&
      picture.bitsPerPixel() == 24) {
    return;
  }
  Log(SJIS("イベントＣＧ(%s)のDIBオブジェクトを変換\n"), picture.GetFileName().c_str());
  CDib converted;
  converted.CreateConverted(picture, platform::WindowSurface::kWidth, platform::WindowSurface::kHeight, 24);
  picture = converted;
}


}  // namespace

// Clears the bookkeeping only: the pictures and the window keep what they show until the next
// scene operation.
void CVideoController::ResetScene() {
  selectedChoice_ = -1;
  blinkState_ = 0;
  speedOverride_ = 0;
  speedOverrideOn_ = false;
  outputMode_ = OUTPUT_NORMAL;
  characters_.clear();
  costumes_.clear();
  sceneKind_ = SCENE_BACKGROUND;
  sceneName_.clear();
}

bool CVideoController::IsRegisteredEffect(std::string_view effect) const {
  // The lookup takes a terminated string, which a view does not promise, hence the copy.
  const std::string name(effect);
  return effects_.Find(name.c_str()) >= 0;
}

void CVideoController::RunTransition(const std::string& effect) {
  // With an empty or unknown effect the new scene waits in work picture 1, and the screen stays
  // unchanged until a later Flip, Overlap or FadeIn.
  if (!effect.empty() && IsRegisteredEffect(effect)) ScreenUpdate(SLOT_SCREEN, SLOT_WORK1, effect);
}

void CVideoController::ComposeScene() {
  // The places depend on the number of characters, so someone who was on the left moves to the
  // single place when the other leaves.
  if (characters_.size() == 1) {
    characters_[0].centreX = kSingleCentreX;
  } else if (characters_.size() == 2) {
    characters_[0].centreX = kLeftCentreX;
    characters_[1].centreX = kRightCentreX;
  }
  // Starting again from the bare background is what removes characters no longer in the list, and
  // old poses.
  work1_.CopyFrom(work2_);
  for (const CSceneCharacter& c : characters_) PutCharacter(work1_, c.picture, c.centreX);
}

void CVideoController::PutCharacter(CDib& destination, const CSprite& picture, int centreX) {
  picture.Draw(destination, centreX);
  Repaint();
}

int CVideoController::ShowEventCG(const std::string& name, const std::string& effect) {
  // Loading comes before the character list is cleared, so a missing picture returns -1 with the
  // list, kind and name untouched.
  if (LoadPicture(work2_, FindPictureFile(name, PICTURE_EVENT)) != 0) return -1;
  FitEventPicture(work2_);
  work1_.CopyFrom(work2_);
  characters_.clear();
  if (!effect.empty() && IsRegisteredEffect(effect)) {
    RunTransition(effect);
  } else {
    // Without a usable effect the old screen fades out and the new picture then overlaps onto
    // black. The copy of the black picture between the two gives the second effect its starting
    // point.
    ScreenUpdate(SLOT_SCREEN, SLOT_WORK1, kFadeOut);
    screen_.CopyPixelsFrom(black_);
    ScreenUpdate(SLOT_SCREEN, SLOT_WORK1, kOverlap);
  }
  sceneKind_ = SCENE_EVENT;
  sceneName_ = TrimUpperCopy(name);
  return 0;
}

int CVideoController::ShowBackground(const std::string& name, const std::string& effect) {
  if (LoadPicture(work2_, FindPictureFile(name, PICTURE_BACKGROUND)) != 0) return -1;
  MakeDrawable(work2_);
  work1_.CopyFrom(work2_);
  characters_.clear();
  RunTransition(effect);
  sceneKind_ = SCENE_BACKGROUND;
  sceneName_ = TrimUpperCopy(name);
  return 0;
}

std::string CVideoController::CharacterPictureName(const std::string& name, const std::string& costume,
                                                   const std::string& pose) const {
  auto alias = [this](const std::string& s) { return aliasTable_ ? aliasTable_->ResolveAlias(s) : s; };
  return alias(name) + "\\" + alias(costume) + "\\" + alias(pose);
}

// Keeps one entry per name, overwritten by the latest costume. Entries outlive the character's
// time on the screen, which lets ShowCharacter bring someone back without naming a costume.
void CVideoController::RememberCostume(const std::string& name, const std::string& costume) {
  auto it = std::find_if(costumes_.begin(), costumes_.end(), [&](const CCostumeMemory& m) { return m.name == name; });
  if (it != costumes_.end()) {
    it->costume = costume;
  } else {
    costumes_.push_back({name, costume});
  }
}

int CVideoController::ShowCharacter(const std::string& nameIn, const std::string& poseIn, const std::string& costumeIn,
                                    const std::string& effect) {
  const std::string name = TrimUpperCopy(nameIn);
  const std::string pose = TrimUpperCopy(poseIn);
  std::string costume = TrimUpperCopy(costumeIn);
  auto it = std::find_if(characters_.begin(), characters_.end(), [&](const CSceneCharacter& c) { return c.name == name; });
  if (it != characters_.end()) {
    if (costume.empty()) costume = it->costume;
  } else {
    if (costume.empty()) {
      auto m = std::find_if(costumes_.begin(), costumes_.end(), [&](const CCostumeMemory& c) { return c.name == name; });
      if (m == costumes_.end()) return -10;
      costume = m->costume;
    }
    characters_.emplace_back();
    characters_.back().name = name;
    it = characters_.end() - 1;
  }

  const std::string path = FindPictureFile(CharacterPictureName(name, costume, pose), PICTURE_CHARACTER);
  if (path != it->picturePath) {
    CDib loaded;
    if (LoadPicture(loaded, path) != 0) {
      characters_.erase(it);
      return -1;
    }
    it->picture = CSprite(loaded);
    it->picturePath = path;
  }
  it->pose = pose;
  it->costume = costume;
  if (costume.empty()) {
    characters_.erase(it);
    return -10;
  }
  RememberCostume(name, costume);
  if (characters_.size() >= 3) characters_.erase(characters_.begin());
  ComposeScene();
  RunTransition(effect);
  sceneKind_ = SCENE_BACKGROUND;
  return 0;
}

int CVideoController::ClearAllCharacters(const std::string& effect) {
  // The remembered costumes stay, so a character can return later without one being given.
  characters_.clear();
  work1_.CopyFrom(work2_);
  RunTransition(effect);
  return 0;
}

int CVideoController::ClearCharacter(const std::string& name, const std::string& effect) {
  auto it = std::find_if(characters_.begin(), characters_.end(), [&](const CSceneCharacter& c) { return c.name == name; });
  if (it == characters_.end()) return -1;
  characters_.erase(it);
  // Recomposing also moves a remaining character to the single place.
  ComposeScene();
  RunTransition(effect);
  return 0;
}

int CVideoController::FadeIn() {
  sceneKind_ = SCENE_BACKGROUND;
  ScreenUpdate(SLOT_SCREEN, SLOT_WORK1, kOverlap);
  return 0;
}

int CVideoController::FadeOut() {
  // A screen already faded out is left alone, so a second call does not run the effect again.
  if (sceneKind_ == SCENE_NONE) return 0;
  const bool noWait = context_.author.MessageNoWait != 0;
  if (!noWait) ScreenUpdate(SLOT_SCREEN, SLOT_WORK1, kFadeOut);
  screen_.CopyPixelsFrom(black_);
  // With no effect run, nothing else in this path would bring the black picture to the window.
  if (noWait) Repaint();
  sceneKind_ = SCENE_NONE;
  return 0;
}

int CVideoController::FadeOutWhite() {
  // Only work picture 1 turns white; work picture 2 keeps the background, from which the next
  // ComposeScene rebuilds the scene.
  work1_.CopyFrom(white_);
  sceneKind_ = SCENE_WHITE;
  ScreenUpdate(SLOT_SCREEN, SLOT_WORK1, kOverlap);
  return 0;
}

int CVideoController::Overlap() {
  ScreenUpdate(SLOT_SCREEN, SLOT_WORK1, kOverlap);
  return 0;
}

int CVideoController::Flip() {
  screen_.CopyPixelsFrom(work1_);
  Repaint();
  return 0;
}

void CVideoController::SerializeScene(CArchiveWriter& ar) {
  SavedScene record;
  record.sceneKind = sceneKind_;
  record.sceneName = sceneName_;
  for (const CCostumeMemory& m : costumes_) record.costumes.emplace_back(m.name, m.costume);
  // The pictures themselves are left out; name, costume and pose are enough to find the file
  // again.
  for (const CSceneCharacter& c : characters_) record.characters.push_back({c.name, c.pose, c.costume, 0, c.centreX});
  record.speakerName = speaker_;
  record.textTag = textTag_;
  record.reserved2 = kRecordTrailer;
  record.Write(ar);
}

void CVideoController::SerializeScene(CArchiveReader& ar) {
  // The whole record is read before anything changes, so a damaged one leaves the scene alone.
  SavedScene record = SavedScene::Read(ar);
  sceneKind_ = record.sceneKind;
  sceneName_ = std::move(record.sceneName);
  costumes_.clear();
  for (auto& [name, costume] : record.costumes) costumes_.push_back({std::move(name), std::move(costume)});
  characters_.clear();
  for (SavedScene::Character& saved : record.characters) {
    CSceneCharacter& c = characters_.emplace_back();
    c.name = std::move(saved.name);
    c.pose = std::move(saved.pose);
    c.costume = std::move(saved.costume);
    c.reserved = saved.reserved;
    c.centreX = saved.centreX;
    const std::string name = CharacterPictureName(c.name, c.costume, c.pose);
    if (!StaysInside(name)) {
      Log("Scene record: picture name '%s' refused\n", name.c_str());
      continue;
    }
    const std::string path = FindPictureFile(name, PICTURE_CHARACTER);
    CDib loaded;
    if (LoadPicture(loaded, path) == 0) {
      c.picture = CSprite(loaded);
      c.picturePath = path;
    }
  }
  speaker_ = std::move(record.speakerName);
  textTag_ = record.textTag;

  if (!StaysInside(sceneName_)) Log("Scene record: picture name '%s' refused\n", sceneName_.c_str());
  if (!StaysInside(sceneName_) || LoadPicture(work2_, FindPictureFile(sceneName_, PICTURE_GENERAL)) != 0) {
    work2_.CopyFrom(black_);
  }
  // A restored event picture gets the conversion it had when it was first shown.
  sceneKind_ == SCENE_EVENT ? FitEventPicture(work2_) : MakeDrawable(work2_);
  work1_.CopyFrom(work2_);
  secondBuffer_.CopyPixelsFrom(work1_);
  screen_.CopyPixelsFrom(secondBuffer_);
  for (const CSceneCharacter& c : characters_) PutCharacter(work1_, c.picture, c.centreX);
  ScreenUpdate(SLOT_SCREEN, SLOT_WORK1, kRestoreWipe);
}

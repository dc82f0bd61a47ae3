// The another-story catalogue: stories installed in folders of their own, listed per character,
// and starting one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/enginecontext.h"
#include "common/utilities.h"

class CStoryHost;

// One story as its Another.cfg (section Info) describes it.
struct AnotherStoryInfo {
  std::string strFolder;
  std::string strTitle;
  std::int32_t nCharacter = -1;
  std::int32_t nGenre = 0;
  std::string strImageBanner;
  std::int32_t tDate = 0;  // local midnight in seconds since 1970; 0 no date, -1 not a date
  std::string strHeroineName;
  std::int32_t nTextSize = 0;
  std::string strMaker;
  std::string strMakerText;
  std::string strMakerCG;
  std::string strMakerMusic;
  std::int32_t nTotalSize = 0;
  std::vector<std::string> saComment;
};

// Reads the catalogue file at `path` into `info`: 0, -1 no such file, -2 no Character key.
int ReadAnotherStoryInfo(std::string_view path, AnotherStoryInfo& info);
// "year month day" separated by any of ":/. " as local midnight; -1 when it is no date.
std::int32_t AnotherStoryDate(std::string_view text);

// The catalogue of one character and the processor's place in it.
class CAnotherCatalogue {
 public:
  // `root` is the catalogue's folder, the AnotherStoryDir setting.
  explicit CAnotherCatalogue(std::string_view root) : root_(SettingFolder(root)) {}
  // The stories under the root whose Character is `character`, ordered by folder name.
  void BuildAnotherCatalogue(int character);

  // Rows of one page of the list screen.
  static constexpr int kPerPage = 5;
  // Whether page `p` lists at least one entry.
  bool HasPage(int p) const { return p >= 0 && static_cast<std::size_t>(p) * kPerPage < entries_.size(); }

  const std::vector<AnotherStoryInfo>& entries() const { return entries_; }
  int character = 0;
  int page = 0;
  int chosenEntry = 0;

 private:
  std::string root_;
  std::vector<AnotherStoryInfo> entries_;
};

// Fills the eight paths of `another` from `folder` + "another.cfg"; a place there that leads out
// of the folder is logged and not used.
void LoadAnotherConfig(AnotherStorySettings& another, std::string_view folder);
// Starts the story in AnotherStoryDir + `folder` at its initial scenario file's label "S": the
// story's another.cfg fills context.another, which then says an another story is active.
void StartAnotherStory(const EngineContext& context, CStoryHost& host, std::string_view folder);

// Run folders: one per program and base, gone at the end; ended runs' folders cleaned, live ones kept.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/filesystem.h"
#include "platform/runfolder.h"
#include "support/testgame.h"

namespace {

using testing_support::TempFolder;

// The tests pass a temporary base to the run folder functions and follow both halves of a folder's
// life: this process makes one and removes it, and a clean-up removes those that ended runs left
// behind. What decides between an ended run and a live one is a lock on the folder, not the
// process number in its name.
TEST(RunFolder, OnePerBaseUntilRemoved) {
  TempFolder base;
  const std::string folder = platform::RunFolder(base.engine());
  ASSERT_FALSE(folder.empty());
  // A result of 0 means the path starts with this text. What follows the last dash is left open.
  EXPECT_EQ(folder.rfind(base.engine() + "orvex-run-" + std::to_string(getuid()) + "-" + std::to_string(getpid()) + "-", 0), 0u);
  EXPECT_EQ(folder.back(), '\\');
  EXPECT_EQ(platform::RunFolder(base.engine()), folder);
  EXPECT_TRUE(platform::IsFolder(folder));
  // The mask drops the special bits, and what remains must be access for the owner alone.
  EXPECT_EQ(std::filesystem::status(platform::NativePath(folder)).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  // Our own folder is in use: the clean-up of another start leaves it.
  EXPECT_EQ(platform::RemoveStaleRunFolders(base.engine()), 0);
  platform::RemoveRunFolders();
  EXPECT_FALSE(platform::PathExists(folder));
}

TEST(RunFolder, StaleFoldersOfThisUserGoLiveOnesStay) {
  TempFolder base;
  const std::string prefix = base.native() + "/orvex-run-" + std::to_string(getuid()) + "-";
  std::filesystem::create_directories(prefix + "1-ended");
  // The file inside means the clean-up has to remove a folder that is not empty.
  std::ofstream(prefix + "1-ended/~START.tmp") << "x";
  std::filesystem::create_directories(prefix + "2-alive");
  // This name lacks the user number, so the clean-up must not count it among its own.
  std::filesystem::create_directories(base.native() + "/orvex-run-notours");
  std::ofstream(base.native() + "/~START.tmp") << "x";
  // A running program holds its folder's lock.
  const int lock = open((prefix + "2-alive").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(lock, 0);
  // A flock belongs to the opened file, not to the process, so this lock blocks the clean-up even
  // though both run in the same program.
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  EXPECT_EQ(platform::RemoveStaleRunFolders(base.engine()), 1);
  EXPECT_FALSE(std::filesystem::exists(prefix + "1-ended"));
  EXPECT_TRUE(std::filesystem::exists(prefix + "2-alive"));
  EXPECT_TRUE(std::filesystem::exists(base.native() + "/orvex-run-notours"));
  EXPECT_TRUE(std::filesystem::exists(base.native() + "/~START.tmp"));
  // Closing the only descriptor drops the lock, and the next clean-up takes the folder as ended.
  close(lock);
  EXPECT_EQ(platform::RemoveStaleRunFolders(base.engine()), 1);
}

}  // namespace

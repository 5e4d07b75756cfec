/*
 * Runs the Files helpers against a real folder, covering round trips, replacement, failed atomic
 * writes, listing and the data root. Each FilesTest case works in its own scratch folder, made
 * before the case and removed after it, so no case sees another's files. FileSizeLimit lowers a
 * limit of the whole process for one scope, which makes a write fail after the old file is in
 * place. DataRootTest needs no folder but changes process state, so it clears the override and
 * restores the environment variable before it ends.
 */
#include "platform/Files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <random>

namespace fs = std::filesystem;
using namespace platform;

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and random number together keep parallel runs and successive cases out of each
    // other's folders.
    _root = fs::temp_directory_path() /
            ("tessel-files-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
    fs::create_directories(_root);
  }
  void TearDown() override { fs::remove_all(_root); }
  fs::path _root;
};

TEST_F(FilesTest, TextRoundTripsByteForByte) {
  // The explicit length stops the last string from ending at its embedded NUL; 23 also takes in
  // the literal's own terminator, so that text ends in a NUL too.
  const std::string cases[] = {
      "",
      "plain ascii",
      "Käse, Ελληνικά, 日本語, emoji \xF0\x9F\xA7\xA9",
      std::string("embedded\0nul and\r\nCRLF", 23),
  };
  for (const std::string& text : cases) {
    fs::path plain = _root / "plain.txt";
    fs::path atomic = _root / "atomic.txt";
    Files::WriteText(plain, text);
    Files::WriteAtomic(atomic, text);
    EXPECT_EQ(Files::ReadText(plain), text);
    EXPECT_EQ(Files::ReadText(atomic), text);
  }
}

TEST_F(FilesTest, ReadDropsByteOrderMark) {
  Files::WriteText(_root / "bom.json", "\xEF\xBB\xBF{\"a\":1}");
  EXPECT_EQ(Files::ReadText(_root / "bom.json"), "{\"a\":1}");
}

TEST_F(FilesTest, WritesReplaceLongerContent) {
  Files::WriteText(_root / "f", "a long first content");
  // Without truncation the file would read "shortg first content", the tail of the longer text
  // left behind.
  Files::WriteText(_root / "f", "short");
  EXPECT_EQ(Files::ReadText(_root / "f"), "short");
  Files::WriteAtomic(_root / "f", "a long second content");
  Files::WriteAtomic(_root / "f", "tiny");
  EXPECT_EQ(Files::ReadText(_root / "f"), "tiny");
}

TEST_F(FilesTest, AtomicWriteLeavesNoTemporaryFile) {
  Files::WriteAtomic(_root / "record", "one");
  Files::WriteAtomic(_root / "record", "two");
  // ListFiles reports dot files too, so a hidden temporary left in the folder would raise the
  // count.
  auto files = Files::ListFiles(_root);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename(), "record");
}

// A full disk, as far as this process can tell: writes past the size limit fail with EFBIG.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &_saved);
    // By default SIGXFSZ ends the process; ignored, the oversized write returns an error that the
    // code under test can handle.
    _oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = _saved;
    // Only the soft limit drops. An unprivileged process could not raise a lowered hard limit
    // again, and the destructor has to.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit goes back before the handler, so the signal is still ignored for as long as the
  // small limit holds.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &_saved);
    std::signal(SIGXFSZ, _oldHandler);
  }

 private:
  rlimit _saved{};
  void (*_oldHandler)(int) = nullptr;
};

TEST_F(FilesTest, AFailedAtomicWriteRemovesItsTemporaryAndKeepsTheOldFile) {
  Files::WriteAtomic(_root / "record", "old");
  {
    // 64 * 1024 = 65536 bytes against a limit of 1024. The block ends right after the call because
    // the limit holds for any file this process writes.
    FileSizeLimit full(1024);
    EXPECT_THROW(Files::WriteAtomic(_root / "record", std::string(64 * 1024, 'x')), FileError);
  }
  // The rename fails: a folder that is not empty holds the name.
  Files::CreateFolders(_root / "taken" / "inside");
  EXPECT_THROW(Files::WriteAtomic(_root / "taken", "x"), FileError);

  std::vector<std::string> names;
  // "taken" is a folder and is not listed, so a second name here would be a temporary left by one
  // of the two failures.
  for (const auto& f : Files::ListFiles(_root)) names.push_back(f.filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"record"});
  EXPECT_EQ(Files::ReadText(_root / "record"), "old");
}

TEST_F(FilesTest, ErrorsNameThePath) {
  try {
    Files::ReadText(_root / "missing.txt");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("missing.txt"), std::string::npos) << e.what();
  }
  EXPECT_THROW(Files::WriteAtomic(_root / "no-folder" / "f", "x"), FileError);
  EXPECT_THROW(Files::WriteText(_root / "no-folder" / "f", "x"), FileError);
}

TEST_F(FilesTest, ListCreateAndDelete) {
  EXPECT_TRUE(Files::ListFiles(_root / "absent").empty());
  Files::CreateFolders(_root / "a" / "b" / "c");
  Files::CreateFolders(_root / "a" / "b" / "c");  // existing is fine
  EXPECT_TRUE(Files::IsFolder(_root / "a" / "b" / "c"));
  // Created out of order to show that the listing sorts by name; '.' comes before the letters.
  Files::WriteText(_root / "a" / "zeta", "z");
  Files::WriteText(_root / "a" / ".hidden", "h");
  Files::WriteText(_root / "a" / "alpha", "a");

  auto files = Files::ListFiles(_root / "a");
  ASSERT_EQ(files.size(), 3u);  // folders are not files
  EXPECT_EQ(files[0].filename(), ".hidden");
  EXPECT_EQ(files[1].filename(), "alpha");
  EXPECT_EQ(files[2].filename(), "zeta");
  auto folders = Files::ListFolders(_root / "a");
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0].filename(), "b");

  EXPECT_TRUE(Files::Delete(_root / "a" / "alpha"));
  EXPECT_FALSE(Files::Delete(_root / "a" / "alpha"));
  EXPECT_FALSE(Files::Exists(_root / "a" / "alpha"));
  EXPECT_EQ(Files::ListFiles(_root / "a").size(), 2u);
}

TEST(DataRootTest, FollowsXdgAndOverride) {
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied because setenv may invalidate the pointer from getenv. Afterwards `old` only tells an
  // unset variable from an empty one.
  std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", "/tmp/xdg-test-home", 1);
  EXPECT_EQ(Files::DefaultDataRoot(), fs::path("/tmp/xdg-test-home/tessel"));
  ::setenv("XDG_DATA_HOME", "relative/not/allowed", 1);
  EXPECT_NE(Files::DefaultDataRoot(), fs::path("relative/not/allowed/tessel"));

  Files::SetDataRoot("/tmp/override-root");
  EXPECT_EQ(Files::DataRoot(), fs::path("/tmp/override-root"));
  // An empty path withdraws the override, so DataRoot follows the default again.
  Files::SetDataRoot({});
  EXPECT_EQ(Files::DataRoot(), Files::DefaultDataRoot());
  if (old)
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace

#include "platform/os/file_view.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/core/exception.h"
#include "platform/os/scratch_folder_for_tests.h"

namespace kuv {
namespace {

class FileViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fd_ = open((dir_ / "store").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd_, 0);
    ASSERT_EQ(write(fd_, kBytes.data(), kBytes.size()), ssize_t(kBytes.size()));
  }
  void TearDown() override { close(fd_); }

  const std::string kBytes = std::string("page one|page two|") + std::string(5000, 'x');
  ScratchFolder dir_;
  int fd_ = -1;
};

TEST_F(FileViewTest, ShowsTheFilesFirstBytesInPlace) {
  TFileView view(fd_, 13);
  ASSERT_EQ(view.Size(), 13);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.Data()), 13), "page one|page");
  // A move hands the mapping over; the one left maps nothing.
  TFileView moved = std::move(view);
  EXPECT_EQ(view.Data(), nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(moved.Data()) + 9, 4), "page");
}

TEST_F(FileViewTest, NothingIsMappedForNoBytesAndAShortFileIsRefused) {
  TFileView empty(fd_, 0);
  EXPECT_EQ(empty.Data(), nullptr);
  EXPECT_EQ(empty.Size(), 0);
  EXPECT_THROW(TFileView(fd_, int64_t(kBytes.size()) + 1), Exception);
  EXPECT_THROW(TFileView(-1, 1), Exception);
}

}  // namespace
}  // namespace kuv

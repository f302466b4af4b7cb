// Installing updates from a loopback HTTPS server: a verified package
// replaces the executable keeping its mode; every failing row leaves the
// executable (bytes, mode, inode) and its folder exactly as they were.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "support/fake_shell.h"
#include "update/https_test_server.h"
#include "update/installer.h"
#include "update/update_test_support.h"

namespace vorlane::update {
namespace {

namespace fs = std::filesystem;
using testing::HttpsReply;
using testing::HttpsTestServer;
using testing::TempDir;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct FileState {
  std::string bytes;
  mode_t mode = 0;
  ino_t inode = 0;
  std::set<std::string> folder;
  bool operator==(const FileState&) const = default;
};

FileState state_of(const std::string& executable) {
  FileState state;
  struct stat info {};
  ::stat(executable.c_str(), &info);
  state.bytes = read_file(executable);
  state.mode = info.st_mode;
  state.inode = info.st_ino;
  for (const auto& entry : fs::directory_iterator(fs::path(executable).parent_path()))
    state.folder.insert(entry.path().filename().string());
  return state;
}

// What the installation reported.
struct Recorded {
  int started = 0;
  std::optional<std::uint64_t> content_length;
  std::uint64_t progress_sum = 0;
  int finished = 0;
};

HttpsReply served(std::string body, int status = 200, bool announce_length = true,
                  std::optional<std::size_t> cut_after = std::nullopt) {
  return HttpsReply{std::move(body), status, announce_length, cut_after, std::nullopt};
}

InstallEvents recording(Recorded& recorded) {
  return InstallEvents{[&](std::optional<std::uint64_t> length) {
                         ++recorded.started;
                         recorded.content_length = length;
                       },
                       [&](std::uint64_t length) { recorded.progress_sum += length; },
                       [&] { ++recorded.finished; }};
}

class UpdateInstallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new HttpsTestServer();
    keys_ = new KeyPair(generate_key_pair());
  }
  static void TearDownTestSuite() {
    delete server_;
    delete keys_;
  }

  // An executable "vorlane" (mode 0750) in `folder`.
  static std::string make_executable(const fs::path& folder) {
    fs::create_directories(folder);
    const std::string path = (folder / "vorlane").string();
    { std::ofstream(path, std::ios::binary) << "#!/bin/sh\necho old program\n"; }
    fs::permissions(path, fs::perms(0750));
    return path;
  }

  InstallTarget target_for(const std::string& executable) const {
    InstallTarget target{executable, keys_->public_key, testing::kTestPlatform, {}};
    target.http.ca_file = server_->ca_file();
    return target;
  }

  // Serves `reply` under a fresh path and returns the offer for it.
  static UpdateOffer offer_of(HttpsReply reply, const std::string& signature,
                              const std::string& version = "0.2.23") {
    static int next = 0;
    const std::string path = "/downloads/vorlane-" + std::to_string(++next);
    server_->serve(path, std::move(reply));
    return UpdateOffer{version, "", "", server_->url(path), signature};
  }

  static HttpsTestServer* server_;
  static KeyPair* keys_;
  TempDir temp_;
};

HttpsTestServer* UpdateInstallTest::server_ = nullptr;
KeyPair* UpdateInstallTest::keys_ = nullptr;

TEST_F(UpdateInstallTest, AVerifiedPackageReplacesTheExecutableKeepingItsMode) {
  struct Row {
    const char* name;
    bool announce_length;
    std::size_t size;
  };
  for (const Row& row : {Row{"with length", true, 3 << 20}, Row{"without length", false, 200000},
                         Row{"one byte", true, 1}}) {
    const std::string executable = make_executable(temp_.path() / row.name);
    const FileState before = state_of(executable);
    const std::string package = testing::test_package(row.size);
    const UpdateOffer offer = offer_of(served(package, 200, row.announce_length, std::nullopt),
                                       testing::sign_for(keys_->secret_key, package, "0.2.23"));
    Recorded recorded;
    const Status installed =
        download_and_install(offer, target_for(executable), recording(recorded));
    ASSERT_TRUE(installed.ok()) << row.name << ": " << installed.error();
    const FileState after = state_of(executable);
    EXPECT_EQ(after.bytes, package) << row.name;
    EXPECT_EQ(after.mode, before.mode) << row.name;
    EXPECT_NE(after.inode, before.inode) << row.name << ": replaced by rename, not rewritten";
    EXPECT_EQ(after.folder, before.folder) << row.name << ": no file left behind";
    EXPECT_EQ(recorded.started, 1);
    EXPECT_EQ(recorded.content_length,
              row.announce_length ? std::optional<std::uint64_t>(row.size) : std::nullopt);
    EXPECT_EQ(recorded.progress_sum, row.size) << row.name;
    EXPECT_EQ(recorded.finished, 1);
  }
}

TEST_F(UpdateInstallTest, AnyFailureLeavesTheExecutableAndItsFolderUntouched) {
  const KeyPair other = generate_key_pair();
  const std::string package = testing::test_package(300000);
  const std::string good = testing::sign_for(keys_->secret_key, package, "0.2.23");
  struct Row {
    const char* name;
    UpdateOffer offer;
    const char* error_part;
  };
  UpdateOffer http_offer = offer_of(served(package), good);
  HttpsReply oversized = served(package);
  oversized.announce_as = kMaxPackageBytes + 1;
  http_offer.url.replace(0, 5, "http");
  const Row rows[] = {
      {"bad signature",
       offer_of(served(package), testing::sign_for(keys_->secret_key, package + "x", "0.2.23")),
       "does not match its signature"},
      {"tampered byte", offer_of(served(testing::flip_byte(package, 150000)), good),
       "does not match its signature"},
      {"tampered trusted comment",
       offer_of(served(package),
                testing::with_trusted_comment(good, "vorlane version:0.2.24 platform:linux-x86_64"),
                "0.2.24"),
       "trusted comment has been altered"},
      {"other key",
       offer_of(served(package), testing::sign_for(other.secret_key, package, "0.2.23")),
       "is signed with key"},
      {"legacy Ed",
       offer_of(served(package), testing::sign_for(keys_->secret_key, package, "0.2.23",
                                                   SignatureAlgorithm::kLegacy)),
       "legacy algorithm"},
      {"version mismatch",
       offer_of(served(package), testing::sign_for(keys_->secret_key, package, "0.2.21")),
       "is for another release"},
      {"cut off", offer_of(served(package, 200, true, 100000), good), "was cut off"},
      {"cut off without length", offer_of(served(package, 200, false, 100000), good),
       "does not match its signature"},
      {"empty", offer_of(served(""), good), "the update package is empty"},
      {"server error", offer_of(served("gone", 404), good), "answered HTTP 404"},
      {"http address", http_offer, "must use https"},
      {"announced above the limit", offer_of(oversized, good), "larger than 1024 MiB"},
  };
  for (const Row& row : rows) {
    const std::string executable = make_executable(temp_.path() / row.name);
    const FileState before = state_of(executable);
    Recorded recorded;
    const Status installed =
        download_and_install(row.offer, target_for(executable), recording(recorded));
    ASSERT_FALSE(installed.ok()) << row.name;
    EXPECT_NE(installed.error().find(row.error_part), std::string::npos)
        << row.name << ": " << installed.error();
    EXPECT_EQ(state_of(executable), before) << row.name;
  }
}

TEST_F(UpdateInstallTest, AnUntrustedCertificateIsRefused) {
  const std::string executable = make_executable(temp_.path() / "app");
  const FileState before = state_of(executable);
  const std::string package = testing::test_package(1000);
  const UpdateOffer offer =
      offer_of(served(package), testing::sign_for(keys_->secret_key, package, "0.2.23"));
  InstallTarget target = target_for(executable);
  target.http.ca_file = "/etc/ssl/certs/ca-certificates.crt";  // the system's, not the test's
  Recorded recorded;
  const Status installed = download_and_install(offer, target, recording(recorded));
  ASSERT_FALSE(installed.ok());
  EXPECT_EQ(recorded.started, 0);
  EXPECT_EQ(state_of(executable), before);
}

// A mount that is undone with the object. Mounting needs root (and a
// kernel that lets this process mount); tests skip without it.
class Mount {
 public:
  Mount(const std::string& target, std::string error) : target_(target), error_(std::move(error)) {}
  ~Mount() {
    if (error_.empty()) ::umount2(target_.c_str(), MNT_DETACH);
  }
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;
  // Empty when mounted.
  const std::string& error() const { return error_; }

 private:
  std::string target_;
  std::string error_;
};

std::unique_ptr<Mount> mount_tmpfs(const std::string& target, const char* size) {
  const std::string options = std::string("size=") + size + ",mode=0755";
  if (::mount("tmpfs", target.c_str(), "tmpfs", 0, options.c_str()) != 0)
    return std::make_unique<Mount>(target, std::string("tmpfs: ") + std::strerror(errno));
  return std::make_unique<Mount>(target, "");
}

std::unique_ptr<Mount> bind_read_only(const std::string& source, const std::string& target) {
  if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
    return std::make_unique<Mount>(target, std::string("bind: ") + std::strerror(errno));
  auto mounted = std::make_unique<Mount>(target, "");
  if (::mount(nullptr, target.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    const std::string error = std::string("read-only remount: ") + std::strerror(errno);
    mounted.reset();
    return std::make_unique<Mount>(target, error);
  }
  return mounted;
}

TEST_F(UpdateInstallTest, AFullDiskLeavesTheExecutableUntouched) {
  const fs::path disk = temp_.path() / "disk";
  fs::create_directories(disk);
  auto mounted = mount_tmpfs(disk.string(), "512k");
  if (!mounted->error().empty())
    GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << mounted->error()
                 << "); needs root with mount rights";
  const std::string executable = make_executable(disk / "app");
  const FileState before = state_of(executable);
  const std::string package = testing::test_package(2 << 20);
  const UpdateOffer offer =
      offer_of(served(package), testing::sign_for(keys_->secret_key, package, "0.2.23"));
  Recorded recorded;
  const Status installed = download_and_install(offer, target_for(executable), recording(recorded));
  ASSERT_FALSE(installed.ok());
  EXPECT_NE(installed.error().find("No space left on device"), std::string::npos)
      << installed.error();
  EXPECT_EQ(state_of(executable), before);
}

TEST_F(UpdateInstallTest, AFolderTheUserMayNotWriteLeavesTheExecutableUntouched) {
  // As root the mode bits stop nothing, so the folder is made read-only by
  // a read-only bind mount.
  const fs::path source = temp_.path() / "source";
  const std::string source_executable = make_executable(source);
  const fs::path installed_folder = temp_.path() / "installed";
  fs::create_directories(installed_folder);
  auto mounted = bind_read_only(source.string(), installed_folder.string());
  if (!mounted->error().empty())
    GTEST_SKIP() << "a read-only bind mount cannot be made here (" << mounted->error()
                 << "); needs root with mount rights";
  const std::string executable = (installed_folder / "vorlane").string();
  const FileState before = state_of(executable);
  const std::string package = testing::test_package(1000);
  const UpdateOffer offer =
      offer_of(served(package), testing::sign_for(keys_->secret_key, package, "0.2.23"));
  Recorded recorded;
  const Status installed = download_and_install(offer, target_for(executable), recording(recorded));
  ASSERT_FALSE(installed.ok());
  EXPECT_NE(installed.error().find("cannot be written beside"), std::string::npos)
      << installed.error();
  EXPECT_EQ(recorded.started, 0) << "nothing is downloaded when nothing can be written";
  EXPECT_EQ(state_of(executable), before);
  EXPECT_EQ(state_of(source_executable), before);
}

TEST(UpdateProgressTest, BatchedReportsAddUpToEveryByteReceived) {
  std::uint64_t reported = 0;
  int reports = 0;
  ProgressBatcher batcher(
      [&](std::uint64_t length) {
        reported += length;
        ++reports;
      },
      std::chrono::hours(1));
  for (int i = 0; i < 1000; ++i) batcher.add(7);
  EXPECT_EQ(reports, 1) << "only the first piece is reported within the interval";
  batcher.flush();
  EXPECT_EQ(reported, 7000u);
  EXPECT_EQ(reports, 2);
  batcher.flush();
  EXPECT_EQ(reports, 2) << "nothing left, nothing reported";
}

}  // namespace
}  // namespace vorlane::update

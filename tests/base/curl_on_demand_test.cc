// libcurl reached through the functions that load it on first use: every
// kind of option argument and of answered information must arrive intact.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vorlane {
namespace {

namespace fs = std::filesystem;

size_t collect(char* data, size_t size, size_t count, void* into) {
  static_cast<std::string*>(into)->append(data, size * count);
  return size * count;
}

TEST(CurlOnDemandTest, ForwardsEachKindOfArgumentToTheLoadedLibrary) {
  ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
  const fs::path file = fs::path(testing::TempDir()) / "curl-on-demand.txt";
  std::ofstream(file, std::ios::binary) << "abcdefgh";

  CURL* easy = curl_easy_init();
  ASSERT_NE(easy, nullptr);
  std::string received;
  const std::string url = "file://" + file.string();
  // A string, a data pointer, a function pointer, a long and a curl_off_t:
  // a wrong argument type shows as a failed call or the wrong bytes.
  EXPECT_EQ(curl_easy_setopt(easy, CURLOPT_URL, url.c_str()), CURLE_OK);
  EXPECT_EQ(curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received), CURLE_OK);
  EXPECT_EQ(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect), CURLE_OK);
  EXPECT_EQ(curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 1L), CURLE_OK);
  EXPECT_EQ(curl_easy_setopt(easy, CURLOPT_RESUME_FROM_LARGE, curl_off_t{3}), CURLE_OK);
  EXPECT_EQ(curl_easy_perform(easy), CURLE_OK);
  EXPECT_EQ(received, "defgh");

  curl_off_t downloaded = 0;
  EXPECT_EQ(curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &downloaded), CURLE_OK);
  EXPECT_EQ(downloaded, 5);

  // After a reset the options are gone: the whole file comes back.
  curl_easy_reset(easy);
  received.clear();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
  EXPECT_EQ(curl_easy_perform(easy), CURLE_OK);
  EXPECT_EQ(received, "abcdefgh");
  curl_easy_cleanup(easy);

  EXPECT_STREQ(curl_easy_strerror(CURLE_OK), "No error");
  fs::remove(file);
}

TEST(CurlOnDemandTest, MultiInterfaceRunsATransferToTheEnd) {
  const fs::path file = fs::path(testing::TempDir()) / "curl-on-demand-multi.txt";
  std::ofstream(file, std::ios::binary) << "multi";
  CURLM* multi = curl_multi_init();
  CURL* easy = curl_easy_init();
  ASSERT_NE(multi, nullptr);
  ASSERT_NE(easy, nullptr);
  std::string received;
  const std::string url = "file://" + file.string();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
  curl_slist* headers = curl_slist_append(nullptr, "X-Unused: 1");
  ASSERT_NE(headers, nullptr);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  ASSERT_EQ(curl_multi_add_handle(multi, easy), CURLM_OK);

  int running = 1;
  while (running > 0) {
    ASSERT_EQ(curl_multi_perform(multi, &running), CURLM_OK);
    if (running > 0) {
      ASSERT_EQ(curl_multi_poll(multi, nullptr, 0, 1000, nullptr), CURLM_OK);
    }
  }
  int left = 0;
  CURLMsg* message = curl_multi_info_read(multi, &left);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->msg, CURLMSG_DONE);
  EXPECT_EQ(message->data.result, CURLE_OK);
  EXPECT_EQ(received, "multi");

  EXPECT_EQ(curl_multi_remove_handle(multi, easy), CURLM_OK);
  curl_easy_cleanup(easy);
  curl_slist_free_all(headers);
  EXPECT_EQ(curl_multi_cleanup(multi), CURLM_OK);
  fs::remove(file);
}

}  // namespace
}  // namespace vorlane

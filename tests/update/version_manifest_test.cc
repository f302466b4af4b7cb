// Version order and manifest reading of the updater.
#include <gtest/gtest.h>

#include "update/manifest.h"
#include "update/version.h"

namespace vorlane::update {
namespace {

struct OrderCase {
  const char* a;
  const char* b;
  int order;
};

TEST(UpdateVersionTest, OrdersBySemanticVersionPrecedence) {
  const OrderCase cases[] = {
      {"0.2.22", "0.2.22", 0},
      {"0.2.23", "0.2.22", 1},
      {"0.10.0", "0.9.9", 1},
      {"1.0.0", "0.99.99", 1},
      {"0.2.23-beta.1", "0.2.23", -1},
      {"0.2.23-beta.2", "0.2.23-beta.10", -1},
      {"0.2.23-alpha", "0.2.23-beta", -1},
      {"0.2.23-1", "0.2.23-alpha", -1},
      {"0.2.23-beta", "0.2.23-beta.1", -1},
      {"0.2.23+build.5", "0.2.23", 0},
      {"10.0.0", "9.0.0", 1},
  };
  for (const auto& row : cases) {
    auto a = parse_version(row.a);
    auto b = parse_version(row.b);
    ASSERT_TRUE(a && b) << row.a << " " << row.b;
    EXPECT_EQ(compare_versions(*a, *b), row.order) << row.a << " vs " << row.b;
    EXPECT_EQ(compare_versions(*b, *a), -row.order) << row.b << " vs " << row.a;
  }
}

TEST(UpdateVersionTest, RefusesTextThatIsNotAVersion) {
  for (const char* text :
       {"", "1", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1.2.3-", "1.2.3-01", "1.2.3+", " 1.2.3",
        "1.2.x", "1..3", "99999999999999999999.0.0", "1.2.3-be ta"})
    EXPECT_FALSE(parse_version(text)) << '"' << text << '"';
}

constexpr const char* kPlatform = "linux-x86_64";

std::string manifest_with(const std::string& version, const std::string& entry) {
  return R"({"version":")" + version + R"(","notes":"Fixes","pub_date":"2026-12-01T00:00:00Z",)" +
         R"("platforms":{"linux-x86_64":)" + entry + "}}";
}

const std::string kGoodEntry = R"({"url":"https://example.org/vorlane","signature":"c2ln"})";

TEST(UpdateManifestTest, ANewerVersionIsOfferedWithItsPackage) {
  auto offer = parse_manifest(manifest_with("0.2.23", kGoodEntry), "0.2.22", kPlatform);
  ASSERT_TRUE(offer.ok()) << offer.error();
  ASSERT_TRUE(offer->has_value());
  EXPECT_EQ((*offer)->version, "0.2.23");
  EXPECT_EQ((*offer)->notes, "Fixes");
  EXPECT_EQ((*offer)->pub_date, "2026-12-01T00:00:00Z");
  EXPECT_EQ((*offer)->url, "https://example.org/vorlane");
  EXPECT_EQ((*offer)->signature, "c2ln");
}

TEST(UpdateManifestTest, TheSameOrAnOlderVersionIsNoUpdate) {
  for (const char* version : {"0.2.22", "0.2.21", "0.2.22-rc.1", "0.1.99"}) {
    auto offer = parse_manifest(manifest_with(version, kGoodEntry), "0.2.22", kPlatform);
    ASSERT_TRUE(offer.ok()) << offer.error();
    EXPECT_FALSE(offer->has_value()) << version;
  }
}

TEST(UpdateManifestTest, NotesAndDateMayBeLeftOut) {
  auto offer =
      parse_manifest(R"({"version":"1.0.0","platforms":{"linux-x86_64":)" + kGoodEntry + "}}",
                     "0.2.22", kPlatform);
  ASSERT_TRUE(offer.ok()) << offer.error();
  ASSERT_TRUE(offer->has_value());
  EXPECT_EQ((*offer)->notes, "");
}

struct BadManifest {
  const char* name;
  std::string text;
  const char* error_part;
};

TEST(UpdateManifestTest, BadManifestsAnswerAClearError) {
  const BadManifest cases[] = {
      {"not JSON", "<html>502</html>", "the update manifest is not JSON"},
      {"not an object", "[1,2]", "is not a JSON object"},
      {"no version", R"({"platforms":{}})", "has no \"version\""},
      {"version not text", R"({"version":1,"platforms":{}})", "\"version\" is not text"},
      {"bad version", manifest_with("latest", kGoodEntry), "\"latest\" is not a version number"},
      {"no platforms", R"({"version":"1.0.0"})", "has no \"platforms\""},
      {"other platform only",
       R"({"version":"1.0.0","platforms":{"windows-x86_64":)" + kGoodEntry + "}}",
       "offers nothing for linux-x86_64"},
      {"no url", manifest_with("1.0.0", R"({"signature":"c2ln"})"), "has no \"url\" for"},
      {"no signature", manifest_with("1.0.0", R"({"url":"https://example.org/v"})"),
       "has no \"signature\" for"},
      {"http url", manifest_with("1.0.0", R"({"url":"http://example.org/v","signature":"c2ln"})"),
       "must use https: http://example.org/v"},
      {"file url", manifest_with("1.0.0", R"({"url":"file:///tmp/v","signature":"c2ln"})"),
       "must use https"},
      {"notes not text",
       R"({"version":"1.0.0","notes":5,"platforms":{"linux-x86_64":)" + kGoodEntry + "}}",
       "\"notes\" is not text"},
  };
  for (const auto& row : cases) {
    auto offer = parse_manifest(row.text, "0.2.22", kPlatform);
    ASSERT_FALSE(offer.ok()) << row.name;
    EXPECT_NE(offer.error().find(row.error_part), std::string::npos)
        << row.name << ": " << offer.error();
  }
}

}  // namespace
}  // namespace vorlane::update

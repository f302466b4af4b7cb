// The asset scheme's image check: first bytes sniffed against the image
// signatures, and files opened by name, resolved name and content, on real
// files, links, a folder and a FIFO.
#include "shell/logic/asset_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/logic/image_sniff.h"
#include "support/fake_shell.h"

namespace vorlane::shell {
namespace {

using namespace std::string_literals;

const std::string kPng("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x06\0\0\0", 29);

TEST(ShellImageSniff, KnowsImagesByTheirFirstBytes) {
  struct Case {
    const char* name;
    std::string head;
    ImageKind kind;
  };
  const std::string bmp_header("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18);
  // Box sizes in octal escapes: a hex escape would swallow the "f" of "ftyp".
  const std::string avif = "\0\0\0\034ftypavif\0\0\0\0avifmif1miaf"s;
  const std::string heif_by_compatible = "\0\0\0\030ftypmsf1\0\0\0\0heic"s;
  const std::string mp4 = "\0\0\0\030ftypisom\0\0\0\0mp41"s;
  const std::string svg_after_long_comment = "<!--" + std::string(kImageSniffLength, 'x');
  const std::vector<Case> cases = {
      {"PNG", kPng, ImageKind::kPng},
      {"JPEG", "\xFF\xD8\xFF\xE0\0\x10JFIF"s, ImageKind::kJpeg},
      {"GIF 89a", "GIF89a\1\0\1\0", ImageKind::kGif},
      {"GIF 87a", "GIF87a", ImageKind::kGif},
      {"WebP", "RIFF\x24\0\0\0WEBPVP8 "s, ImageKind::kWebp},
      {"BMP", bmp_header, ImageKind::kBmp},
      {"ICO", std::string("\0\0\1\0\1\0\x10\x10\0\0", 10), ImageKind::kIco},
      {"AVIF", avif, ImageKind::kAvifHeif},
      {"HEIF by a compatible brand", heif_by_compatible, ImageKind::kAvifHeif},
      {"SVG", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", ImageKind::kSvg},
      {"SVG after BOM and space", "\xEF\xBB\xBF \n\t<svg>", ImageKind::kSvg},
      {"SVG after declaration", "<?xml version=\"1.0\"?>\n<svg/>", ImageKind::kSvg},
      {"SVG after comment and doctype",
       "<?xml version=\"1.0\"?><!-- made by hand -->\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG "
       "1.1//EN\" \"x.dtd\" [ <!ENTITY a \">\"> ]>\n<svg>",
       ImageKind::kSvg},
      {"prolog longer than the sniffed head", svg_after_long_comment, ImageKind::kSvg},

      {"empty", "", ImageKind::kNone},
      {"text", "root:x:0:0:root:/root:/bin/bash\n", ImageKind::kNone},
      {"text starting BM", "BMW owners' club minutes\n", ImageKind::kNone},
      {"RIFF that is no WebP", "RIFF\x24\0\0\0WAVEfmt "s, ImageKind::kNone},
      {"MP4 video", mp4, ImageKind::kNone},
      {"ICO without images", std::string("\0\0\1\0\0\0", 6), ImageKind::kNone},
      {"PNG signature cut", "\x89PNG\r\n", ImageKind::kNone},
      {"XML of another root", "<?xml version=\"1.0\"?>\n<FileZilla3><Servers/>", ImageKind::kNone},
      {"HTML", "<!DOCTYPE html><html><body><svg></svg>", ImageKind::kNone},
      {"root named svg-like", "<svgx>", ImageKind::kNone},
      {"declaration alone", "<?xml version=\"1.0\"?>\n", ImageKind::kNone},
      {"unfinished comment, whole file", "<!-- never closed", ImageKind::kNone},
      {"JSON", "{\"svg\": true}", ImageKind::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(sniff_image(c.head), c.kind) << c.name;
}

TEST(ShellAssetFile, ServesImagesOnlyThroughNamesAndLinks) {
  testing::TempDir temp;
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(temp.file(name), std::ios::binary) << bytes;
  };
  auto link = [&](const std::string& name, const std::string& target) {
    std::filesystem::create_symlink(target, temp.file(name));
  };
  write("real.png", kPng);
  write("notes.txt", "my password is hunter2\n");
  write("notes.PNG", "my password is hunter2\n");
  write("drawing.svg", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n");
  write("config.svg", "<?xml version=\"1.0\"?>\n<settings><key>secret</key></settings>\n");
  write("image-data", kPng);
  std::filesystem::create_directory(temp.file("folder.png"));
  ASSERT_EQ(::mkfifo(temp.file("pipe.png").c_str(), 0600), 0);
  link("link-to-real.png", temp.file("real.png"));
  link("link-to-link.png", temp.file("link-to-real.png"));
  link("passwd-link.png", "/etc/passwd");
  link("secret-link.PNG", temp.file("notes.txt"));
  link("environ.png", "/proc/self/environ");
  link("unnamed-image.png", temp.file("image-data"));
  link("dangling.png", temp.file("gone.png"));
  link("zero.png", "/dev/zero");
  link("real-by-text-name.txt", temp.file("real.png"));

  struct Case {
    const char* name;
    int status;
    const char* media_type;
  };
  const std::vector<Case> cases = {
      {"real.png", 200, "image/png"},
      {"drawing.svg", 200, "image/svg+xml"},
      {"link-to-real.png", 200, "image/png"},
      {"link-to-link.png", 200, "image/png"},
      {"notes.PNG", 403, nullptr},
      {"notes.txt", 403, nullptr},
      {"config.svg", 403, nullptr},
      {"folder.png", 403, nullptr},
      {"pipe.png", 403, nullptr},
      {"passwd-link.png", 403, nullptr},
      {"secret-link.PNG", 403, nullptr},
      {"environ.png", 403, nullptr},
      {"unnamed-image.png", 403, nullptr},
      {"zero.png", 403, nullptr},
      {"real-by-text-name.txt", 403, nullptr},
      {"missing.png", 404, nullptr},
      {"dangling.png", 404, nullptr},
      {"real.png/inside.png", 404, nullptr},
  };
  for (const auto& c : cases) {
    AssetFile file = open_asset_file(temp.file(c.name));
    EXPECT_EQ(file.status, c.status) << c.name;
    if (c.status != 200 || file.status != 200) {
      EXPECT_FALSE(file.fd.valid()) << c.name;
      continue;
    }
    EXPECT_EQ(file.media_type, c.media_type) << c.name;
    // The descriptor is at the start of the file and reads all of it.
    std::string read_back(4096, '\0');
    const ssize_t got = ::read(file.fd.get(), read_back.data(), read_back.size());
    ASSERT_GE(got, 0) << c.name;
    read_back.resize(static_cast<std::size_t>(got));
    EXPECT_EQ(static_cast<std::int64_t>(read_back.size()), file.size) << c.name;
    if (std::string_view(c.name).find("png") != std::string_view::npos) {
      EXPECT_EQ(read_back, kPng) << c.name;
    }
  }
}

}  // namespace
}  // namespace vorlane::shell

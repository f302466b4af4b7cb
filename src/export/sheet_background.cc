#include "export/sheet_background.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <utility>
#include <vector>

#include "base/atomic_write.h"
#include "base/os_error.h"
#include "base/unique_fd.h"

namespace vorlane {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

std::optional<SheetColour> from_hex(std::string_view digits) {
  if (digits.size() != 3 && digits.size() != 6) return std::nullopt;
  std::vector<int> values;
  for (char c : digits) {
    std::optional<int> value = hex_digit(c);
    if (!value) return std::nullopt;
    values.push_back(*value);
  }
  auto channel = [&](std::size_t i) -> std::uint8_t {
    if (digits.size() == 3) return static_cast<std::uint8_t>(values[i] * 17);
    return static_cast<std::uint8_t>(values[2 * i] * 16 + values[2 * i + 1]);
  };
  return SheetColour{channel(0), channel(1), channel(2)};
}

std::optional<double> number(std::string_view text) {
  text = trimmed(text);
  double value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// "r, g, b" or "r, g, b, a" of rgb() / rgba(), on white paper.
std::optional<SheetColour> from_function_arguments(std::string_view arguments) {
  std::vector<double> parts;
  while (true) {
    const std::size_t comma = arguments.find(',');
    std::optional<double> part = number(arguments.substr(0, comma));
    if (!part) return std::nullopt;
    parts.push_back(*part);
    if (comma == std::string_view::npos) break;
    arguments.remove_prefix(comma + 1);
  }
  if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
  const double alpha = parts.size() == 4 ? std::clamp(parts[3], 0.0, 1.0) : 1.0;
  if (alpha == 0) return std::nullopt;
  auto channel = [alpha](double value) {
    const double on_white = std::clamp(value, 0.0, 255.0) * alpha + 255.0 * (1.0 - alpha);
    return static_cast<std::uint8_t>(std::lround(on_white));
  };
  return SheetColour{channel(parts[0]), channel(parts[1]), channel(parts[2])};
}

// The content drawn first on every page: the colour over `box` (the
// page's media box), in a saved graphics state so nothing of it carries
// over to what the page draws after.
std::string fill_content(SheetColour colour, const QPDFObjectHandle::Rectangle& box) {
  char text[256];
  std::snprintf(text, sizeof text, "q %.6f %.6f %.6f rg %.4f %.4f %.4f %.4f re f Q\n",
                colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, box.llx, box.lly,
                box.urx - box.llx, box.ury - box.lly);
  return text;
}

// A stdio stream, closed when it goes out of scope unless closed before.
class StdioStream {
 public:
  explicit StdioStream(FILE* file) : file_(file) {}
  ~StdioStream() {
    if (file_ != nullptr) std::fclose(file_);
  }
  StdioStream(const StdioStream&) = delete;
  StdioStream& operator=(const StdioStream&) = delete;

  FILE* get() const { return file_; }
  // Flushes and closes; the error is the operating system's text.
  Status close() {
    const int closed = std::fclose(std::exchange(file_, nullptr));
    return closed == 0 ? ok_status() : Status(make_error(last_os_error_text()));
  }

 private:
  FILE* file_;
};

// `fd` as a stdio stream in `mode`; the stream owns the descriptor once
// made, else `fd` keeps it.
Result<std::unique_ptr<StdioStream>> stream_of(UniqueFd& fd, const char* mode) {
  FILE* file = ::fdopen(fd.get(), mode);
  if (file == nullptr) return make_error(last_os_error_text());
  fd.release();
  return std::make_unique<StdioStream>(file);
}

}  // namespace

std::optional<SheetColour> sheet_colour_from_css(std::string_view text) {
  text = trimmed(text);
  if (text.starts_with('#')) return from_hex(text.substr(1));
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string_view rest(lower);
  if (rest.starts_with("rgba(")) {
    rest.remove_prefix(5);
  } else if (rest.starts_with("rgb(")) {
    rest.remove_prefix(4);
  } else {
    return std::nullopt;
  }
  if (!rest.ends_with(')')) return std::nullopt;
  rest.remove_suffix(1);
  return from_function_arguments(rest);
}

Status paint_sheet_background(const std::string& path, SheetColour colour) {
  UniqueFd source_fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!source_fd.valid()) return make_error(last_os_error_text());
  struct stat source_stat;
  if (::fstat(source_fd.get(), &source_stat) != 0) return make_error(last_os_error_text());
  Result<std::unique_ptr<StdioStream>> source = stream_of(source_fd, "rb");
  if (!source) return std::move(source).take_error();

  Result<TemporaryFile> painted = temporary_file_path(path, source_stat.st_mode & 07777);
  if (!painted) return std::move(painted).take_error();
  auto fail = [&painted](std::string text) -> Status {
    ::unlink(painted->path.c_str());
    return make_error(std::move(text));
  };
  Result<std::unique_ptr<StdioStream>> target = stream_of(painted->fd, "wb");
  if (!target) return fail(target.error());

  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str(), (*source)->get(), false);
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
      QPDFObjectHandle box = page.getMediaBox();
      if (!box.isRectangle()) continue;
      page.addPageContents(
          QPDFObjectHandle::newStream(&pdf, fill_content(colour, box.getArrayAsRectangle())), true);
    }
    QPDFWriter writer(pdf, painted->path.c_str(), (*target)->get(), false);
    writer.write();
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  if (Status closed = (*target)->close(); !closed) return fail(closed.error());
  if (::rename(painted->path.c_str(), path.c_str()) != 0) return fail(last_os_error_text());
  return ok_status();
}

}  // namespace vorlane

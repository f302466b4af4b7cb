#include "documents/encoding_detector.h"

#include <uchardet/uchardet.h>

#include <memory>
#include <utility>

namespace vorlane {
namespace {

struct UchardetDeleter {
  void operator()(uchardet_t detector) const { uchardet_delete(detector); }
};

// uchardet's answers (upper case) and the standard encodings they become.
constexpr std::pair<std::string_view, std::string_view> kDetectorAnswers[] = {
    {"ASCII", "windows-1252"},
    {"UTF-8", "UTF-8"},
    {"UTF-16", "UTF-16LE"},
    {"UTF-16LE", "UTF-16LE"},
    {"UTF-16BE", "UTF-16BE"},
    {"BIG5", "Big5"},
    {"EUC-JP", "EUC-JP"},
    {"EUC-KR", "EUC-KR"},
    {"UHC", "EUC-KR"},  // the standard's EUC-KR is Microsoft's Unified Hangul Code
    {"ISO-2022-JP", "ISO-2022-JP"},
    {"SHIFT_JIS", "Shift_JIS"},
    {"IBM866", "IBM866"},
    {"ISO-8859-1", "windows-1252"},
    {"ISO-8859-2", "ISO-8859-2"},
    {"ISO-8859-3", "ISO-8859-3"},
    {"ISO-8859-4", "ISO-8859-4"},
    {"ISO-8859-5", "ISO-8859-5"},
    {"ISO-8859-6", "ISO-8859-6"},
    {"ISO-8859-7", "ISO-8859-7"},
    {"ISO-8859-8", "ISO-8859-8"},
    {"ISO-8859-9", "windows-1254"},
    {"ISO-8859-10", "ISO-8859-10"},
    {"ISO-8859-11", "windows-874"},
    {"ISO-8859-13", "ISO-8859-13"},
    {"ISO-8859-15", "ISO-8859-15"},
    {"ISO-8859-16", "ISO-8859-16"},
    {"KOI8-R", "KOI8-R"},
    {"MAC-CYRILLIC", "x-mac-cyrillic"},
    {"TIS-620", "windows-874"},
    {"WINDOWS-1250", "windows-1250"},
    {"WINDOWS-1251", "windows-1251"},
    {"WINDOWS-1252", "windows-1252"},
    {"WINDOWS-1253", "windows-1253"},
    {"WINDOWS-1254", "windows-1254"},
    {"WINDOWS-1255", "windows-1255"},
    {"WINDOWS-1256", "windows-1256"},
    {"WINDOWS-1257", "windows-1257"},
    {"WINDOWS-1258", "windows-1258"},
};

constexpr std::string_view kFallback = "windows-1252";

// Whether gb18030 `bytes` can only be written back unchanged by the
// gb18030 encoder: GBK has no four-byte sequences and writes the euro sign
// (A2 E3 in gb18030) as 0x80.
bool needs_gb18030(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x81 || lead == 0xFF || i + 1 >= bytes.size()) {
      ++i;
      continue;
    }
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    if (second >= 0x30 && second <= 0x39) return true;
    if (lead == 0xA2 && second == 0xE3) return true;
    i += 2;
  }
  return false;
}

std::string upper_ascii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace

std::string standard_encoding_for_detector_answer(std::string_view answer, std::string_view bytes) {
  const std::string key = upper_ascii(answer);
  if (key == "GB18030") return needs_gb18030(bytes) ? "gb18030" : "GBK";
  for (const auto& [detected, standard] : kDetectorAnswers) {
    if (detected == key) return std::string(standard);
  }
  return std::string(kFallback);
}

std::string detect_encoding(std::string_view bytes) {
  std::unique_ptr<std::remove_pointer_t<uchardet_t>, UchardetDeleter> detector(uchardet_new());
  if (!detector) return std::string(kFallback);
  if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) {
    return std::string(kFallback);
  }
  uchardet_data_end(detector.get());
  const char* answer = uchardet_get_charset(detector.get());
  return standard_encoding_for_detector_answer(answer ? answer : "", bytes);
}

}  // namespace vorlane

// Filling every sheet of a printed PDF with the page's colour, the step a
// PDF export of a dark page adds after printing: a 300-page PDF (about the
// size a long document prints to), next to a plain rewrite of the same
// bytes through a temporary file, fsync and a rename in the same run (the
// fill itself leaves the fsync to the move into place that follows it).
//
// Each iteration runs the plain rewrite and the fill back to back; the case
// reports both mean times ("plain_ms", "ours_ms") and "x_plain", our time
// over the plain one. The file lives in a fresh folder under the current
// directory, or under $VORLANE_BENCH_DIR when set.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>

#include "base/atomic_write.h"
#include "export/sheet_background.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// `pages` A4 pages, each drawing some 60 lines of text, as bytes of a PDF.
std::string make_pdf(int pages) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFPageDocumentHelper document(pdf);
  QPDFObjectHandle font = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
  for (int page = 0; page < pages; ++page) {
    std::string content = "BT /F1 10 Tf 12 TL 56 800 Td\n";
    for (int line = 0; line < 60; ++line)
      content += "(Page " + std::to_string(page) + " line " + std::to_string(line) +
                 " of a long printed document with words enough to fill it) '\n";
    content += "ET\n";
    QPDFObjectHandle dictionary =
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>");
    dictionary.replaceKey("/Resources", QPDFObjectHandle::parse("<< /Font << >> >>"));
    dictionary.getKey("/Resources").getKey("/Font").replaceKey("/F1", font);
    dictionary.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
    document.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(dictionary)), false);
  }
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

fs::path bench_folder() {
  const char* base = std::getenv("VORLANE_BENCH_DIR");
  fs::path folder = fs::path(base != nullptr ? base : ".") /
                    ("vorlane-sheet-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  return folder;
}

void BM_FillSheetsOf300Pages(benchmark::State& state) {
  const fs::path folder = bench_folder();
  const std::string bytes = make_pdf(300);
  const std::string path = (folder / "printed.pdf").string();
  double plain_total = 0;
  double ours_total = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    if (!vorlane::write_file_atomically(path, bytes)) state.SkipWithError("plain rewrite failed");
    plain_total += std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    vorlane::Status painted =
        vorlane::paint_sheet_background(path, vorlane::SheetColour{0x18, 0x1a, 0x1f});
    ours_total += std::chrono::duration<double>(Clock::now() - start).count();
    if (!painted) state.SkipWithError(painted.error().c_str());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["plain_ms"] = plain_total / n * 1e3;
  state.counters["ours_ms"] = ours_total / n * 1e3;
  state.counters["x_plain"] = ours_total / plain_total;
  fs::remove_all(folder);
}
BENCHMARK(BM_FillSheetsOf300Pages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

}  // namespace

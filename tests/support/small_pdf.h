// Small PDF files for the tests of what the export does to a printed PDF:
// made from pages of given sizes and content, and read back page by page.
#pragma once

#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>
#include <vector>

namespace vorlane::testing {

/** One page: its media box from the origin, in points, and its content stream. */
struct PdfPage {
  double width = 0;
  double height = 0;
  std::string content;
};

/** The bytes of a PDF file holding `pages` in order. */
inline std::string pdf_with_pages(const std::vector<PdfPage>& pages) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFPageDocumentHelper document(pdf);
  for (const PdfPage& page : pages) {
    QPDFObjectHandle dictionary =
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 " + std::to_string(page.width) +
                                " " + std::to_string(page.height) + "] /Resources << >> >>");
    dictionary.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, page.content));
    document.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(dictionary)), false);
  }
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

/** A page as read back: its media box and all its content streams joined. */
struct PdfPageRead {
  QPDFObjectHandle::Rectangle media_box;
  std::string content;
};

/** The pages of the PDF file at `path`; throws when it is no PDF. */
inline std::vector<PdfPageRead> pages_of_pdf(const std::string& path) {
  QPDF pdf;
  pdf.processFile(path.c_str());
  std::vector<PdfPageRead> pages;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    std::string content;
    Pl_String collect("page content", nullptr, content);
    page.pipeContents(&collect);
    pages.push_back({page.getMediaBox().getArrayAsRectangle(), content});
  }
  return pages;
}

}  // namespace vorlane::testing

// Whether a file's first bytes are an image's: the check that keeps the
// asset scheme from serving a text, a key or a database that merely carries
// an image's name (or is reached through a link that does).
#pragma once

#include <cstddef>
#include <string_view>

namespace vorlane::shell {

enum class ImageKind { kNone, kPng, kJpeg, kGif, kWebp, kBmp, kIco, kAvifHeif, kSvg };

// How many first bytes of a file sniff_image() looks at, at most.
inline constexpr std::size_t kImageSniffLength = 8192;

// The image kind whose signature `head` (a file's first bytes, up to
// kImageSniffLength of them) starts with; kNone when it is no image's.
//
// Raster types by their signatures: PNG (APNG too), JPEG, GIF 87a/89a,
// WebP (RIFF....WEBP), BMP ("BM" with a known info header size), ICO
// (reserved 0, type 1, at least one image), AVIF/HEIF (an "ftyp" box naming
// an AVIF or HEIF brand). SVG by its XML start: an optional UTF-8 byte order
// mark and white space, then an XML declaration, comments, processing
// instructions or a doctype, up to a root element that must be <svg>; an
// XML file whose root is any other element is not an image. A head of
// kImageSniffLength bytes that ends before the root element is taken for
// the start of a longer file, where the XML start decides; a shorter head
// is the whole file and must hold the <svg> root.
ImageKind sniff_image(std::string_view head);

}  // namespace vorlane::shell

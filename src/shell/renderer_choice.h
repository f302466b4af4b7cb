// How the program's web views reach the screen, decided once per process
// from the machine, before WebKit or any thread starts.
#pragma once

namespace vorlane::shell {

// Without a GPU (`gpu_present` false) the pages are drawn without
// accelerated compositing (create_web_settings), so WebKit's DMA-BUF
// renderer is never used; yet the web context probes for it when it is
// created, which loads and initialises the software GL stack (EGL, the
// Mesa rasteriser and its LLVM, shader compilation) on the UI thread: about
// 60 ms before the first page can load. This turns that renderer off for
// the process (and the web processes it starts) in that case. A value the
// user set in WEBKIT_DISABLE_DMABUF_RENDERER is kept; with a GPU nothing
// changes. Must run before any other thread starts (it sets the
// environment).
void choose_page_renderer(bool gpu_present);

}  // namespace vorlane::shell

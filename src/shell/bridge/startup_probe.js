// Start-up measurement only: reports the page's "vorlane:" performance
// marks (up to "vorlane:app-rendered") to the "vorlaneProbe" handler, each
// as "<name> <wall-clock ms when it was set>": the observer delivers marks
// late (after the script that set them, often batched), so the shell dates
// each mark by when it was set, not by when it arrived.
//
// When the shell asks for a hold (a whole number of milliseconds instead of
// the placeholder), the page's script thread stays busy that long right
// after "vorlane:first-frame" is reported. The frame is drawn by then, and
// the application cannot replace it meanwhile, so a screenshot taken in
// that time shows what the first frame showed.
(function () {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const port = handlers && handlers.vorlaneProbe;
  if (!port || typeof PerformanceObserver !== 'function') return;
  const holdMs = Number('__VORLANE_PROBE_HOLD_MS__') || 0;
  try {
    new PerformanceObserver(function (list) {
      list.getEntries().forEach(function (entry) {
        if (entry.name.indexOf('vorlane:') !== 0) return;
        port.postMessage(entry.name + ' ' + (performance.timeOrigin + entry.startTime));
        if (entry.name === 'vorlane:first-frame' && holdMs > 0) {
          const until = performance.now() + holdMs;
          while (performance.now() < until) {
            // held on purpose: nothing else may draw meanwhile
          }
        }
      });
    }).observe({ type: 'mark', buffered: true });
  } catch (error) {
    // An engine without buffered mark observation reports nothing.
  }
})();

// The title bar's drag region: a primary-button press inside an element
// carrying data-vorlane-drag-region (the nearest carrier's value not
// "false") moves the window, and a double press maximizes or restores it.
//
// Injected at document start into the top frame, beside the bridge; the
// bridge is looked up when a press comes, so the order of the two scripts
// does not matter.
(function () {
  'use strict';

  /**
   * The drag region `target` lies in, or null.
   * @param {EventTarget | null} target
   * @returns {Element | null}
   */
  function dragRegionOf(target) {
    const element =
      target instanceof Element ? target : target instanceof Node ? target.parentElement : null;
    const region = element && element.closest('[data-vorlane-drag-region]');
    if (!region || region.getAttribute('data-vorlane-drag-region') === 'false') return null;
    return region;
  }

  document.addEventListener('mousedown', function (event) {
    const bridge = window.__VORLANE__;
    if (!bridge || event.button !== 0 || !dragRegionOf(event.target)) return;
    // No text selection or focus change from a press on the title bar.
    event.preventDefault();
    const command =
      event.detail === 2
        ? 'plugin:window|toggle_maximize'
        : event.detail === 1
          ? 'plugin:window|start_dragging'
          : null;
    if (command) bridge.invoke(command).catch(function () {});
  });
})();

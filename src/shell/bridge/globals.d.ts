// What the injected scripts find in the page before any page script runs:
// WebKit's script message handlers (the page's `window.__VORLANE__` is
// typed by web/platform/bridge.ts, which this check includes).

interface WebKitScriptMessageHandler {
  /** Posts one message; a handler registered with reply answers through the promise. */
  postMessage(message: string): Promise<unknown>;
}

interface Window {
  webkit?: { messageHandlers: Partial<Record<string, WebKitScriptMessageHandler>> };
}

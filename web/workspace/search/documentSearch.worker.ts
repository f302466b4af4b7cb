// The find dialog's worker: one request in, its packed matches out (the
// offsets only; the dialog reads line texts from its own copy of the text).
// A runaway pattern ties up only this worker, which the dialog ends on the
// next request or when it closes.
import { searchDocumentPacked, type DocumentSearchRequest } from './documentSearch';

self.onmessage = (event: MessageEvent<DocumentSearchRequest>) => {
  const packed = searchDocumentPacked(event.data);
  (self as unknown as Worker).postMessage(packed, [packed.buffer]);
};

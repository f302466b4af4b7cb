// What the document commands need from the App around them: the window
// title, the App's closing state, the end of the start-up sequence, the
// session backup and the editors' pending edits. The App registers its
// services at mount; until then (and in tests) neutral stand-ins apply: no
// title change, not closing, start-up done, no session backup, nothing
// pending.

/** The running session backup, as far as these commands use it. */
export interface SessionBackupFlush {
  flush(): Promise<void>;
}

export interface DocumentAppHost {
  /** Shows the document's file name (null: the untitled name) in the window title. */
  setWindowTitle(path: string | null): void;
  /** True while the window's close flow runs. */
  isAppClosing(): boolean;
  /** Settles when the start-up sequence has ended. */
  whenStartupDone(): Promise<void>;
  /** The session backup controller, or null when none runs. */
  sessionBackup(): SessionBackupFlush | null;
  /**
   * Reports every edit an editor still holds back to the store. Large
   * documents report their text after the frame is drawn, so a command that
   * reads the text to write it calls this first.
   */
  flushEditorChanges(): void;
}

const standIn: DocumentAppHost = {
  setWindowTitle: () => undefined,
  isAppClosing: () => false,
  whenStartupDone: () => Promise.resolve(),
  sessionBackup: () => null,
  flushEditorChanges: () => undefined,
};

let host: DocumentAppHost = standIn;

/** Registers the App's services (missing ones keep their stand-in); null restores the stand-ins. */
export function setDocumentAppHost(services: Partial<DocumentAppHost> | null): void {
  host = { ...standIn, ...(services ?? {}) };
}

/** The services currently registered. */
export function documentAppHost(): DocumentAppHost {
  return host;
}

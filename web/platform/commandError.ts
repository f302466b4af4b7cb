// The one shape of a failed command. Whatever the bridge rejects with (the
// back end's error string, the serialiser's error for an argument JSON
// cannot carry, a missing bridge), page code receives a `CommandError`.
// Translating error codes into the interface language is the page base's
// job (web/base/commandErrors.ts): this layer knows no language.

/** Error codes are single snake_case words ("file_exists", "ai_http_429"); other texts have spaces. */
const errorCodePattern = /^[a-z][a-z0-9]*(_[a-z0-9]+)+$/;
/**
 * A code with one path in double quotes (backslash escapes) after it:
 * `file_changed: "/home/a/notes.changed-during-save-….md"`.
 */
const codeWithPathPattern = /^([a-z][a-z0-9]*(?:_[a-z0-9]+)+): "((?:[^"\\]|\\.)*)"$/;

export class CommandError extends Error {
  /** The command that failed, e.g. "write_text_file" or "plugin:dialog|save". */
  readonly command: string;
  /** The back end's error string exactly as it answered (also the `message`). */
  readonly error: string;
  /**
   * The error code ("file_changed"): the whole error string, or its code
   * when a quoted path follows it; else null.
   */
  readonly code: string | null;
  /** The path quoted after the code (unescaped), else null. */
  readonly path: string | null;

  constructor(command: string, error: string, options?: { cause?: unknown }) {
    super(error, options);
    this.name = 'CommandError';
    this.command = command;
    this.error = error;
    const withPath = codeWithPathPattern.exec(error);
    this.code = withPath ? withPath[1] : errorCodePattern.test(error) ? error : null;
    this.path = withPath ? withPath[2].replace(/\\(.)/g, '$1') : null;
  }

  /**
   * The CommandError for a rejection of `command`: a string is the back
   * end's error; an error object (the serialiser's) gives its message; any
   * other value its text. A CommandError passes unchanged.
   */
  static from(command: string, rejection: unknown): CommandError {
    if (rejection instanceof CommandError) return rejection;
    if (typeof rejection === 'string') return new CommandError(command, rejection);
    const text = rejection instanceof Error ? rejection.message : String(rejection);
    return new CommandError(command, text, { cause: rejection });
  }
}

/** True when `value` is a failed command, with error code `code` when one is given. */
export function isCommandError(value: unknown, code?: string): value is CommandError {
  return value instanceof CommandError && (code === undefined || value.code === code);
}

// The one shape of a failed command. Whatever the bridge rejects with (the
// back end's error string, the serialiser's error for an argument JSON
// cannot carry, a missing bridge), page code receives a `CommandError`.
// Translating error codes into the interface language is the page base's
// job (web/base/commandErrors.ts): this layer knows no language.

/** Error codes are single snake_case words ("file_exists", "ai_http_429"); other texts have spaces. */
const errorCodePattern = /^[a-z][a-z0-9]*(_[a-z0-9]+)+$/;

export class CommandError extends Error {
  /** The command that failed, e.g. "write_text_file" or "plugin:dialog|save". */
  readonly command: string;
  /** The back end's error string exactly as it answered (also the `message`). */
  readonly error: string;
  /** The error string when it is an error code ("file_changed"), else null. */
  readonly code: string | null;

  constructor(command: string, error: string, options?: { cause?: unknown }) {
    super(error, options);
    this.name = 'CommandError';
    this.command = command;
    this.error = error;
    this.code = errorCodePattern.test(error) ? error : null;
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

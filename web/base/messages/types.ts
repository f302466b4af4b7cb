// Shared types of the message tables.

/** The two interface languages. */
export type Locale = 'zh' | 'en';

/** One language's table: message key → text (may hold "{name}" placeholders). */
export type MessageTable = Readonly<Record<string, string>>;

/** Placeholder values; numbers are inserted as their decimal text. */
export type MessageParams = Readonly<Record<string, string | number>>;

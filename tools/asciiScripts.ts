// Script chunks written in ASCII only. The web process keeps each script's
// source for as long as the page lives: a chunk of ASCII is kept as the
// file's own bytes, while a single character past Latin-1 (a Chinese
// message, a symbol in a pattern) makes it keep a decoded copy with two
// bytes per character beside the file's. The minifier writes strings,
// templates and names in ASCII itself (its "ascii" charset); it leaves
// regular expression literals as they are, which this step escapes.
import type { Plugin } from 'vite';

/**
 * `code` with every UTF-16 unit past ASCII written as a \uXXXX escape.
 * Inside a regular expression literal, a string or a name the escape means
 * the same unit (two escaped surrogates are one code point to a /u
 * pattern too), so the script behaves the same. Not for template literals
 * read raw (String.raw), which the minifier has already escaped its own way.
 */
export function escapeNonAscii(code: string): string {
  return code.replace(
    /[\u0080-\uffff]/g,
    (unit) => `\\u${unit.charCodeAt(0).toString(16).padStart(4, '0')}`,
  );
}

/** Applies `escapeNonAscii` to each script chunk the build writes. */
export function asciiScripts(): Plugin {
  return {
    name: 'vorlane-ascii-scripts',
    apply: 'build',
    generateBundle(_options, bundle) {
      for (const file of Object.values(bundle))
        if (file.type === 'chunk') file.code = escapeNonAscii(file.code);
    },
  };
}

// Command-line arguments of the benchmarks: `--name value` options and the
// positional arguments around them, and the document states the memory
// benchmarks can be left in.

/** The value after `--name` on the command line, or `fallback` when it is not given. */
export function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 ? process.argv[at + 1] : fallback;
}

/**
 * The arguments that are neither a `--name` nor the value following one, in
 * order. The `--name`s in `flags` take no value.
 */
export function positionalArguments(flags = []) {
  return process.argv.slice(2).filter((argument, index, all) => {
    if (argument.startsWith('--')) return false;
    const before = all[index - 1];
    return index === 0 || !before.startsWith('--') || flags.includes(before.slice(2));
  });
}

/** What the program shows, by name: the welcome page (0) or a document of that many bytes. */
export const documentStates = {
  welcome: 0,
  '10k': 10 * 1024,
  '1m': 1024 * 1024,
  '5m': 5 * 1024 * 1024,
};

/** The document state named `name` ("1m" when none is named); throws for an unknown name. */
export function documentState(name = '1m') {
  if (!(name in documentStates)) {
    throw new Error(`unknown state ${name}: one of ${Object.keys(documentStates)}`);
  }
  return { state: name, size: documentStates[name] };
}

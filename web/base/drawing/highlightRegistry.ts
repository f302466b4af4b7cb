// The page's one highlight.js instance with the languages code blocks are
// highlighted in, in the editor and in exports alike (bash with extra shell
// commands, options, sizes and line continuations, and the HTML policy's
// extra aliases). A grammar is registered when a name that reaches it is
// first asked for (getLanguage), with the grammars it hands parts of its
// text to: running all 64 grammars' definitions at load cost the page about
// 2 MB that a document with code in one language never used. The editor
// loads this module on first use (see editor/preview/widgets/drawingModules.ts);
// nothing it starts with imports it statically.
import hljs from 'highlight.js/lib/core';
import type { HLJSApi, Language, LanguageFn, Mode } from 'highlight.js';
import apache from 'highlight.js/lib/languages/apache';
import awk from 'highlight.js/lib/languages/awk';
import bash from 'highlight.js/lib/languages/bash';
import c from 'highlight.js/lib/languages/c';
import clojure from 'highlight.js/lib/languages/clojure';
import cmake from 'highlight.js/lib/languages/cmake';
import cpp from 'highlight.js/lib/languages/cpp';
import csharp from 'highlight.js/lib/languages/csharp';
import css from 'highlight.js/lib/languages/css';
import dart from 'highlight.js/lib/languages/dart';
import diff from 'highlight.js/lib/languages/diff';
import dns from 'highlight.js/lib/languages/dns';
import dockerfile from 'highlight.js/lib/languages/dockerfile';
import dos from 'highlight.js/lib/languages/dos';
import elixir from 'highlight.js/lib/languages/elixir';
import erlang from 'highlight.js/lib/languages/erlang';
import go from 'highlight.js/lib/languages/go';
import gradle from 'highlight.js/lib/languages/gradle';
import graphql from 'highlight.js/lib/languages/graphql';
import groovy from 'highlight.js/lib/languages/groovy';
import haskell from 'highlight.js/lib/languages/haskell';
import http from 'highlight.js/lib/languages/http';
import ini from 'highlight.js/lib/languages/ini';
import java from 'highlight.js/lib/languages/java';
import javascript from 'highlight.js/lib/languages/javascript';
import json from 'highlight.js/lib/languages/json';
import julia from 'highlight.js/lib/languages/julia';
import kotlin from 'highlight.js/lib/languages/kotlin';
import latex from 'highlight.js/lib/languages/latex';
import less from 'highlight.js/lib/languages/less';
import lisp from 'highlight.js/lib/languages/lisp';
import lua from 'highlight.js/lib/languages/lua';
import makefile from 'highlight.js/lib/languages/makefile';
import markdown from 'highlight.js/lib/languages/markdown';
import matlab from 'highlight.js/lib/languages/matlab';
import nginx from 'highlight.js/lib/languages/nginx';
import nix from 'highlight.js/lib/languages/nix';
import objectivec from 'highlight.js/lib/languages/objectivec';
import ocaml from 'highlight.js/lib/languages/ocaml';
import perl from 'highlight.js/lib/languages/perl';
import php from 'highlight.js/lib/languages/php';
import phpTemplate from 'highlight.js/lib/languages/php-template';
import plaintext from 'highlight.js/lib/languages/plaintext';
import powershell from 'highlight.js/lib/languages/powershell';
import properties from 'highlight.js/lib/languages/properties';
import protobuf from 'highlight.js/lib/languages/protobuf';
import python from 'highlight.js/lib/languages/python';
import pythonRepl from 'highlight.js/lib/languages/python-repl';
import r from 'highlight.js/lib/languages/r';
import ruby from 'highlight.js/lib/languages/ruby';
import rust from 'highlight.js/lib/languages/rust';
import scala from 'highlight.js/lib/languages/scala';
import scss from 'highlight.js/lib/languages/scss';
import shell from 'highlight.js/lib/languages/shell';
import sql from 'highlight.js/lib/languages/sql';
import stylus from 'highlight.js/lib/languages/stylus';
import swift from 'highlight.js/lib/languages/swift';
import typescript from 'highlight.js/lib/languages/typescript';
import vbnet from 'highlight.js/lib/languages/vbnet';
import verilog from 'highlight.js/lib/languages/verilog';
import vim from 'highlight.js/lib/languages/vim';
import wasm from 'highlight.js/lib/languages/wasm';
import xml from 'highlight.js/lib/languages/xml';
import yaml from 'highlight.js/lib/languages/yaml';
import { highlightAliases } from '../markdown';

/** Commands that shell snippets in documents use most; coloured as built-ins. */
export const bashExtraCommands: readonly string[] = [
  'sudo', 'docker', 'podman', 'kubectl', 'helm', 'git', 'curl', 'wget', 'ssh', 'scp', 'rsync',
  'systemctl', 'journalctl', 'nginx', 'redis-server', 'redis-cli', 'mysql', 'psql', 'npm', 'pnpm',
  'yarn', 'npx', 'node', 'python', 'python3', 'pip', 'pip3', 'java', 'javac', 'mvn', 'gradle',
  'cargo', 'rustc', 'go', 'make', 'cmake', 'tar', 'unzip', 'chmod', 'chown', 'mkdir', 'cp', 'mv',
  'rm', 'ls', 'cat', 'head', 'tail', 'grep', 'sed', 'awk', 'find', 'xargs', 'ps', 'kill',
]; // prettier-ignore

const bashExtraModes: Mode[] = [
  // A command-line option at a line start or after white space: -v, --dry-run.
  { className: 'attr', begin: /(?:^|(?<=\s))--?[a-zA-Z][\w-]*/ },
  // Numbers with an optional size suffix: 8080, 1.5, 512M, 2GB.
  { className: 'number', begin: /\b\d+(?:\.\d+)?(?:[kKmMgGtT][bB]?)?\b/ },
  // A backslash ending a line continues the command.
  { className: 'operator', begin: /\\$/ },
];

/** The bash definition with the extra commands among its built-ins and the three extra modes. */
export function extendBash(definition: Language): Language {
  const keywords = definition.keywords;
  if (keywords && typeof keywords === 'object' && !Array.isArray(keywords)) {
    const builtIns = keywords.built_in;
    if (Array.isArray(builtIns)) keywords.built_in = [...builtIns, ...bashExtraCommands];
    else if (typeof builtIns === 'string')
      keywords.built_in = `${builtIns} ${bashExtraCommands.join(' ')}`;
    else if (builtIns === undefined) keywords.built_in = [...bashExtraCommands];
  }
  definition.contains = [...(definition.contains ?? []), ...bashExtraModes];
  return definition;
}

const extendedBash: LanguageFn = (api: HLJSApi) => extendBash(bash(api));

/** The registered languages by their exact names; also passed to the export's highlighter. */
export const highlightLanguages: Readonly<Record<string, LanguageFn>> = {
  xml,
  bash: extendedBash,
  c,
  cpp,
  csharp,
  css,
  markdown,
  diff,
  ruby,
  go,
  graphql,
  ini,
  java,
  javascript,
  json,
  kotlin,
  less,
  lua,
  makefile,
  perl,
  objectivec,
  php,
  'php-template': phpTemplate,
  plaintext,
  python,
  'python-repl': pythonRepl,
  r,
  rust,
  scss,
  shell,
  sql,
  swift,
  yaml,
  typescript,
  vbnet,
  wasm,
  apache,
  awk,
  clojure,
  cmake,
  dart,
  dns,
  dockerfile,
  dos,
  elixir,
  erlang,
  gradle,
  groovy,
  haskell,
  http,
  julia,
  latex,
  lisp,
  matlab,
  nginx,
  nix,
  ocaml,
  powershell,
  properties,
  protobuf,
  scala,
  stylus,
  verilog,
  vim,
};

/**
 * The grammars' own aliases (lower-cased) to their registered names, fixed here
 * so that finding a grammar does not run every definition; checked against
 * the grammars by the registry's tests.
 */
export const grammarAliases: Readonly<Record<string, string>> = {
  'apacheconf': 'apache', 'atom': 'xml', 'bat': 'dos', 'batch': 'dos', 'bind': 'dns', 'c#':
  'csharp', 'c++': 'cpp', 'cc': 'cpp', 'cjs': 'javascript', 'clj': 'clojure', 'cmake.in': 'cmake',
  'cmd': 'dos', 'console': 'shell', 'cs': 'csharp', 'cts': 'typescript', 'cxx': 'cpp', 'docker':
  'dockerfile', 'edn': 'clojure', 'erl': 'erlang', 'ex': 'elixir', 'exs': 'elixir', 'gemspec':
  'ruby', 'golang': 'go', 'gql': 'graphql', 'gyp': 'python', 'h': 'c', 'h++': 'cpp', 'hh': 'cpp',
  'hpp': 'cpp', 'hs': 'haskell', 'html': 'xml', 'https': 'http', 'hxx': 'cpp', 'ipython':
  'python', 'irb': 'ruby', 'js': 'javascript', 'json5': 'json', 'jsonc': 'json', 'jsp': 'java',
  'jsx': 'javascript', 'kt': 'kotlin', 'ktm': 'kotlin', 'kts': 'kotlin', 'ktx': 'kotlin', 'mak':
  'makefile', 'make': 'makefile', 'md': 'markdown', 'mjs': 'javascript', 'mk': 'makefile', 'mkd':
  'markdown', 'mkdown': 'markdown', 'ml': 'ocaml', 'mm': 'objectivec', 'mts': 'typescript',
  'nginxconf': 'nginx', 'nixos': 'nix', 'obj-c': 'objectivec', 'obj-c++': 'objectivec', 'objc':
  'objectivec', 'objective-c++': 'objectivec', 'patch': 'diff', 'pl': 'perl', 'plist': 'xml',
  'pluto': 'lua', 'pm': 'perl', 'podspec': 'ruby', 'proto': 'protobuf', 'ps': 'powershell', 'ps1':
  'powershell', 'pwsh': 'powershell', 'py': 'python', 'pycon': 'python-repl', 'rb': 'ruby', 'rs':
  'rust', 'rss': 'xml', 'sh': 'bash', 'shellsession': 'shell', 'styl': 'stylus', 'sv': 'verilog',
  'svg': 'xml', 'svh': 'verilog', 'tex': 'latex', 'text': 'plaintext', 'thor': 'ruby', 'toml':
  'ini', 'ts': 'typescript', 'tsx': 'typescript', 'txt': 'plaintext', 'v': 'verilog', 'vb':
  'vbnet', 'wsf': 'xml', 'xhtml': 'xml', 'xjb': 'xml', 'xsd': 'xml', 'xsl': 'xml', 'yml': 'yaml',
  'zone': 'dns', 'zsh': 'bash',
}; // prettier-ignore

/** The extra aliases by the name they reach. */
const extraAliasesOf = new Map(Object.entries(highlightAliases));

/** The registered name `name` reaches (names before aliases, as the highlighter looks), or undefined. */
function grammarNamed(name: string): string | undefined {
  const lower = name.toLowerCase();
  if (Object.hasOwn(highlightLanguages, lower)) return lower;
  // The extra aliases are registered last, so they win over a grammar's own.
  for (const [languageName, aliases] of extraAliasesOf)
    if (aliases.includes(lower)) return languageName;
  return Object.hasOwn(grammarAliases, lower) ? grammarAliases[lower] : undefined;
}

/**
 * The sub-languages a grammar's modes name (subLanguage), walking its modes;
 * null when one names an empty list, which lets the highlighter guess among
 * every registered language.
 */
function subLanguagesOf(definition: Language): string[] | null {
  const found: string[] = [];
  const seen = new Set<object>();
  const walk = (value: unknown): boolean => {
    if (typeof value !== 'object' || value === null || seen.has(value)) return true;
    seen.add(value);
    if (value instanceof RegExp) return true;
    if (Array.isArray(value)) return value.every(walk);
    const mode = value as Mode;
    const named = mode.subLanguage;
    if (Array.isArray(named) && named.length === 0) return false;
    if (typeof named === 'string') found.push(named);
    else if (Array.isArray(named)) found.push(...named);
    return Object.values(value).every(walk);
  };
  return walk(definition) ? found : null;
}

/**
 * Makes `instance` register each grammar on first ask: its getLanguage(name)
 * first registers the grammar `name` reaches (with its extra aliases and,
 * through its sub-languages, every grammar it may hand text to), then
 * answers as before. highlight() finds what getLanguage registered; ask
 * getLanguage before highlighting, as the editor and the export do.
 * Exported for tests, which use fresh instances.
 */
export function registerOnFirstAsk(instance: HLJSApi): HLJSApi {
  const registered = new Set<string>();
  const registerAlone = (name: string): void => {
    if (registered.has(name)) return;
    registered.add(name);
    instance.registerLanguage(name, highlightLanguages[name]);
    const extra = extraAliasesOf.get(name);
    if (extra) instance.registerAliases([...extra], { languageName: name });
  };
  const register = (name: string): void => {
    if (registered.has(name)) return;
    // A grammar that lets the highlighter guess among all languages gets
    // them all, in the registry's order (a guess between equals keeps it).
    const subLanguages = subLanguagesOf(highlightLanguages[name](instance));
    if (subLanguages === null) {
      for (const other of Object.keys(highlightLanguages)) registerAlone(other);
      return;
    }
    registerAlone(name);
    for (const sub of subLanguages) {
      const grammar = grammarNamed(sub);
      if (grammar) register(grammar);
    }
  };
  const answer = instance.getLanguage.bind(instance);
  instance.getLanguage = (name: string) => {
    const grammar = grammarNamed(name);
    if (grammar) register(grammar);
    return answer(name);
  };
  return instance;
}

registerOnFirstAsk(hljs);

/** The shared highlight.js instance; grammars register as they are asked for. */
export { hljs };

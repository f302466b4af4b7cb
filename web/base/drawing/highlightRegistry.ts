// The page's one highlight.js instance with the languages code blocks are
// highlighted in, in the editor and in exports alike. Loading this module
// registers them (bash with extra shell commands, options, sizes and line
// continuations) and then the HTML policy's extra aliases. The editor loads
// it on first use (see editor/preview/widgets/drawingModules.ts); nothing it
// starts with imports it statically.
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

for (const [name, language] of Object.entries(highlightLanguages)) {
  hljs.registerLanguage(name, language);
}
for (const [languageName, aliases] of Object.entries(highlightAliases)) {
  hljs.registerAliases([...aliases], { languageName });
}

/** The shared, registered highlight.js instance. */
export { hljs };

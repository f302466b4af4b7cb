// The languages offered for code blocks (the block's picker and the
// completion after an opening fence) and their display names.

/** The picker's list, led by the empty entry (no language, shown as plain text). */
export const codeLanguages: readonly string[] = [
  '', 'bash', 'c', 'cmake', 'cpp', 'csharp', 'css', 'dart', 'diff', 'dockerfile', 'dos', 'go',
  'gradle', 'graphql', 'groovy', 'html', 'http', 'ini', 'java', 'javascript', 'json', 'kotlin',
  'latex', 'less', 'lua', 'makefile', 'markdown', 'mermaid', 'nginx', 'objectivec', 'perl', 'php',
  'powershell', 'properties', 'protobuf', 'python', 'r', 'ruby', 'rust', 'scala', 'scss', 'sql',
  'swift', 'toml', 'typescript', 'xml', 'yaml',
];

export const codeLanguageNames: Readonly<Record<string, string>> = {
  bash: 'Bash', c: 'C', cmake: 'CMake', cpp: 'C++', csharp: 'C#', css: 'CSS', dart: 'Dart',
  diff: 'Diff', dockerfile: 'Dockerfile', dos: 'Batch', go: 'Go', gradle: 'Gradle',
  graphql: 'GraphQL', groovy: 'Groovy', html: 'HTML', http: 'HTTP', ini: 'INI', java: 'Java',
  javascript: 'JavaScript', json: 'JSON', kotlin: 'Kotlin', latex: 'LaTeX', less: 'Less',
  lua: 'Lua', makefile: 'Makefile', markdown: 'Markdown', mermaid: 'Mermaid', nginx: 'Nginx',
  objectivec: 'Objective-C', perl: 'Perl', php: 'PHP', powershell: 'PowerShell',
  properties: 'Properties', protobuf: 'Protobuf', python: 'Python', r: 'R', ruby: 'Ruby',
  rust: 'Rust', scala: 'Scala', scss: 'SCSS', sql: 'SQL', swift: 'Swift', toml: 'TOML',
  typescript: 'TypeScript', xml: 'XML', yaml: 'YAML',
};

/** The first word of an info string, lower-cased; "tsx" and "jsx" name their base languages. */
export function normalizeCodeLanguage(info: string): string {
  const word = info.trim().split(/\s+/)[0]?.toLowerCase() ?? '';
  if (word === 'tsx') return 'typescript';
  if (word === 'jsx') return 'javascript';
  return word;
}

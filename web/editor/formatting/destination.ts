// Link and image destinations as Markdown reads them back.

/** Whether every ")" closes an earlier "(" and every "(" is closed. */
function parenthesesBalanced(url: string): boolean {
  let depth = 0;
  for (const char of url) {
    if (char === '(') depth += 1;
    else if (char === ')') {
      depth -= 1;
      if (depth < 0) return false;
    }
  }
  return depth === 0;
}

/**
 * A link or image destination as written between the parentheses: as it
 * stands, unless it holds white space, "<", ">" or unbalanced parentheses,
 * which would end or break the link; then in angle brackets with "<" and
 * ">" escaped by a backslash (a form the asset link scanner reads too). An
 * empty destination is written "<>".
 */
export function markdownDestination(url: string): string {
  if (url !== '' && !/[\s<>]/.test(url) && parenthesesBalanced(url)) return url;
  return `<${url.replace(/[<>]/g, (char) => `\\${char}`)}>`;
}

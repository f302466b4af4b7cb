// Element titles put aside while a menu is open. The window shows a title
// as a native tooltip where the pointer rests, and a menu opened at the
// pointer sits right under it: the tooltip of the element the menu was
// opened on (a tab's or a tree row's path) would cover the menu's first
// entries. With the titles aside the pointer finds none outside the menu.

const asideAttribute = 'data-title-aside';

/**
 * Moves the `title` of every element of `doc` outside `keep` into a data
 * attribute, and returns the function that puts them back. A title set
 * again meanwhile (the element was redrawn with a new one) is kept as it
 * is; putting back twice does nothing more.
 */
export function putTitlesAside(doc: Document, keep: Element | null): () => void {
  const moved: Element[] = [];
  for (const element of doc.querySelectorAll('[title]')) {
    if (keep?.contains(element)) continue;
    element.setAttribute(asideAttribute, element.getAttribute('title') ?? '');
    element.removeAttribute('title');
    moved.push(element);
  }
  return () => {
    for (const element of moved.splice(0)) {
      const title = element.getAttribute(asideAttribute);
      element.removeAttribute(asideAttribute);
      if (title !== null && !element.hasAttribute('title')) element.setAttribute('title', title);
    }
  };
}

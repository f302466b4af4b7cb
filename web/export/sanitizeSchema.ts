// What raw HTML may keep in an exported page: GitHub's sanitising rules
// widened and narrowed by the editor's HTML policy, so that an export keeps
// what the editor shows and drops what it drops.
import { defaultSchema, type Options as SanitizeSchema } from 'rehype-sanitize';
import {
  blockHtmlTags,
  htmlSizePattern,
  imageProtocols,
  inlineHtmlTags,
  linkProtocols,
  strippedHtmlTags,
} from '../base/markdown';

type AttributeList = NonNullable<SanitizeSchema['attributes']>[string];

const unique = (names: readonly string[]): string[] => Array.from(new Set(names));

const allowedTags = unique([
  ...(defaultSchema.tagNames ?? []),
  ...inlineHtmlTags,
  ...blockHtmlTags,
]);

// Sizes are checked per element: GitHub's rules allow any width and height
// everywhere, the policy allows only whole pixel counts on images.
const sizeAttributes = new Set(['width', 'height']);
const attributeName = (definition: AttributeList[number]): string =>
  typeof definition === 'string' ? definition : definition[0];
const defaultAttributes = defaultSchema.attributes ?? {};
const globalAttributes = (defaultAttributes['*'] ?? []).filter(
  (definition) => !sizeAttributes.has(attributeName(definition)),
);

function attributesFor(tag: string): AttributeList {
  const own = defaultAttributes[tag] ?? [];
  if (tag === 'img') return [...own, ['width', htmlSizePattern], ['height', htmlSizePattern]];
  if (tag === 'details') return [...own, 'open', 'width', 'height'];
  return [...own, 'width', 'height'];
}

/**
 * The export's sanitiser rules: the default (GitHub) schema with the
 * policy's inline and block tags added, its stripped tags removed with
 * their content, links limited to the policy's link schemes and image
 * sources to its image schemes (values without a scheme always pass),
 * `details` keeping `open`, and `img` keeping `width`/`height` only as one
 * to four digits. Ids and names keep the default "user-content-" prefix.
 */
export const exportSanitizeSchema: SanitizeSchema = {
  ...defaultSchema,
  tagNames: allowedTags,
  strip: unique([...(defaultSchema.strip ?? []), ...strippedHtmlTags]),
  protocols: {
    ...defaultSchema.protocols,
    href: [...linkProtocols],
    src: [...imageProtocols],
  },
  attributes: {
    ...Object.fromEntries(allowedTags.map((tag) => [tag, attributesFor(tag)])),
    '*': globalAttributes,
  },
};

// File name extensions for pasted and dropped images.

/** Subtypes whose usual file extension differs from the subtype itself. */
const extensionOfSubtype: Record<string, string> = {
  'svg+xml': 'svg',
  'x-icon': 'ico',
  'vnd.microsoft.icon': 'ico',
  'x-ms-bmp': 'bmp',
};

const plainExtension = /^[A-Za-z0-9]+$/;

/**
 * The extension for an image MIME type: the mapped one for the subtypes
 * above, else the subtype itself ("image/jpeg" gives "jpeg"); "png" when
 * the type has no subtype or one that is not only letters and digits, so
 * the name never carries a path character or a blank.
 */
export function imageExtensionForType(type: string): string {
  const subtype = type
    .slice(type.indexOf('/') + 1)
    .trim()
    .toLowerCase();
  const mapped = extensionOfSubtype[subtype] ?? subtype;
  return type.includes('/') && plainExtension.test(mapped) ? mapped : 'png';
}

/** Names of files taken as images when their type says nothing. */
export const imageFileName = /\.(png|jpe?g|gif|webp|svg)$/i;

/**
 * The extension of a dropped image: the text after the last "." of its
 * name, kept as written ("photo.JPG" gives "JPG"); from its type when the
 * name has none or one that is not only letters and digits.
 */
export function imageExtensionForFile(name: string, type: string): string {
  const dot = name.lastIndexOf('.');
  const fromName = dot === -1 ? '' : name.slice(dot + 1);
  if (plainExtension.test(fromName)) return fromName;
  return type ? imageExtensionForType(type) : 'png';
}

// The button that switches the active document between reading (read-only
// preview) and editing.
import { Eye, Pencil } from 'lucide-react';
import { translate, type Locale } from '../base/messages';

export interface DocumentAccessControlProps {
  locale: Locale;
  editable: boolean;
  onSetEditable(editable: boolean): void;
}

export function DocumentAccessControl({
  locale,
  editable,
  onSetEditable,
}: DocumentAccessControlProps) {
  const label = translate(locale, editable ? 'documentAccess.preview' : 'documentAccess.edit');
  return (
    <button
      type="button"
      className={editable ? 'document-access-control' : 'document-access-control is-readonly'}
      title={label}
      aria-label={label}
      onClick={() => onSetEditable(!editable)}
    >
      {editable ? <Eye size={16} aria-hidden /> : <Pencil size={15} aria-hidden />}
    </button>
  );
}

// The dialog of the unsaved-changes question, shown while one is open.
import { type Locale, translate } from '../../base/messages';
import { ConfirmDialog, baseName } from '..';
import { useSaveChangesRequest } from './saveChangesPrompt';

export function SaveChangesPrompt({ locale }: { locale: Locale }) {
  const request = useSaveChangesRequest((state) => state.request);
  if (!request) return null;
  const name = request.path === null ? translate(locale, 'title.untitled') : baseName(request.path);
  return (
    <ConfirmDialog
      locale={locale}
      message={translate(locale, 'tabs.saveChanges', { name })}
      confirmLabel={translate(locale, 'menu.save')}
      alternativeLabel={translate(locale, 'tabs.discard')}
      onAlternative={() => request.answer('discard')}
      onConfirm={() => request.answer('save')}
      onCancel={() => request.answer('cancel')}
    />
  );
}

// The dialog of the unavailable-draft question, shown while one is open.
import { translate, type Locale } from '../../base/messages';
import { ConfirmDialog } from '..';
import { useUnavailableDraftQuestion } from './draftQuestion';

export function UnavailableDraftDialog({ locale }: { locale: Locale }) {
  const question = useUnavailableDraftQuestion((state) => state.question);
  if (!question) return null;
  return (
    <ConfirmDialog
      locale={locale}
      message={translate(locale, 'session.unavailableDraft', { path: question.path ?? '' })}
      confirmLabel={translate(locale, 'menu.saveAs')}
      alternativeLabel={translate(locale, 'tabs.discard')}
      onAlternative={() => question.answer('discard')}
      onConfirm={() => question.answer('save-as')}
      onCancel={() => question.answer('cancel')}
    />
  );
}

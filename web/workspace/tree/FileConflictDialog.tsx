// The import-conflict dialog: a file of that name already exists in the
// target folder; cancel, paste under a free name, or overwrite it.
import { translate, type Locale } from '../../base/messages';
import { ModalFrame } from '../../base/ui';
import { ConfirmDialog } from '..';
import { useTreeQuestion, type ConflictChoice } from './treeQuestions';

export interface FileConflictDialogProps {
  locale: Locale;
  name: string;
  onAnswer(choice: ConflictChoice): void;
}

export function FileConflictDialog({ locale, name, onAnswer }: FileConflictDialogProps) {
  const t = (key: string) => translate(locale, key);
  return (
    <ModalFrame
      title={t('importConflict.title')}
      className="modal-sm"
      onClose={() => onAnswer('cancel')}
      actions={
        <>
          <button type="button" className="btn-secondary" onClick={() => onAnswer('cancel')}>
            {t('dialog.cancel')}
          </button>
          <button type="button" className="btn-secondary" onClick={() => onAnswer('rename')}>
            {t('importConflict.rename')}
          </button>
          <button
            type="button"
            className="btn-primary"
            autoFocus
            onClick={() => onAnswer('overwrite')}
          >
            {t('importConflict.overwrite')}
          </button>
        </>
      }
    >
      <p className="modal-text">{translate(locale, 'importConflict.body', { name })}</p>
    </ModalFrame>
  );
}

/** Shows the tree's pending question, if any. */
export function TreeQuestionHost({ locale }: { locale: Locale }) {
  const question = useTreeQuestion((state) => state.question);
  if (!question) return null;
  if (question.kind === 'conflict') {
    return <FileConflictDialog locale={locale} name={question.name} onAnswer={question.resolve} />;
  }
  return (
    <ConfirmDialog
      locale={locale}
      message={question.message}
      onConfirm={() => question.resolve(true)}
      onCancel={() => question.resolve(false)}
    />
  );
}

// The dialog offered when the active tab's file changed on disk while the
// tab has unsaved edits: keep the edits, or reload and lose them.
import { translate, type Locale } from '../../base/messages';
import { ModalFrame } from '../../base/ui';
import { reloadActiveTab } from './reloadActiveTab';
import { closeReloadDialog, useReloadDialog } from './reloadDialogState';

export interface ReloadDialogProps {
  locale: Locale;
  /** "Keep Current"; also Escape and a click on the backdrop. */
  onKeep: () => void;
  onReload: () => void;
}

export function ReloadDialog({ locale, onKeep, onReload }: ReloadDialogProps) {
  return (
    <ModalFrame
      title={translate(locale, 'reload.title')}
      onClose={onKeep}
      className="modal-sm"
      actions={
        <>
          <button type="button" className="btn-secondary" onClick={onKeep}>
            {translate(locale, 'reload.keep')}
          </button>
          <button type="button" className="btn-primary" autoFocus onClick={onReload}>
            {translate(locale, 'reload.confirm')}
          </button>
        </>
      }
    >
      <p className="modal-text">{translate(locale, 'reload.body')}</p>
    </ModalFrame>
  );
}

/** The reload dialog while it is open, wired to keep and reload the active tab. */
export function ReloadDialogHost({ locale }: { locale: Locale }) {
  const open = useReloadDialog((state) => state.open);
  if (!open) return null;
  return (
    <ReloadDialog
      locale={locale}
      onKeep={closeReloadDialog}
      onReload={() => void reloadActiveTab()}
    />
  );
}

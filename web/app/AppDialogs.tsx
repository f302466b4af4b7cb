// The App's own dialogs as `useAppDialogs` keeps them: the confirmation
// dialog, and the about, link, image and table-size dialogs, each loaded
// with its module on first use.
import { lazy, Suspense } from 'react';
import type { Locale } from '../base/messages';
import { ConfirmDialog, dirName, relativePath, tabEditor, useDocumentStore } from '../workspace';
import { pickImageFile } from '../base';
import type { AppDialogState } from './useAppDialogs';

const LinkInsertDialog = lazy(() =>
  import('../editor/dialogs').then((module) => ({ default: module.LinkInsertDialog })),
);
const ImageInsertDialog = lazy(() =>
  import('../editor/dialogs').then((module) => ({ default: module.ImageInsertDialog })),
);
const TableSizePicker = lazy(() =>
  import('../editor/dialogs').then((module) => ({ default: module.TableSizePicker })),
);
const AboutDialog = lazy(() =>
  import('../shell/AboutDialog').then((module) => ({ default: module.AboutDialog })),
);

/** An image chosen in the file dialog, relative to the active document's folder when it has one. */
async function browseImage(): Promise<string | null> {
  const chosen = await pickImageFile();
  if (chosen === null) return null;
  const docPath = useDocumentStore.getState().getActive().path;
  return docPath === null ? chosen : relativePath(dirName(docPath), chosen);
}

export function AppDialogs({ locale, dialogs }: { locale: Locale; dialogs: AppDialogState }) {
  const { linkRequest, imageRequest, confirmRequest } = dialogs;
  return (
    <>
      {confirmRequest ? (
        <ConfirmDialog
          locale={locale}
          message={confirmRequest.message}
          onConfirm={() => dialogs.resolveConfirm(true)}
          onCancel={() => dialogs.resolveConfirm(false)}
        />
      ) : null}
      <Suspense fallback={null}>
        {dialogs.aboutOpen ? <AboutDialog locale={locale} onClose={dialogs.closeAbout} /> : null}
        {linkRequest ? (
          <LinkInsertDialog
            locale={locale}
            defaultText={linkRequest.defaultText}
            onConfirm={(text, url) => dialogs.resolveLink({ text, url })}
            onCancel={() => dialogs.resolveLink(undefined)}
          />
        ) : null}
        {imageRequest ? (
          <ImageInsertDialog
            locale={locale}
            defaultAlt={imageRequest.defaultAlt}
            defaultPath={imageRequest.defaultPath}
            onBrowse={browseImage}
            onConfirm={(alt, path) => dialogs.resolveImage({ alt, path })}
            onCancel={() => dialogs.resolveImage(undefined)}
          />
        ) : null}
        {dialogs.tablePickerOpen ? (
          <TableSizePicker
            locale={locale}
            open
            onSelect={(rows, cols) => {
              dialogs.closeTablePicker();
              tabEditor(useDocumentStore.getState().activeId)?.insertTable(rows, cols);
            }}
            onCancel={dialogs.closeTablePicker}
          />
        ) : null}
      </Suspense>
    </>
  );
}

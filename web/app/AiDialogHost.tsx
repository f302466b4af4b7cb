// The AI dialog while the App holds a request, loaded with its module the
// first time it shows. Whether the document can take the result is decided
// on every render: a tab closed (or made read-only) while the dialog is
// open leaves only Copy.
import { lazy, Suspense } from 'react';
import type { Locale } from '../base/messages';
import { tabEditor, useDocumentStore } from '../workspace';
import type { AiAssistant } from './useAiAssistant';

const AiDialog = lazy(() =>
  import('../ai/AiDialog').then((module) => ({ default: module.AiDialog })),
);

export function AiDialogHost({ locale, assistant }: { locale: Locale; assistant: AiAssistant }) {
  const { aiRequest, aiConfig, closeAiDialog } = assistant;
  // Only whether the tab still takes text, so typing elsewhere renders nothing here.
  const editable = useDocumentStore((state) => {
    const tab = aiRequest ? state.tabs.find((entry) => entry.id === aiRequest.tabId) : undefined;
    return tab?.documentEditable ?? false;
  });
  if (!aiRequest) return null;
  const { tabId, selection } = aiRequest;
  return (
    <Suspense fallback={null}>
      <AiDialog
        locale={locale}
        config={aiConfig}
        selection={selection}
        readOnly={!editable}
        onApply={(text, insertBelow) =>
          tabEditor(tabId)?.applyAiResult(selection, text, insertBelow) ?? false
        }
        onClose={closeAiDialog}
      />
    </Suspense>
  );
}

// While a document is read-only, no change reaches it except a task
// checkbox toggle ("input.toggleTask"), so task lists stay tickable in
// read-only documents. The filter reads the state the transaction starts
// from, so a replacement made while read-only is lifted passes.
import { EditorState } from '@codemirror/state';

export const toggleTaskEvent = 'input.toggleTask';

export const readOnlyFilter = EditorState.transactionFilter.of((tr) => {
  if (!tr.docChanged || !tr.startState.readOnly) return tr;
  return tr.isUserEvent(toggleTaskEvent) ? tr : [];
});

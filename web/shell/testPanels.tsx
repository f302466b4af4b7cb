// The editor panels over the document store's tabs, for tests: English,
// default preferences, no AI; a test names what it does with registered
// editors and reported edits.
import { useDocumentStore } from '../workspace';
import { EditorPanels, type EditorPanelsProps } from './EditorPanels';

const noop = () => undefined;

export function StorePanels({
  registerEditor = () => noop,
  onChange = noop,
}: Partial<Pick<EditorPanelsProps, 'registerEditor' | 'onChange'>>) {
  const { tabs, activeId } = useDocumentStore();
  return (
    <EditorPanels
      tabs={tabs}
      activeId={activeId}
      locale="en"
      hidden={false}
      preferences={{
        lineNumbers: false,
        wordWrap: true,
        tabSize: 2,
        spellCheck: false,
        typewriter: false,
      }}
      aiEnabled={false}
      registerEditor={registerEditor}
      onChange={onChange}
      onModeChange={noop}
      onCursorLine={noop}
      onViewportRange={noop}
      onOpenMarkdown={noop}
      onAiRequest={noop}
    />
  );
}

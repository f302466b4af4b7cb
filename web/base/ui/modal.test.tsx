// @vitest-environment jsdom
import { cleanup, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ModalFrame } from './ModalFrame';
import { openDialogNames } from './openDialogs';
import { useModalEscape } from './useModalEscape';

afterEach(cleanup);

describe('useModalEscape', () => {
  it('calls the latest onClose on Escape and cancels the default action', () => {
    const first = vi.fn();
    const second = vi.fn();
    const { rerender } = renderHook(({ onClose }) => useModalEscape(true, onClose), {
      initialProps: { onClose: first },
    });
    rerender({ onClose: second });
    const event = new KeyboardEvent('keydown', { key: 'Escape', cancelable: true });
    window.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
  });

  it('ignores other keys, an inactive dialog and an unmounted one', () => {
    const onClose = vi.fn();
    const { rerender, unmount } = renderHook(({ active }) => useModalEscape(active, onClose), {
      initialProps: { active: true },
    });
    fireEvent.keyDown(window, { key: 'Enter' });
    rerender({ active: false });
    fireEvent.keyDown(window, { key: 'Escape' });
    rerender({ active: true });
    unmount();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe('open dialogs', () => {
  it('counts each dialog while it is active and mounted, under its name', () => {
    const first = renderHook(({ active }) => useModalEscape(active, vi.fn(), { name: 'find' }), {
      initialProps: { active: true },
    });
    const second = renderHook(() => useModalEscape(true, vi.fn()));
    expect(openDialogNames()).toEqual(['find', 'dialog']);
    first.rerender({ active: false });
    expect(openDialogNames()).toEqual(['dialog']);
    second.unmount();
    first.unmount();
    expect(openDialogNames()).toEqual([]);
  });

  it('leaves out a dialog that lets the window shortcuts work', () => {
    const onClose = vi.fn();
    renderHook(() => useModalEscape(true, onClose, { countsAsOpen: false }));
    expect(openDialogNames()).toEqual([]);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe('a dialog just put in the page', () => {
  // A dialog whose code loads on first use (the settings) is put in the page
  // by an ordinary render, whose passive effects run in a later task, after
  // the page is drawn: keys pressed on the drawn dialog before that task
  // must already find it open and closing on Escape.
  it('counts as open and closes on Escape before its render has settled', async () => {
    const actEnvironment = Reflect.get(globalThis, 'IS_REACT_ACT_ENVIRONMENT');
    Reflect.set(globalThis, 'IS_REACT_ACT_ENVIRONMENT', false);
    const container = document.createElement('div');
    document.body.append(container);
    const root = createRoot(container);
    const onClose = vi.fn();
    function Dialog() {
      useModalEscape(true, onClose, { name: 'settings' });
      return <input aria-label="query" />;
    }
    try {
      const whenShown = new Promise<readonly string[]>((resolve) => {
        const observer = new MutationObserver(() => {
          if (!container.querySelector('input')) return;
          observer.disconnect();
          const open = [...openDialogNames()];
          window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
          resolve(open);
        });
        observer.observe(container, { childList: true, subtree: true });
      });
      root.render(<Dialog />);
      expect(await whenShown).toEqual(['settings']);
      expect(onClose).toHaveBeenCalledTimes(1);
    } finally {
      root.unmount();
      container.remove();
      Reflect.set(globalThis, 'IS_REACT_ACT_ENVIRONMENT', actEnvironment);
    }
  });
});

describe('focus after a dialog closes', () => {
  /** A field standing for the editor, shown (jsdom lays nothing out, so its boxes are stubbed). */
  function shownField(): HTMLInputElement {
    const field = document.createElement('input');
    field.getClientRects = () => [new DOMRect(0, 0, 10, 10)] as unknown as DOMRectList;
    document.body.append(field);
    return field;
  }

  function Dialog({ active = true, countsAsOpen }: { active?: boolean; countsAsOpen?: boolean }) {
    useModalEscape(active, vi.fn(), { countsAsOpen });
    return active ? <input aria-label="query" autoFocus /> : null;
  }

  afterEach(() => document.body.replaceChildren());

  it.each([true, false])(
    'goes back to the element that had it when the dialog opened (counts as open: %s)',
    (countsAsOpen) => {
      const editor = shownField();
      editor.focus();
      const { rerender, unmount } = render(<Dialog countsAsOpen={countsAsOpen} />);
      expect(document.activeElement).toBe(screen.getByLabelText('query'));
      rerender(<Dialog active={false} countsAsOpen={countsAsOpen} />);
      expect(document.activeElement).toBe(editor);
      // Opened again and unmounted: the same.
      rerender(<Dialog countsAsOpen={countsAsOpen} />);
      unmount();
      expect(document.activeElement).toBe(editor);
    },
  );

  it.each([
    ['something else took the focus', (_: HTMLElement, other: HTMLElement) => other.focus()],
    ['the element left the page', (editor: HTMLElement) => editor.remove()],
    [
      'the element is no longer shown',
      (editor: HTMLElement) => {
        editor.getClientRects = () => [] as unknown as DOMRectList;
      },
    ],
  ])('stays where it is when %s', (_, meanwhile) => {
    const editor = shownField();
    const other = shownField();
    editor.focus();
    const { unmount } = render(<Dialog />);
    meanwhile(editor, other);
    unmount();
    expect(document.activeElement).not.toBe(editor);
  });
});

describe('ModalFrame', () => {
  function renderFrame(onClose = vi.fn()) {
    render(
      <ModalFrame
        title="Confirm"
        className="modal-sm"
        onClose={onClose}
        actions={
          <>
            <button className="btn-secondary">Cancel</button>
            <button className="btn-primary">OK</button>
          </>
        }
      >
        <p className="modal-text">Delete?</p>
      </ModalFrame>,
    );
    return onClose;
  }

  it('builds the shared frame with the primary button last', () => {
    renderFrame();
    const dialog = screen.getByRole('dialog', { name: 'Confirm' });
    expect(dialog.className).toBe('modal modal-sm');
    expect(dialog.parentElement?.className).toBe('modal-backdrop');
    expect(dialog.querySelector('.modal-header h2')?.textContent).toBe('Confirm');
    expect(dialog.querySelector('.modal-body .modal-text')?.textContent).toBe('Delete?');
    const buttons = dialog.querySelectorAll('.modal-actions button');
    expect(buttons[buttons.length - 1].className).toBe('btn-primary');
  });

  it('closes on a backdrop press and on Escape, not on a press or click inside', () => {
    const onClose = renderFrame();
    fireEvent.mouseDown(screen.getByText('Delete?'));
    fireEvent.click(screen.getByText('Delete?'));
    // A drag from inside the box that ends on the backdrop clicks the backdrop.
    fireEvent.click(screen.getByRole('dialog').parentElement!);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(screen.getByRole('dialog').parentElement!);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});

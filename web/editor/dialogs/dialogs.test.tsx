// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ImageInsertDialog } from './ImageInsertDialog';
import { LinkInsertDialog } from './LinkInsertDialog';
import { finalLinkUrl } from './linkUrl';
import { clampTableSize } from './tableSize';
import { TableSizePicker } from './TableSizePicker';

afterEach(cleanup);

describe('link URL rule', () => {
  it.each([
    ['https://', 'https://'],
    ['  docs/a.md ', 'https://docs/a.md'],
    ['/abs/a.md', '/abs/a.md'],
    ['mailto:a@b.c', 'mailto:a@b.c'],
    ['example.com', 'https://example.com'],
    ['   ', undefined],
  ])('turns %j into %j', (typed, expected) => {
    expect(finalLinkUrl(typed)).toBe(expected);
  });
});

describe('LinkInsertDialog', () => {
  function open(defaultText = '') {
    const onConfirm = vi.fn();
    const onCancel = vi.fn();
    render(
      <LinkInsertDialog
        locale="en"
        defaultText={defaultText}
        onConfirm={onConfirm}
        onCancel={onCancel}
      />,
    );
    return {
      onConfirm,
      onCancel,
      text: screen.getByLabelText('Link text') as HTMLInputElement,
      url: screen.getByLabelText('URL') as HTMLInputElement,
    };
  }

  it('inserts a link to "https://" when confirmed untouched, with the URL as text', () => {
    const { onConfirm } = open();
    fireEvent.click(screen.getByText('OK'));
    expect(onConfirm).toHaveBeenCalledWith('https://', 'https://');
  });

  it('puts "https://" before a relative URL and confirms with Enter in the URL field', () => {
    const { onConfirm, url, text } = open();
    fireEvent.change(text, { target: { value: '  Docs  ' } });
    fireEvent.change(url, { target: { value: 'docs/a.md' } });
    fireEvent.keyDown(url, { key: 'Enter' });
    expect(onConfirm).toHaveBeenCalledWith('Docs', 'https://docs/a.md');
  });

  it('does nothing for an empty URL', () => {
    const { onConfirm, url } = open();
    fireEvent.change(url, { target: { value: '  ' } });
    fireEvent.click(screen.getByText('OK'));
    expect(onConfirm).not.toHaveBeenCalled();
  });

  it('focuses the text field without default text and the URL field with one', () => {
    const first = open();
    expect(document.activeElement).toBe(first.text);
    cleanup();
    const second = open('given');
    expect(document.activeElement).toBe(second.url);
    expect(second.text.value).toBe('given');
  });

  it('cancels by button, Escape and a backdrop press, not by a press inside', () => {
    const { onCancel, url } = open();
    fireEvent.mouseDown(url);
    expect(onCancel).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText('Cancel'));
    fireEvent.keyDown(window, { key: 'Escape' });
    fireEvent.mouseDown(document.querySelector('.modal-backdrop')!);
    expect(onCancel).toHaveBeenCalledTimes(3);
  });
});

describe('ImageInsertDialog', () => {
  function open(onBrowse = vi.fn(async () => undefined as string | undefined)) {
    const onConfirm = vi.fn();
    const onCancel = vi.fn();
    render(
      <ImageInsertDialog
        locale="en"
        defaultAlt=" alt "
        onBrowse={onBrowse}
        onConfirm={onConfirm}
        onCancel={onCancel}
      />,
    );
    return {
      onConfirm,
      onCancel,
      path: screen.getByLabelText('Image path') as HTMLInputElement,
      ok: screen.getByText('OK') as HTMLButtonElement,
    };
  }

  it('keeps OK disabled for a path of spaces and passes the alt text untrimmed', () => {
    const { onConfirm, path, ok } = open();
    expect(document.activeElement).toBe(screen.getByLabelText('Alt text'));
    fireEvent.change(path, { target: { value: '   ' } });
    expect(ok.disabled).toBe(true);
    fireEvent.keyDown(path, { key: 'Enter' });
    expect(onConfirm).not.toHaveBeenCalled();
    fireEvent.change(path, { target: { value: ' img/a.png ' } });
    expect(ok.disabled).toBe(false);
    fireEvent.keyDown(path, { key: 'Enter' });
    expect(onConfirm).toHaveBeenCalledWith(' alt ', 'img/a.png');
  });

  it('replaces the path with the browsed file, and keeps it when browsing is cancelled', async () => {
    const answers = ['pics/b.png', undefined];
    const { path } = open(vi.fn(async () => answers.shift()));
    await act(async () => fireEvent.click(screen.getByText('Browse…')));
    expect(path.value).toBe('pics/b.png');
    await act(async () => fireEvent.click(screen.getByText('Browse…')));
    expect(path.value).toBe('pics/b.png');
  });
});

describe('TableSizePicker', () => {
  function open() {
    const onSelect = vi.fn();
    const onCancel = vi.fn();
    const view = render(
      <TableSizePicker locale="en" open onSelect={onSelect} onCancel={onCancel} />,
    );
    const [rows, cols] = Array.from(
      document.querySelectorAll<HTMLInputElement>('input[type=number]'),
    );
    const cells = Array.from(document.querySelectorAll<HTMLElement>('.table-size-cell'));
    const label = () => document.querySelector('.table-size-label')!.textContent;
    return { onSelect, onCancel, view, rows, cols, cells, label };
  }
  const key = (k: string) => fireEvent.keyDown(window, { key: k });

  it.each([
    [5.9, 5],
    [0, 1],
    ['abc', 1],
    [-3, 1],
    ['50', 30],
  ])('clamps %j to %j', (value, expected) => {
    expect(clampTableSize(value)).toBe(expected);
  });

  it('draws a 12 × 12 grid with the hint until something is selected', () => {
    const { cells, label } = open();
    expect(cells).toHaveLength(144);
    expect(label()).toBe('Move to select, click to insert');
  });

  it('selects by hovering, marks the cells inside and confirms by click', () => {
    const { cells, onSelect, label, rows } = open();
    fireEvent.mouseEnter(cells[1 * 12 + 2]);
    expect(label()).toBe('2 × 3 table');
    expect(rows.value).toBe('2');
    expect(document.querySelectorAll('.table-size-cell.is-active')).toHaveLength(6);
    fireEvent.click(cells[1 * 12 + 2]);
    expect(onSelect).toHaveBeenCalledWith(2, 3);
  });

  it('selects 1 × 1 on the first Down and stops at 30 rows', () => {
    const { onSelect, label } = open();
    key('ArrowDown');
    expect(label()).toBe('1 × 1 table');
    for (let i = 0; i < 31; i += 1) key('ArrowDown');
    key('ArrowRight');
    expect(label()).toBe('30 × 2 table');
    key('Enter');
    expect(onSelect).toHaveBeenCalledWith(30, 2);
  });

  it('takes a typed size on Enter in a field, clamped, without inserting', () => {
    const { onSelect, rows, label } = open();
    fireEvent.change(rows, { target: { value: '50' } });
    fireEvent.keyDown(rows, { key: 'Enter' });
    expect(label()).toBe('30 × 3 table');
    expect(rows.value).toBe('30');
    expect(onSelect).not.toHaveBeenCalled();
  });

  it('inserts the hovered size when a field was typed into without Enter', () => {
    const { cells, rows, onSelect } = open();
    fireEvent.mouseEnter(cells[1 * 12 + 1]);
    fireEvent.change(rows, { target: { value: '5' } });
    fireEvent.click(screen.getByText('Insert'));
    expect(onSelect).toHaveBeenCalledWith(2, 2);
  });

  it('inserts the custom fields when nothing was selected', () => {
    const { cols, onSelect } = open();
    fireEvent.change(cols, { target: { value: '7.8' } });
    fireEvent.click(screen.getByText('Insert'));
    expect(onSelect).toHaveBeenCalledWith(3, 7);
  });

  it('cancels on Escape and on a backdrop press; closing resets the picker', () => {
    const { onCancel, view, cells, onSelect } = open();
    key('Escape');
    fireEvent.mouseDown(document.querySelector('.modal-backdrop')!);
    expect(onCancel).toHaveBeenCalledTimes(2);
    fireEvent.mouseEnter(cells[0]);
    view.rerender(
      <TableSizePicker locale="en" open={false} onSelect={onSelect} onCancel={onCancel} />,
    );
    expect(document.querySelector('.table-size-picker')).toBeNull();
    view.rerender(<TableSizePicker locale="en" open onSelect={onSelect} onCancel={onCancel} />);
    expect(document.querySelector('.table-size-label')!.textContent).toBe(
      'Move to select, click to insert',
    );
    expect(document.querySelector<HTMLInputElement>('input[type=number]')!.value).toBe('3');
  });
});

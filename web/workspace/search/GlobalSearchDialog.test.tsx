// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { GlobalSearchDialog } from './GlobalSearchDialog';

afterEach(cleanup);

describe('GlobalSearchDialog', () => {
  it('gives the field the focus on opening and again once a folder is open', () => {
    const props = {
      locale: 'en' as const,
      openResult: vi.fn(),
      openFolder: vi.fn(),
      close: vi.fn(),
    };
    const { rerender } = render(<GlobalSearchDialog {...props} roots={[]} />);
    const field = screen.getByPlaceholderText('Search the workspace');
    expect(document.activeElement).toBe(field);
    const openFolder = screen.getByRole('button', { name: 'Open Folder' });
    openFolder.focus();
    fireEvent.click(openFolder);
    expect(props.openFolder).toHaveBeenCalledTimes(1);
    rerender(<GlobalSearchDialog {...props} roots={['/w']} />);
    expect(screen.queryByRole('button', { name: 'Open Folder' })).toBeNull();
    expect(document.activeElement).toBe(field);
  });
});

// The title bar the page draws itself (the window has no native frame): the
// application icon and menubar at the left, the product name, file name and
// unsaved badge in the draggable centre, and the update control and window
// buttons at the right. On macOS only a leading drag area, the centre and
// the update control.
import { useMemo, type ReactNode } from 'react';
import { translate, type Locale } from '../base/messages';
import { isMac } from '../base';
import { Menubar } from './Menubar';
import { buildMenubarModel, type MenubarHandlers, type MenubarState } from './menubarModel';
import { WindowControls } from './WindowControls';

export interface TitleBarProps {
  locale: Locale;
  /** Base name of the active document, the whole path when that is empty, or the untitled name. */
  fileName: string;
  dirty: boolean;
  /** Inputs of the menubar model. */
  menuState: MenubarState;
  /** Stable across renders, so the model is rebuilt only when its inputs change. */
  handlers: MenubarHandlers;
  /** The update control (Part of the updates feature), when there is one. */
  updateControl?: ReactNode;
}

function TitleCenter({
  locale,
  fileName,
  dirty,
}: Pick<TitleBarProps, 'locale' | 'fileName' | 'dirty'>) {
  const unsaved = translate(locale, 'title.unsaved');
  return (
    <div className="titlebar-center" data-vorlane-drag-region="">
      {/* The product name and its dot are shown whole or not at all, so they
          are one piece; the stylesheet lets it go when the document's name
          needs the room. */}
      <span className="titlebar-brand-group">
        <span className="titlebar-brand">{translate(locale, 'title.brand')}</span>
        <span className="titlebar-dot" aria-hidden="true">
          ·
        </span>
      </span>
      <span className="titlebar-document">
        <span className="file-name" title={fileName}>
          {fileName}
        </span>
        {dirty ? (
          <span className="dirty-badge" title={unsaved}>
            {unsaved}
          </span>
        ) : null}
      </span>
    </div>
  );
}

export function TitleBar({
  locale,
  fileName,
  dirty,
  menuState,
  handlers,
  updateControl,
}: TitleBarProps) {
  const model = useMemo(
    () => (isMac ? [] : buildMenubarModel(handlers, menuState, locale)),
    [handlers, menuState, locale],
  );

  if (isMac) {
    return (
      <header className="titlebar titlebar-mac" data-vorlane-drag-region="">
        <div className="titlebar-mac-leading" data-vorlane-drag-region="" />
        <TitleCenter locale={locale} fileName={fileName} dirty={dirty} />
        <div className="titlebar-right">{updateControl}</div>
      </header>
    );
  }

  return (
    <header className="titlebar" data-vorlane-drag-region="">
      <div className="titlebar-left">
        <img
          className="titlebar-app-icon"
          src="./icon-32.png"
          width={16}
          height={16}
          alt=""
          draggable={false}
        />
        <Menubar model={model} />
      </div>
      <TitleCenter locale={locale} fileName={fileName} dirty={dirty} />
      <div className="titlebar-right">
        {updateControl}
        <WindowControls locale={locale} />
      </div>
    </header>
  );
}

// The App's own dialogs (about, link, image, table size, confirmation) and,
// from mount to unmount, the editor's host: the services through which the
// editor asks the window for these dialogs, find, links and notices.
import { useCallback, useEffect, useRef, useState } from 'react';
import {
  registerTablePicker,
  setConfirmHandler,
  setEditorHost,
  type ImageChoice,
  type LinkChoice,
} from '../editor';
import { findHeadingLine } from '../base/markdown';
import { appCommands } from './appCommands';

interface Pending<T> {
  resolve(value: T | undefined): void;
}
export interface LinkRequest extends Pending<LinkChoice> {
  defaultText: string;
}
export interface ImageRequest extends Pending<ImageChoice> {
  defaultAlt: string;
  defaultPath: string;
}
export interface ConfirmRequest {
  message: string;
  resolve(confirmed: boolean): void;
}

/** What the editor's host needs of the App besides its dialogs. */
export interface DialogServices {
  /** Opens find (with replace or without) seeded with the editor's selection. */
  openFind(replace: boolean): void;
  show(message: string): void;
  showError(error: unknown): void;
}

export interface AppDialogState {
  aboutOpen: boolean;
  openAbout(): void;
  closeAbout(): void;
  linkRequest: LinkRequest | null;
  resolveLink(choice: LinkChoice | undefined): void;
  imageRequest: ImageRequest | null;
  resolveImage(choice: ImageChoice | undefined): void;
  tablePickerOpen: boolean;
  closeTablePicker(): void;
  confirmRequest: ConfirmRequest | null;
  resolveConfirm(confirmed: boolean): void;
}

export function useAppDialogs(services: DialogServices): AppDialogState {
  const [aboutOpen, setAboutOpen] = useState(false);
  const [linkRequest, setLinkRequest] = useState<LinkRequest | null>(null);
  const [imageRequest, setImageRequest] = useState<ImageRequest | null>(null);
  const [tablePickerOpen, setTablePickerOpen] = useState(false);
  const [confirmRequest, setConfirmRequest] = useState<ConfirmRequest | null>(null);
  const latest = useRef(services);
  latest.current = services;

  useEffect(() => {
    setEditorHost({
      pickLink: (defaultText) =>
        new Promise<LinkChoice | undefined>((resolve) => setLinkRequest({ defaultText, resolve })),
      pickImage: (defaultAlt, defaultPath = '') =>
        new Promise<ImageChoice | undefined>((resolve) =>
          setImageRequest({ defaultAlt, defaultPath, resolve }),
        ),
      requestSearch: (replace) => latest.current.openFind(replace),
      openDocumentLink: (path, anchor) => void appCommands.loadFile(path, { linkAnchor: anchor }),
      findHeadingLine,
      showError: (error) => latest.current.showError(error),
      showMessage: (message) => latest.current.show(message),
    });
    setConfirmHandler(
      (message) => new Promise<boolean>((resolve) => setConfirmRequest({ message, resolve })),
    );
    registerTablePicker(() => setTablePickerOpen(true));
    return () => {
      setEditorHost(null);
      setConfirmHandler(null);
      registerTablePicker(null);
    };
  }, []);

  const resolveLink = useCallback(
    (choice: LinkChoice | undefined) => {
      linkRequest?.resolve(choice);
      setLinkRequest(null);
    },
    [linkRequest],
  );
  const resolveImage = useCallback(
    (choice: ImageChoice | undefined) => {
      imageRequest?.resolve(choice);
      setImageRequest(null);
    },
    [imageRequest],
  );
  const resolveConfirm = useCallback(
    (confirmed: boolean) => {
      confirmRequest?.resolve(confirmed);
      setConfirmRequest(null);
    },
    [confirmRequest],
  );

  return {
    aboutOpen,
    openAbout: useCallback(() => setAboutOpen(true), []),
    closeAbout: useCallback(() => setAboutOpen(false), []),
    linkRequest,
    resolveLink,
    imageRequest,
    resolveImage,
    tablePickerOpen,
    closeTablePicker: useCallback(() => setTablePickerOpen(false), []),
    confirmRequest,
    resolveConfirm,
  };
}

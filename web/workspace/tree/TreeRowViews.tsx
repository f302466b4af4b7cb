// How one row of a workspace tree looks: the root with its buttons, a
// folder or document entry (its name's filter matches marked), and the
// inline field of a row being created or renamed.
import {
  ChevronDown,
  ChevronRight,
  FilePlus,
  FileText,
  Folder,
  FolderPlus,
  RefreshCw,
} from 'lucide-react';
import type { MouseEvent as ReactMouseEvent, ReactNode } from 'react';
import { baseName } from '..';
import { InlineNameInput, type InlineNameInputProps } from './InlineNameInput';
import { highlightParts } from './treeRows';

/** The left padding of a row `depth` folders down. */
function indent(depth: number) {
  return { paddingLeft: 4 + 12 * depth };
}

function Chevron({ open }: { open: boolean }) {
  return open ? <ChevronDown size={14} /> : <ChevronRight size={14} />;
}

/** A button inside a row that does its own job, not the row's. */
function RowButton({
  label,
  title,
  className,
  onPress,
  children,
}: {
  label: string;
  title?: string;
  className?: string;
  onPress(): void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      className={className}
      title={title}
      aria-label={label}
      onClick={(event) => {
        event.stopPropagation();
        onPress();
      }}
    >
      {children}
    </button>
  );
}

export function TreeInputRow({ depth, ...input }: InlineNameInputProps & { depth: number }) {
  return (
    <div className="tree-row tree-row-input" style={indent(depth)}>
      <InlineNameInput {...input} />
    </div>
  );
}

export interface TreeRootRowProps {
  root: string;
  expanded: boolean;
  /** The chevron shows open: expanded, or filtered (a filtered tree shows every match). */
  open: boolean;
  selected: boolean;
  dropTarget: boolean;
  t(key: string): string;
  onSelect(): void;
  onToggle(): void;
  onMenu(event: ReactMouseEvent): void;
  onCreate(kind: 'file' | 'folder'): void;
  onRefresh(): void;
}

export function TreeRootRow(props: TreeRootRowProps) {
  const { root, t } = props;
  const classes = ['tree-row', 'tree-root'];
  if (props.selected) classes.push('selected');
  if (props.dropTarget) classes.push('tree-drop-target');
  return (
    <div
      className={classes.join(' ')}
      style={indent(0)}
      title={root}
      data-tree-folder={root}
      onClick={props.onSelect}
      onDoubleClick={props.onToggle}
      onContextMenu={props.onMenu}
    >
      <RowButton
        className="tree-chevron"
        label={t(props.expanded ? 'tree.collapseWorkspace' : 'tree.expandWorkspace')}
        onPress={props.onToggle}
      >
        <Chevron open={props.open} />
      </RowButton>
      <span className="tree-name tree-root-name">{baseName(root)}</span>
      <span className="tree-root-actions">
        <RowButton
          title={t('tree.newFile')}
          label={t('tree.newFile')}
          onPress={() => props.onCreate('file')}
        >
          <FilePlus size={14} />
        </RowButton>
        <RowButton
          title={t('tree.newFolder')}
          label={t('tree.newFolder')}
          onPress={() => props.onCreate('folder')}
        >
          <FolderPlus size={14} />
        </RowButton>
        <RowButton title={t('tree.refresh')} label={t('tree.refresh')} onPress={props.onRefresh}>
          <RefreshCw size={14} />
        </RowButton>
      </span>
    </div>
  );
}

/**
 * A name with the filter's matches marked; a name without a match is its
 * text alone: one element fewer in every row drawn.
 */
function nameParts(name: string, filter: string): ReactNode {
  const parts = highlightParts(name, filter);
  if (parts.length === 1 && !parts[0].mark) return name;
  return parts.map((part, index) =>
    part.mark ? (
      <mark key={index} className="tree-filter-highlight">
        {part.text}
      </mark>
    ) : (
      <span key={index}>{part.text}</span>
    ),
  );
}

export interface TreeEntryRowProps {
  path: string;
  name: string;
  isDir: boolean;
  depth: number;
  /** The folder a drop on this row goes into: the entry's own or its parent. */
  folder: string;
  /** The filter text whose matches in the name are marked. */
  filter: string;
  open: boolean;
  selected: boolean;
  /** The document shown in the editor. */
  active: boolean;
  cut: boolean;
  dropTarget: boolean;
  t(key: string): string;
  onClick(): void;
  onToggle(): void;
  onMenu(event: ReactMouseEvent): void;
}

export function TreeEntryRow(props: TreeEntryRowProps) {
  const { path, isDir, t } = props;
  const classes = ['tree-row', isDir ? 'tree-folder' : 'tree-file'];
  if (props.selected) classes.push('selected');
  if (props.active) classes.push('active');
  if (props.cut) classes.push('tree-cut');
  if (isDir && props.open) classes.push('is-expanded');
  if (props.dropTarget) classes.push('tree-drop-target');
  return (
    <div
      className={classes.join(' ')}
      style={indent(props.depth)}
      title={path}
      data-path={path}
      data-tree-folder={props.folder}
      onClick={props.onClick}
      onDoubleClick={() => isDir && props.onToggle()}
      onContextMenu={props.onMenu}
    >
      {isDir ? (
        <RowButton
          className="tree-chevron"
          label={t(props.open ? 'tree.collapseFolder' : 'tree.expandFolder')}
          onPress={props.onToggle}
        >
          <Chevron open={props.open} />
        </RowButton>
      ) : (
        <span className="tree-chevron-space" />
      )}
      {isDir ? (
        <Folder size={14} className="tree-icon" />
      ) : (
        <FileText size={14} className="tree-icon" />
      )}
      <span className="tree-name">{nameParts(props.name, props.filter)}</span>
    </div>
  );
}

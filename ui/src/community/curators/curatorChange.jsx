// The curators area's confirmed changes: the shared hook and dialog, with the curators' receipt hash.
import { hashCuratorChange } from '../rules/canonicalJson.js';
import { useConfirmedChange } from '../confirmed/useConfirmedChange.jsx';
import { ConfirmChangeDialog } from '../confirmed/ConfirmChangeDialog.jsx';

export const useCuratorChange = (inputs) => useConfirmedChange({ ...inputs, hashRequest: hashCuratorChange });

export function CuratorConfirmDialog(props) {
  return <ConfirmChangeDialog {...props} hashRequest={hashCuratorChange} />;
}

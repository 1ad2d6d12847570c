// The publication and availability changes of a workspace, each confirmed in a dialog. Every one
// is sent with the workspace id and the revision shown when its dialog opened.
export const WORKSPACE_CONFIRMATIONS = {
  'page-submit': {
    title: 'Publish after page review?',
    confirmLabel: 'Submit for review',
    consent: 'I have reviewed the saved page, branding and selected projects. Publish this exact revision publicly if approved.',
    text: 'The saved revision, including its branding, text and project collections, will be visible to reviewers. Approval makes it public. Private team identities remain private unless members separately opt into public credit.',
    extra: { sharePage: true },
  },
  'page-withdraw': {
    title: 'Withdraw this page review?',
    text: 'The submitted review will stop. Your current approved public page is kept, and the draft can be edited again.',
  },
  'space-archive': {
    title: 'Archive this workspace?',
    text: 'This hides the public page and pauses editing. Existing records and team memberships are kept.',
  },
  'space-republish': {
    title: 'Republish the approved page?',
    text: 'Only the previously approved revision will return. Your private draft will not replace it.',
  },
  'space-unpublish': {
    title: 'Unpublish this storefront?',
    text: 'New public reads of this storefront and its updates will stop. Existing follows and private drafts are kept.',
  },
  'space-restore': {
    title: 'Restore this workspace?',
    text: 'This resumes the workspace. Publication and any moderation hold are checked separately.',
  },
};

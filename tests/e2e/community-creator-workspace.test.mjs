// The creator workspace on the Creators screen against the real launcher and the fake creators
// area: the page editor with its preview, a save that meets another editor's revision, a save
// kept and retried as the same request, submission locking the draft, project claims, a picked
// picture uploaded and attached, a team member who may only leave, an invitation answered from a
// private profile, and the moderators' queue.
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { ACCOUNTS, screenshotBoth, startCommunity } from './community/session.mjs';
import { addCreators } from './community/fake-creators.mjs';
import { addCreatorWorkspace } from './community/fake-creator-workspace.mjs';
import { pngBytes } from './community/images.mjs';
import { waitFor } from './harness.mjs';

let community;
let creators;
let workspace;
let picture;
const spaces = {};
before(async () => {
  community = await startCommunity();
  creators = addCreators(community.service);
  workspace = addCreatorWorkspace(creators, { projects: ['openmw', 'shipwright', 'zelda64'] });
  picture = path.join(community.root, 'logo.png');
  await writeFile(picture, pngBytes(320, 200));
  const own = (title, slug, extra = {}) => creators.addSpace({
    title, slug, tagline: 'Ports that keep the lights on.', about: 'We keep classic engines building on every desktop.',
    color: 'rose', projects: ['openmw', 'shipwright'], featured: ['openmw'], members: [{ handle: 'ann-lee' }], ...extra,
  });
  spaces.editor = own('North Lantern', 'north-lantern');
  spaces.claims = own('Claim Works', 'claim-works');
  spaces.media = own('Brand Yard', 'brand-yard');
  spaces.team = creators.addSpace({ kind: 'team', title: 'Harbor Crew', slug: 'harbor-crew', projects: ['zelda64'],
    members: [{ handle: 'cy-moss' }, { handle: 'ann-lee', role: 'editor' }] });
  spaces.invited = creators.addSpace({ kind: 'team', title: 'Tide Collective', slug: 'tide-collective', members: [{ handle: 'ann-lee' }] });
  spaces.submitted = creators.addSpace({ title: 'Review Harbor', slug: 'review-harbor', draftStatus: 'submitted',
    members: [{ handle: 'cy-moss' }], featured: ['openmw'], projects: ['openmw'] });
  spaces.held = creators.addSpace({ title: 'Held Lights', slug: 'held-lights', state: 'hidden', revision: 4, members: [{ handle: 'gus-hale' }] });
});
after(async () => {
  await community?.stop();
});

const changes = (action) => creators.requests('POST', action).map((r) => r.body);
const heading = (page) => page.locator('.creator-workspace-heading h2');

async function openWorkspace(title, { account = 'A' } = {}) {
  await community.connect(account);
  const opened = await community.openPage('screen=creators');
  const { page } = opened;
  await page.getByRole('navigation', { name: 'Creator sections' }).getByRole('button', { name: 'Workspaces' }).click();
  await page.locator('.creator-card', { hasText: title }).getByRole('button', { name: 'Open workspace →' }).click();
  await heading(page).filter({ hasText: title }).waitFor();
  return opened;
}
const section = (page, name) => page.getByRole('navigation', { name: 'Workspace sections' }).getByRole('button', { name, exact: true });

test('the page editor: a typed address is lower-cased, projects are ordered from the keyboard, and the preview shows the draft', async () => {
  const { page, close } = await openWorkspace('North Lantern');
  assert.match(await page.locator('.creator-workspace-heading .creator-muted').textContent(), /^Draft 1 · draft · Public revision 1$/);
  await page.getByLabel('Storefront URL').fill('North-Lantern-Two');
  assert.equal(await page.getByLabel('Storefront URL').inputValue(), 'north-lantern-two');
  await page.getByText('Unsaved changes · kept in this window').waitFor();

  // Only the keyboard: choose, add, then move the new project to the top.
  await page.getByLabel('Add to featured projects').focus();
  await page.getByLabel('Add to featured projects').selectOption('shipwright');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  const featured = page.getByRole('group', { name: 'Featured projects' });
  await featured.getByRole('button', { name: /^Move .+ up$/ }).nth(1).focus();
  await page.keyboard.press('Enter');
  assert.deepEqual(await featured.locator('li > span').allTextContents(), ['Ship of Harkinian', 'OpenMW']);
  assert.match(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), /^Move Ship of Harkinian down$/);

  await page.getByLabel('Tagline').fill('Lanterns for every <b>port</b>.');
  await page.getByRole('button', { name: 'Preview draft' }).click();
  const preview = page.getByRole('region', { name: 'Private storefront preview' });
  await preview.getByText('PRIVATE PREVIEW · This draft is visible only to your team.').waitFor();
  await preview.getByText('Lanterns for every <b>port</b>.').waitFor();
  assert.equal(await preview.locator('b').count(), 0);
  // The end of the form above the preview it drew.
  await page.locator('.creator-editor-actions').evaluate((row) => row.scrollIntoView({ block: 'center', behavior: 'instant' }));
  await screenshotBoth(page, 'creators-workspace-editor');
  await close();
});

test('a save by another editor blocks saving until the draft is discarded; an unconfirmed save is retried as the same request; a submitted draft locks', async () => {
  const { page, close } = await openWorkspace('North Lantern');
  const name = page.getByLabel('Storefront name');
  await name.fill('North Lantern Works');
  workspace.saveElsewhere(spaces.editor, { title: 'North Lantern Studio' });
  // A window focus makes the screen check the account again, and the workspace reloads.
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await page.getByText('This workspace changed elsewhere. Your text is kept; saving over the newer revision is blocked.').waitFor();
  assert.equal(await name.inputValue(), 'North Lantern Works');
  assert.equal(await page.getByRole('button', { name: 'Save private draft' }).isDisabled(), true);
  await page.getByRole('button', { name: 'Discard draft and load current page' }).click();
  await page.getByRole('dialog', { name: 'Keep your workspace draft?' }).getByRole('button', { name: 'Discard draft' }).click();
  await waitFor(async () => (await name.inputValue()) === 'North Lantern Studio', 'the current page in the editor');
  assert.equal(await page.getByText('This workspace changed elsewhere.', { exact: false }).count(), 0);

  await page.getByLabel('About this creator').fill('We keep classic engines building on every desktop, one release at a time.');
  assert.equal(await page.getByRole('button', { name: 'Submit page for review' }).isDisabled(), true);
  // A save whose outcome is unknown is kept, the form locked, and retried as the very same request.
  creators.intercept('POST', 'space-save', async () => ({ status: 503, body: { error: 'The creators service is resting.' } }));
  await page.getByRole('button', { name: 'Save private draft' }).click();
  await page.getByText('The result has not been confirmed.').waitFor();
  assert.equal(await page.getByRole('button', { name: 'Save private draft' }).isDisabled(), true);
  creators.release('POST', 'space-save');
  await page.getByRole('button', { name: 'Retry original request' }).click();
  await page.getByText('Private draft saved.').waitFor();
  const [kept, retried] = changes('space-save').slice(-2);
  assert.deepEqual(retried, kept);
  const save = retried;
  assert.deepEqual({ ...save, requestKey: undefined }, {
    spaceId: spaces.editor, revision: 2, accountKey: ACCOUNTS.A.key, requestKey: undefined,
    document: { slug: 'north-lantern', title: 'North Lantern Studio', tagline: 'Ports that keep the lights on.',
      about: 'We keep classic engines building on every desktop, one release at a time.', color: 'rose', logoId: '', bannerId: '',
      featured: ['openmw'], series: [] },
  });

  // The consent box and the confirm button answer the keyboard.
  await page.getByRole('button', { name: 'Submit page for review' }).click();
  const submit = page.getByRole('dialog', { name: 'Publish after page review?' });
  // As a person would: once the dialog has opened and taken the focus itself.
  await waitFor(() => submit.evaluate((dialog) => dialog.contains(document.activeElement)), 'the dialog focused');
  await submit.getByRole('checkbox').focus();
  await page.keyboard.press('Space');
  await waitFor(() => submit.getByRole('checkbox').isChecked(), 'the consent ticked from the keyboard');
  await submit.getByRole('button', { name: 'Submit for review' }).focus();
  await page.keyboard.press('Enter');
  await page.getByText('Workspace updated.').waitFor();
  assert.deepEqual(Object.keys(changes('page-submit').at(-1)).sort(), ['accountKey', 'requestKey', 'revision', 'sharePage', 'spaceId']);
  assert.equal(changes('page-submit').at(-1).revision, 3);
  await page.getByText('This exact revision is awaiting review. Withdraw it before editing. Your existing approved public page stays unchanged.').waitFor();
  await page.getByRole('button', { name: 'Withdraw from review' }).waitFor();
  assert.equal(await name.isDisabled(), true);
  assert.equal(await page.getByRole('button', { name: 'Save private draft' }).isDisabled(), true);
  await close(['creator_request']);
});

test('an approved claim only withdraws; a rejected one is revised with its id and revision; evidence links open only over https', async () => {
  workspace.addClaim(spaces.claims, { projectId: 'openmw', status: 'approved', evidenceUrl: 'javascript:alert(1)' });
  const rejected = workspace.addClaim(spaces.claims, { projectId: 'shipwright', status: 'rejected', reviewNote: 'Link the release page itself.',
    evidenceUrl: 'http://plain.example/port' });
  const { page, close } = await openWorkspace('Claim Works');
  await section(page, 'Projects').click();
  const approved = page.locator('.creator-records > li', { hasText: 'OpenMW' });
  const refused = page.locator('.creator-records > li', { hasText: 'Ship of Harkinian' });
  await approved.waitFor();
  assert.deepEqual(await approved.getByRole('button').allTextContents(), ['Withdraw association']);
  assert.deepEqual(await refused.getByRole('button').allTextContents(), ['Revise evidence']);
  await refused.getByText('Link the release page itself.').waitFor();
  // Neither a script address nor plain http becomes a link.
  assert.equal(await page.locator('.creator-records a').count(), 0);

  await refused.getByRole('button', { name: 'Revise evidence' }).click();
  const form = page.getByRole('dialog', { name: 'Associate a catalogue project' });
  assert.equal(await form.getByLabel('Catalogue project').inputValue(), 'shipwright');
  assert.equal(await form.getByLabel('Catalogue project').isDisabled(), true);
  assert.equal(await form.getByLabel('How does this show your control?').inputValue(),
    'I maintain the port and publish every release from this repository.');
  await form.getByLabel('Public HTTPS evidence link').fill('https://github.com/north/port/releases');
  await form.getByRole('button', { name: 'Submit evidence' }).click();
  await form.waitFor({ state: 'detached' });
  const sent = changes('claim-submit').at(-1);
  assert.deepEqual({ ...sent, requestKey: undefined }, {
    spaceId: spaces.claims, projectId: 'shipwright', evidenceUrl: 'https://github.com/north/port/releases',
    evidence: 'I maintain the port and publish every release from this repository.', claimId: rejected, revision: 1,
    accountKey: ACCOUNTS.A.key, requestKey: undefined,
  });
  await page.getByText('Workspace updated.').waitFor();
  await refused.getByText('pending').waitFor();
  assert.deepEqual(await refused.getByRole('button').allTextContents(), ['Withdraw association']);
  await page.locator('.creator-records a', { hasText: 'Review source evidence ↗' }).click();
  await waitFor(async () => (await community.opened()).includes('https://github.com/north/port/releases'), 'the opener');
  await close();
});

test('a picked picture is framed and uploaded with its slot and crops, then attached to the saved draft alone', async () => {
  workspace.addAsset(spaces.media, { slot: 'banner', bytes: 1025 });
  const { page, close } = await openWorkspace('Brand Yard');
  await section(page, 'Media').click();
  const banner = page.locator('.creator-media-grid > li', { hasText: 'Wide banner' });
  assert.equal(await banner.locator('.creator-card-meta').textContent(), '1200 × 300 · 2 KB');

  await community.setDialogAnswers([picture]);
  await page.getByRole('button', { name: 'Choose image' }).click();
  await page.getByRole('img', { name: 'Crop preview' }).waitFor();
  const horizontal = page.getByRole('slider', { name: /^Horizontal crop/ });
  await horizontal.focus();
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await page.getByText('Horizontal crop · 52%').waitFor();
  // Changing the purpose keeps the picture.
  await page.getByLabel('Wide banner · 1200 × 300').check();
  await page.getByLabel('Square logo · 256 × 256').check();
  await page.getByRole('img', { name: 'Crop preview' }).waitFor();
  await page.getByRole('button', { name: 'Upload private image' }).click();
  await page.getByText('Workspace updated.').waitFor();
  const upload = changes('media-upload').at(-1);
  assert.match(upload.image, /^data:image\/png;base64,/);
  assert.deepEqual({ ...upload, image: undefined, requestKey: undefined },
    { spaceId: spaces.media, slot: 'logo', cropX: 52, cropY: 50, accountKey: ACCOUNTS.A.key, image: undefined, requestKey: undefined });

  const logo = page.locator('.creator-media-grid > li', { hasText: 'Square logo' });
  await logo.getByRole('button', { name: 'Use on saved page' }).click();
  const attach = page.getByRole('dialog', { name: 'Use this image on the draft?' });
  await attach.getByRole('button', { name: 'Save branding selection' }).click();
  await attach.waitFor({ state: 'detached' });
  const logoId = workspace.assets.find((a) => a.spaceId === spaces.media && a.slot === 'logo').id;
  const save = changes('space-save').at(-1);
  assert.equal(save.spaceId, spaces.media);
  assert.equal(save.revision, 1);
  assert.deepEqual(save.document, { ...creators.spaceOf(spaces.media).document, logoId });
  await logo.getByText('· On saved draft', { exact: false }).waitFor();
  await page.getByRole('button', { name: 'Detach saved logo' }).waitFor();
  await close();
});

test('a member who is not the owner sees only the credit and "Leave this team", and leaves by the workspace revision', async () => {
  const { page, close } = await openWorkspace('Harbor Crew');
  await section(page, 'Team').click();
  const team = page.getByRole('region', { name: 'Team' });
  await team.getByText('Cy Moss').waitFor();
  for (const hidden of ['＋ Invite editor', 'Remove editor', 'Transfer ownership', 'Cancel invitation']) {
    assert.equal(await team.getByRole('button', { name: hidden }).count(), 0, hidden);
  }
  assert.equal(await team.getByText('Pending team requests').count(), 0);
  assert.deepEqual(await team.getByRole('button').allTextContents(), ['Remove my public credit', 'Leave this team']);
  await team.getByRole('button', { name: 'Leave this team' }).click();
  const leave = page.getByRole('dialog', { name: 'Leave this team?' });
  await leave.getByText('You will lose access to private drafts and leave the public team credits. The owner and other members remain.').waitFor();
  await leave.getByRole('button', { name: 'Confirm change' }).click();
  await leave.waitFor({ state: 'detached' });
  const sent = changes('member-leave').at(-1);
  assert.deepEqual([sent.spaceId, sent.revision], [spaces.team, 1]);
  // No longer a member: the workspace reload is refused.
  const refused = page.getByRole('alert').filter({ has: page.getByRole('button', { name: 'Retry workspace' }) });
  assert.equal(await refused.locator('p').textContent(), 'This workspace is unavailable.');
  await close(['creator_request']);
});

test('a private profile accepts a team invitation without a public credit', async () => {
  community.service.editProfile('bo-rae', { isPublic: false });
  const invitation = workspace.invite(spaces.invited, 'bo-rae', { inviter: 'ann-lee' });
  await community.connect('B');
  const { page, close } = await community.openPage('screen=creators');
  await page.getByRole('navigation', { name: 'Creator sections' }).getByRole('button', { name: /^Invitations/ }).click();
  const row = page.locator('.creator-records > li', { hasText: 'Tide Collective' });
  await row.getByText('Invited by Ann Lee · @ann-lee · Identity shared with this invitation').waitFor();
  await row.getByRole('button', { name: 'Review & accept' }).click();
  const join = page.getByRole('dialog', { name: 'Join this creator team?' });
  await join.getByText('Public credit needs a public, active profile. You can join without a credit.').waitFor();
  assert.equal(await join.getByRole('checkbox', { name: 'Also show my public profile in the storefront’s team credits.' }).isDisabled(), true);
  await join.getByRole('checkbox', { name: 'Share my contact name and handle privately with current and future members of this team.' }).check();
  await join.getByRole('button', { name: 'Accept team invitation' }).click();
  await join.waitFor({ state: 'detached' });
  const sent = changes('invite-respond').at(-1);
  assert.deepEqual({ ...sent, requestKey: undefined }, {
    invitationId: invitation, revision: 1, decision: 'accept', shareIdentity: true, shareCredit: false,
    accountKey: ACCOUNTS.B.key, requestKey: undefined,
  });
  await page.getByText('No pending team invitations.').waitFor();
  await close();
  community.service.editProfile('bo-rae', { isPublic: true });
});

test('the review queue lifts a held storefront at the revision its report saw, and refuses a reply that is not a moderator’s', async () => {
  const report = workspace.report(spaces.held);
  const { page, close } = await (async () => {
    await community.connect('A');
    return community.openPage('screen=creators');
  })();
  await page.getByRole('navigation', { name: 'Creator sections' }).getByRole('button', { name: 'Review queue' }).click();
  const queue = page.getByRole('region', { name: 'Creator review queue' });
  await queue.getByText('Review Harbor').waitFor();
  await queue.getByText('/creators/review-harbor').waitFor();
  await queue.locator('.creator-records > li').first().evaluate((item) => item.scrollIntoView({ block: 'center', behavior: 'instant' }));
  await screenshotBoth(page, 'creators-review-queue');

  await queue.getByRole('navigation', { name: 'Creator review type' }).getByRole('button', { name: 'Content reports' }).click();
  const record = queue.locator('.creator-records > li', { hasText: 'Held Lights' });
  await record.getByText('Selected public snapshot · current hidden').waitFor();
  await record.getByRole('button', { name: 'Lift storefront hold' }).click();
  const decide = page.getByRole('dialog', { name: 'Record this review decision?' });
  await decide.getByText('Decision: restore.', { exact: false }).waitFor();
  await decide.getByLabel('Review note').fill('The artwork is the team’s own; the hold is lifted.');
  await decide.getByRole('button', { name: 'Record decision' }).click();
  await decide.waitFor({ state: 'detached' });
  const sent = changes('moderate-space').at(-1);
  assert.deepEqual({ ...sent, requestKey: undefined }, {
    spaceId: spaces.held, revision: 4, decision: 'restore', note: 'The artwork is the team’s own; the hold is lifted.',
    accountKey: ACCOUNTS.A.key, requestKey: undefined,
  });
  assert.equal(creators.spaceOf(spaces.held).state, 'public');
  await record.getByRole('button', { name: 'Resolve report' }).click();
  const resolve = page.getByRole('dialog', { name: 'Record this review decision?' });
  await resolve.getByLabel('Review note').fill('Resolved after lifting the moderation hold.');
  await resolve.getByRole('button', { name: 'Record decision' }).click();
  await queue.getByText('No pending content reports.').waitFor();
  assert.deepEqual(changes('resolve-report').at(-1).reportId, report);

  creators.intercept('GET', 'moderation', async () => ({ status: 200,
    body: { accountKey: ACCOUNTS.A.key, isModerator: false, items: [], nextCursor: null } }));
  await queue.getByRole('button', { name: 'Project control' }).click();
  await queue.getByRole('alert').filter({ hasText: 'Review access changed. Refresh your account.' }).waitFor();
  creators.release('GET', 'moderation');
  await close();
});

test('a new workspace chooses its type, has no project lists yet, and a team needs its sharing consent', async () => {
  await community.connect('A');
  const { page, close } = await community.openPage('screen=creators');
  await page.getByRole('navigation', { name: 'Creator sections' }).getByRole('button', { name: 'Workspaces' }).click();
  await page.getByRole('button', { name: '＋ New workspace' }).click();
  await heading(page).filter({ hasText: 'A home for your projects.' }).waitFor();
  assert.equal(await page.getByRole('group', { name: 'Featured projects' }).count(), 0);
  assert.equal(await page.getByRole('navigation', { name: 'Workspace sections' }).count(), 0);
  await page.getByLabel('Storefront name').fill('Lighthouse Crew');
  await page.getByLabel('Storefront URL').fill('Lighthouse-Crew');
  await page.getByLabel('Creator team').check();
  const before = changes('space-create').length;
  // The unticked consent keeps the form from being sent.
  await page.getByRole('button', { name: 'Create private workspace' }).click();
  assert.equal(changes('space-create').length, before);
  await page.getByRole('checkbox', { name: /^Share my contact name and handle privately/ }).check();
  await page.getByRole('button', { name: 'Create private workspace' }).click();
  await heading(page).filter({ hasText: 'Lighthouse Crew' }).waitFor();
  const sent = changes('space-create').at(-1);
  assert.deepEqual([sent.kind, sent.shareTeamIdentity, sent.document.slug, sent.document.logoId], ['team', true, 'lighthouse-crew', '']);
  // The new workspace opens with its sections; Team is there for a team, and the keyboard reaches it.
  await section(page, 'Team').focus();
  await page.keyboard.press('Enter');
  await page.getByRole('region', { name: 'Team' }).getByText('Your team, on the same page.').waitFor();

  // A private draft update cannot go public before the storefront does.
  await section(page, 'Updates').click();
  await page.getByRole('button', { name: '＋ Write update' }).click();
  const editor = page.getByRole('dialog', { name: 'From your workshop' });
  await editor.getByLabel('Title').fill('First lights');
  await editor.getByLabel('Update type').selectOption('release');
  await editor.getByLabel('Your update').fill('The first build of the lighthouse port is ready for testers.');
  await editor.getByRole('button', { name: 'Save private update' }).click();
  await editor.waitFor({ state: 'detached' });
  assert.deepEqual({ ...changes('update-save').at(-1), requestKey: undefined, spaceId: undefined }, {
    title: 'First lights', body: 'The first build of the lighthouse port is ready for testers.', kind: 'release', projectId: '',
    accountKey: ACCOUNTS.A.key, requestKey: undefined, spaceId: undefined,
  });
  const draft = page.locator('.creator-records > li', { hasText: 'First lights' });
  await draft.getByText('release · Private draft').waitFor();
  assert.equal(await draft.getByRole('button', { name: 'Publish update' }).isDisabled(), true);
  await draft.getByText('Publish the reviewed storefront before publishing updates.').waitFor();
  await close();
});

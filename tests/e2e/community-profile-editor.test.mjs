// The profile editor on the People screen against the real launcher and the fake web service:
// creating a profile, saving an avatar apart from the fields, a picture the page cannot show,
// a revision conflict resolved without losing the draft, an account switch and leaving with
// unsaved or saving work.
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { ACCOUNTS, screenshotBoth, startCommunity } from './community/session.mjs';
import { cutShortWebp, pngBytes } from './community/images.mjs';

let community;
let picture;
let broken;
before(async () => {
  community = await startCommunity();
  picture = path.join(community.root, 'avatar.png');
  broken = path.join(community.root, 'broken.webp');
  await writeFile(picture, pngBytes(180, 120));
  await writeFile(broken, cutShortWebp());
});
after(async () => {
  await community?.stop();
});

const profileSaves = () => community.service.requests('PUT', '/api/hub/profile');
const editor = (page) => page.locator('form.people-editor');
const saveButton = (page) => page.getByRole('button', { name: /^Save (public|private) profile$/ });
const saveBar = (page) => page.locator('.people-savebar [role="status"]');

async function openEditor(page) {
  await page.getByRole('button', { name: /^(Edit|Create) your profile$/ }).click();
  await editor(page).waitFor();
}

test('a new member creates a private profile with revision 0 before an avatar can be chosen', async () => {
  await community.connect('N');
  const { page, close } = await community.openPage('screen=people');
  await openEditor(page);
  assert.equal(await page.locator('main h1').textContent(), 'Your profile');
  assert.equal(await page.getByRole('button', { name: 'Choose avatar' }).isDisabled(), true);
  await page.getByText('Save your profile once to add an avatar.').waitFor();
  assert.equal(await saveBar(page).textContent(), 'Private until you choose to publish');
  await page.getByLabel('Display name').fill('Nia Cole');
  await page.getByLabel('Unique handle').fill('Nia-Cole');
  assert.equal(await page.getByLabel('Unique handle').inputValue(), 'nia-cole');
  await page.getByLabel('About you').fill('Ports <i>rhythm</i> games.');
  await page.getByText('26 / 1,200 characters').waitFor();
  // The colours answer the keyboard and say which one is chosen.
  await page.getByRole('button', { name: 'Violet profile colour' }).focus();
  await page.keyboard.press('Space');
  assert.equal(await page.getByRole('button', { name: 'Violet profile colour' }).getAttribute('aria-pressed'), 'true');
  assert.equal(await page.getByRole('button', { name: 'Mint profile colour' }).getAttribute('aria-pressed'), 'false');
  await page.locator('.people-editor-preview').getByText('Ports <i>rhythm</i> games.').waitFor();
  assert.equal(await saveBar(page).textContent(), 'Unsaved changes');
  await page.locator('main h1').scrollIntoViewIfNeeded();
  await screenshotBoth(page, 'people-editor-create');

  await saveButton(page).click();
  await page.getByText('Your profile is saved privately. Only you can view it.').waitFor();
  assert.deepEqual(profileSaves().at(-1).body, {
    handle: 'nia-cole', displayName: 'Nia Cole', bio: 'Ports <i>rhythm</i> games.', avatarColor: 'violet', isPublic: false,
    creator: false, dmPolicy: 'nobody', revision: 0, accountKey: ACCOUNTS.N.key,
  });
  assert.equal(await page.locator('main h1').textContent(), 'Nia Cole');
  await page.getByText('Private · only you').waitFor();
  await close();
  await community.disconnect();
});

test('an avatar saves on its own and moves the revision; a picture the page cannot show closes the framing', async () => {
  await community.connect('A');
  const { page, close } = await community.openPage('screen=people');
  await openEditor(page);
  assert.equal(await saveBar(page).textContent(), 'All profile changes saved');

  await community.setDialogAnswers([null, picture, broken]);
  await page.getByRole('button', { name: 'Choose avatar' }).click();
  await page.getByRole('button', { name: 'Choose avatar' }).waitFor();
  assert.equal(await page.getByRole('dialog').count(), 0);

  await page.getByRole('button', { name: 'Choose avatar' }).click();
  const framing = page.getByRole('dialog', { name: 'Frame your avatar' });
  await framing.getByRole('img', { name: 'Avatar crop preview' }).waitFor();
  await framing.getByLabel('Horizontal position').focus();
  await page.keyboard.press('ArrowRight');
  assert.equal(await saveBar(page).textContent(), 'Unsaved changes');
  await screenshotBoth(page, 'people-editor-framing');
  await framing.getByRole('button', { name: 'Save avatar' }).click();
  await framing.waitFor({ state: 'detached' });
  const avatarSave = community.service.requests('POST', '/api/hub/avatar').at(-1).body;
  assert.match(avatarSave.image, /^data:image\/png;base64,/);
  assert.deepEqual({ ...avatarSave, image: undefined },
    { image: undefined, cropX: 51, cropY: 50, revision: 1, accountKey: ACCOUNTS.A.key });
  assert.equal(await saveBar(page).textContent(), 'All profile changes saved');
  await page.getByRole('button', { name: 'Remove avatar' }).waitFor();

  await page.getByRole('button', { name: 'Choose avatar' }).click();
  await page.getByRole('alert').waitFor();
  assert.equal(await page.getByRole('alert').textContent(), 'That image could not be decoded. Choose a static PNG, JPEG or WebP.');
  assert.equal(await page.getByRole('dialog').count(), 0);

  await page.getByLabel('About you').fill('Keeps the Lantern port building.');
  await saveButton(page).click();
  await page.getByText('Your profile is now visible to the community.').waitFor();
  assert.equal(profileSaves().at(-1).body.revision, 2);
  await screenshotBoth(page, 'people-profile-own');
  await close();
});

test('a revision conflict keeps the draft, shows the latest save and lets the draft replace it', async () => {
  const { page, close } = await community.openPage('screen=people');
  await openEditor(page);
  community.service.editProfile('ann-lee', { revision: 9, displayName: 'Ann Elsewhere', bio: 'Saved in another window.', isPublic: false });
  await page.getByLabel('About you').fill('My draft, kept.');
  await saveButton(page).click();
  await page.getByRole('alert').waitFor();
  assert.equal(await page.getByRole('alert').textContent(),
    'This profile changed in another window (revision conflict). Your current draft is still here.');
  await page.getByRole('button', { name: 'Review latest profile, keep draft' }).click();
  const review = page.getByRole('dialog', { name: 'Review the latest profile' });
  await review.getByText('Ann Elsewhere · @ann-lee').waitFor();
  await review.getByText('Private profile · Creator').waitFor();
  await screenshotBoth(page, 'people-editor-review');
  await review.getByRole('button', { name: 'Use latest revision for my draft' }).click();
  await review.waitFor({ state: 'detached' });
  assert.equal(await page.getByRole('alert').count(), 0);
  assert.equal(await page.getByLabel('Display name').inputValue(), 'Ann Lee');
  assert.equal(await page.getByLabel('About you').inputValue(), 'My draft, kept.');
  await saveButton(page).click();
  await page.getByText('Your profile is now visible to the community.').waitFor();
  const sent = profileSaves().at(-1).body;
  assert.deepEqual([sent.revision, sent.displayName, sent.bio, sent.isPublic], [9, 'Ann Lee', 'My draft, kept.', true]);
  await close(['hub_request']);
});

test('leaving asks while the draft is dirty, waits while it saves, and another account must be confirmed', async () => {
  const { page, close } = await community.openPage('screen=people');
  await openEditor(page);
  await page.getByLabel('About you').fill('Half a thought');
  const friends = page.getByRole('navigation', { name: 'Community sections' }).getByRole('button', { name: 'Friends' });
  await friends.click();
  const keep = page.getByRole('dialog', { name: 'Keep your profile draft?' });
  await keep.getByText('You have unsaved changes. Stay here to keep editing, or discard them and continue.').waitFor();
  await keep.getByRole('button', { name: 'Keep editing' }).click();
  assert.equal(await page.locator('main h1').textContent(), 'Your profile');

  const release = community.service.hold('PUT', '/api/hub/profile');
  await saveButton(page).click();
  await page.getByText('Saving…', { exact: true }).waitFor();
  await friends.click();
  await page.getByText('Please wait for the current profile change to finish.').waitFor();
  assert.equal(await page.getByRole('button', { name: 'Connection' }).isDisabled(), true);
  release();
  await page.getByText('Your profile is now visible to the community.').waitFor();

  await openEditor(page);
  await page.getByLabel('About you').fill('Written before the switch');
  await page.getByRole('button', { name: 'Connection' }).click();
  const connect = page.getByRole('dialog', { name: 'Connect profile access' });
  await connect.getByLabel('One-time connection code').fill(ACCOUNTS.B.code);
  await connect.getByRole('button', { name: 'Connect securely' }).click();
  await connect.waitFor({ state: 'detached' });
  const confirm = page.getByLabel('The connected account changed. I reviewed saving this draft to Bo Rae.');
  await confirm.waitFor();
  assert.equal(await page.getByLabel('About you').inputValue(), 'Written before the switch');
  assert.equal(await saveButton(page).isDisabled(), true);
  assert.equal(await page.getByRole('button', { name: 'Choose avatar' }).isDisabled(), true);
  await confirm.check();
  assert.equal(await saveButton(page).isDisabled(), false);
  await confirm.uncheck();
  assert.equal(await saveButton(page).isDisabled(), true);

  await page.getByRole('button', { name: 'Cancel', exact: true }).click();
  await page.getByRole('dialog', { name: 'Keep your profile draft?' }).getByRole('button', { name: 'Discard changes' }).click();
  assert.equal(await page.locator('main h1').textContent(), 'The community, connected.');
  await friends.click();
  await page.locator('main h1').filter({ hasNotText: 'The community, connected.' }).waitFor();
  await close();
  await community.disconnect();
});

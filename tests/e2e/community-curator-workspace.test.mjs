// The curator workspace and the curators' review against the real launcher and the fake curators
// and creators areas: enabling a guide, a recommendation that needs its tested version, submission
// from the keyboard, a newer saved revision that holds the form, the page submission that waits
// for an approved recommendation, the branding choice saved on the curator page, the creators
// connection the branding and team tools need, and the moderators' queues.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { ACCOUNTS, screenshotBoth, startCommunity } from './community/session.mjs';
import { addCreators } from './community/fake-creators.mjs';
import { addCreatorWorkspace } from './community/fake-creator-workspace.mjs';
import { addCurators } from './community/fake-curators.mjs';
import { waitFor } from './harness.mjs';

let community;
let creators;
let workspace;
let curators;
let lantern;
let branded;
before(async () => {
  community = await startCommunity();
  creators = addCreators(community.service);
  workspace = addCreatorWorkspace(creators, { projects: ['openmw', 'shipwright', 'zelda64'] });
  curators = addCurators(community.service, { brandingMedia: creators.ctx.state.media });
  const space = (title, slug) => creators.addSpace({ title, slug, state: 'draft', members: [{ handle: 'ann-lee' }] });
  lantern = curators.addGuide({ id: space('Lantern Guide', 'lantern-guide'), slug: 'lantern-guide', title: 'Lantern Guide', enabled: false,
    guideState: 'private' });
  branded = curators.addGuide({ id: space('Brand Guide', 'brand-guide'), slug: 'brand-guide', title: 'Brand Guide', language: 'de',
    recommendations: [{ projectId: 'openmw', body: 'Morrowind as it should run on a modern desktop.' }] });
});
after(async () => {
  await community?.stop();
});

const changes = (action) => community.service.requests('POST', `/api/curators/${action}`).map((r) => r.body);
const tools = (page) => page.getByRole('group', { name: 'Curator workspace tools' });
async function openWorkspace(title) {
  await community.connect('A');
  const opened = await community.openPage('screen=curators');
  const { page } = opened;
  await page.getByRole('button', { name: 'Workspaces', exact: true }).click();
  await page.locator('.creator-card', { hasText: title }).getByRole('button').click();
  await page.getByRole('region', { name: 'Curator workspace' }).locator('.curator-workspace-heading').waitFor();
  return opened;
}

test('enabling a guide, writing a recommendation that needs its tested version, and submitting it from the keyboard', async () => {
  const { page, close } = await openWorkspace('Lantern Guide');
  await page.getByRole('heading', { name: 'Start with a private guide.' }).waitFor();
  assert.equal(await page.getByLabel('Guide name').inputValue(), 'Lantern Guide');
  assert.equal(await page.getByLabel('Curator address').inputValue(), 'lantern-guide');
  assert.equal(await tools(page).getByRole('button', { name: 'Settings' }).count(), 0);
  await page.getByLabel('Your focus').fill('Ports I would hand to a friend on a quiet evening.');
  await page.getByRole('button', { name: 'Enable private guide' }).click();
  await page.getByRole('heading', { name: 'Make a guide worth following.' }).waitFor();
  const [enable] = changes('enable');
  assert.equal(enable.spaceId, lantern);
  assert.equal(enable.spaceRevision, 1);
  assert.equal(enable.document.about, 'Ports I would hand to a friend on a quiet evening.');
  assert.equal(await page.getByRole('button', { name: 'Submit page for review' }).isDisabled(), true);
  await page.getByText('Write and submit your first recommendation in Recommendations. A curator page needs at least one approved recommendation before page review.').waitFor();

  // The tools switch from the keyboard.
  await tools(page).getByRole('button', { name: 'Page' }).focus();
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  await page.getByRole('heading', { name: 'A considered opinion, for each project.' }).waitFor();
  await page.getByText('Your first recommendation starts here.').waitFor();
  await page.getByRole('button', { name: '＋ Write recommendation' }).click();
  const editor = page.getByRole('dialog', { name: 'Write a recommendation' });
  await editor.getByLabel('Catalogue project').selectOption('openmw');
  await editor.getByLabel('Your verdict').selectOption('recommended');
  await editor.getByLabel('Recommendation', { exact: true }).fill('The engine runs the whole game with modern comforts.');
  await editor.getByText('52 / 1,000 characters').waitFor();
  await editor.getByLabel('Disclosure').selectOption('none');
  await editor.getByLabel('Have you tested this project?').selectOption('tested');
  await editor.getByRole('button', { name: 'Save private recommendation' }).click();
  // The empty tested version stops the form before anything is sent.
  assert.equal(await editor.getByLabel('Reported test version').evaluate((input) => input.validity.valueMissing), true);
  assert.deepEqual(changes('recommendation-save'), []);
  await editor.getByLabel('Reported test version').fill('0.49.0');
  await editor.getByRole('button', { name: 'Save private recommendation' }).click();
  await editor.waitFor({ state: 'detached' });
  const [saved] = changes('recommendation-save');
  assert.deepEqual(saved.document, { verdict: 'recommended', body: 'The engine runs the whole game with modern comforts.', fullReviewUrl: '',
    language: 'en', disclosure: 'none', testing: 'tested', testedVersion: '0.49.0' });
  assert.equal(saved.projectId, 'openmw');

  // Submitting: the consent box and the confirmation, keys only.
  await page.getByRole('button', { name: 'Submit recommendation' }).focus();
  await page.keyboard.press('Enter');
  const submit = page.getByRole('dialog', { name: 'Submit this recommendation?' });
  await submit.getByText('Reported test version: 0.49.0').waitFor();
  const confirm = submit.getByRole('button', { name: 'Submit for review' });
  assert.equal(await confirm.isDisabled(), true);
  await submit.getByLabel('I consent to publication of this exact recommendation, testing statement and disclosure.').focus();
  await page.keyboard.press('Space');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Submit for review');
  await page.keyboard.press('Enter');
  await submit.waitFor({ state: 'detached' });
  await page.locator('.curator-private-record .creator-kicker', { hasText: 'AWAITING REVIEW' }).waitFor();
  const [submitted] = changes('recommendation-submit');
  assert.equal(submitted.publicationConsent, true);
  assert.equal(submitted.revision, 1);
  await close();
});

test('a newer saved revision holds the form until loaded or kept; submission waits for an approved recommendation', async () => {
  const guide = curators.guide(lantern);
  const recommendation = curators.state.recommendations.find((r) => r.spaceId === lantern);
  recommendation.status = 'approved';
  curators.addRecommendation(lantern, { projectId: 'shipwright', body: 'Bring your own ROM; the build does the rest.', event: false });
  const { page, close } = await openWorkspace('Lantern Guide');
  await page.getByRole('heading', { name: 'Make a guide worth following.' }).waitFor();
  const submit = page.getByRole('button', { name: 'Submit page for review' });
  await waitFor(async () => submit.isEnabled(), 'submission once a recommendation is approved');

  // Featured picks are ordered with buttons, from the keyboard; the focus stays with the moved pick.
  for (const id of ['openmw', 'shipwright']) {
    await page.getByLabel('Add to featured recommendations').selectOption(id);
    await page.getByRole('button', { name: 'Add project' }).first().focus();
    await page.keyboard.press('Enter');
  }
  const picks = page.getByRole('group', { name: 'Featured recommendations' }).locator('li > span');
  assert.deepEqual(await picks.allTextContents(), ['OpenMW', 'Ship of Harkinian']);
  await page.getByRole('button', { name: 'Move OpenMW down' }).focus();
  await page.keyboard.press('Enter');
  assert.deepEqual(await picks.allTextContents(), ['Ship of Harkinian', 'OpenMW']);
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), 'Move OpenMW up');
  assert.equal(await submit.isDisabled(), true, 'a changed draft is saved before it is submitted');

  // Another editor saves meanwhile; the next check of the account brings the record.
  guide.revision += 1;
  guide.document = { ...guide.document, title: 'Lantern Guide, revised', tagline: 'Saved elsewhere.' };
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await page.getByText('A newer saved revision is available. Your draft is kept.').waitFor();
  assert.equal(await page.getByLabel('Guide name').isDisabled(), true);
  assert.equal(await page.getByRole('button', { name: 'Save private page' }).isDisabled(), true);
  await page.getByRole('button', { name: 'Review saved changes' }).click();
  const review = page.getByRole('dialog', { name: 'Review the saved revision' });
  await review.getByText('Lantern Guide, revised').waitFor();
  await review.getByText('Address: /curators/lantern-guide · Language: English · Accent: mint').waitFor();
  const keep = review.getByRole('button', { name: 'Keep my draft' });
  assert.equal(await keep.isDisabled(), true);
  await review.getByLabel('I reviewed this saved revision before keeping my own draft on it.').check();
  await keep.click();
  assert.equal(await page.getByLabel('Guide name').inputValue(), 'Lantern Guide');
  const kept = guide.revision;
  await page.getByRole('button', { name: 'Save private page' }).click();
  await waitFor(async () => changes('page-save').length === 1, 'the page save');
  const [save] = changes('page-save');
  assert.equal(save.revision, kept);
  assert.deepEqual(save.document.featured, ['shipwright', 'openmw']);
  await waitFor(async () => submit.isEnabled(), 'a saved draft may be submitted');
  await page.evaluate(() => window.scrollTo(0, 0));
  await screenshotBoth(page, 'curators-workspace');

  await submit.click();
  const dialog = page.getByRole('dialog', { name: 'Submit this exact page?' });
  await dialog.getByText('2 featured picks · 0 named lists').waitFor();
  await dialog.getByLabel('I consent to publication of this exact curator identity, branding and ordered lists with their approved recommendations.').check();
  await dialog.getByRole('button', { name: 'Submit page for review' }).click();
  await dialog.waitFor({ state: 'detached' });
  await page.getByRole('button', { name: 'Withdraw page submission' }).waitFor();
  const [pageSubmit] = changes('page-submit');
  assert.equal(pageSubmit.revision, guide.revision);
  assert.equal(pageSubmit.publicationConsent, true);
  await close();
});

test('the branding choice is saved on the curator page; without creators access the tools say what they need', async () => {
  workspace.addAsset(branded, { slot: 'logo' });
  let opened = await openWorkspace('Brand Guide');
  await tools(opened.page).getByRole('button', { name: 'Branding' }).click();
  const logo = opened.page.locator('.creator-media-grid > li', { hasText: 'Square logo' });
  await logo.getByRole('button', { name: 'Use on saved page' }).click();
  const attach = opened.page.getByRole('dialog', { name: 'Use this image on the draft?' });
  await attach.getByRole('button', { name: 'Save branding selection' }).click();
  await attach.waitFor({ state: 'detached' });
  const [save] = changes('page-save').filter((body) => body.spaceId === branded);
  const logoId = workspace.assets.find((a) => a.spaceId === branded && a.slot === 'logo').id;
  assert.equal(save.spaceRevision, 1);
  assert.equal(save.revision, 1);
  assert.equal(save.document.logoId, logoId);
  assert.equal(save.document.language, 'de');
  assert.equal(save.accountKey, ACCOUNTS.A.key);
  assert.equal(community.service.requests('POST', '/api/creators/space-save').length, 0);
  await opened.close();

  community.service.intercept('GET', '/api/creators/space', () => ({ status: 401, body: { error: 'Connect Creator workspace access first.', code: 'unauthorised' } }));
  opened = await openWorkspace('Brand Guide');
  for (const tool of ['Branding', 'Team']) {
    await tools(opened.page).getByRole('button', { name: tool }).click();
    await opened.page.getByText('Workspace and branding tools need an explicit Creator workspace connection in addition to Curators.').waitFor();
    await opened.page.getByRole('button', { name: 'Review workspace connection' }).waitFor();
  }
  community.service.release('GET', '/api/creators/space');
  await opened.close(['creator_request']);
});

test('moderators review pages and recommendations and restore held content', async () => {
  const heldId = curators.state.recommendations.find((r) => r.spaceId === branded).id;
  curators.state.queues.pages.push({ id: '0b7d7e4a-3c1f-4d5e-8a9b-1c2d3e4f5a6b', revision: 2, currentOwnerConsent: false,
    document: { ...curators.guide(branded).document, title: 'Brand Guide', about: 'Only the ports I replay.' } });
  curators.state.queues.recommendations.push({ id: '1c8e8f5b-4d20-4e6f-9bac-2d3e4f5a6b7c', revision: 1, slug: 'brand-guide',
    project: { id: 'openmw', title: 'OpenMW' }, document: { verdict: 'recommended', body: 'Morrowind as it should run on a modern desktop.',
      disclosure: 'none', testing: 'not-tested', testedVersion: '', fullReviewUrl: 'http://plain.example/review' } });
  curators.state.queues.hidden.push({ id: '2d9f9a6c-5e31-4f70-acbd-3e4f5a6b7c8d', revision: 3, spaceId: branded, recommendationId: heldId,
    project: { id: 'openmw', title: 'OpenMW' }, snapshot: { recommendation: { document: { body: 'Held text.' } } },
    context: { recommendationRevision: 5, recommendationHold: true } });
  const { page, close } = await openWorkspace('Brand Guide');
  await page.getByRole('button', { name: 'Review', exact: true }).click();
  await page.getByText('SELECTED PAGE SUBMISSION').waitFor();
  await page.getByText('The current owner no longer matches this publication consent. A new owner revision is required.').waitFor();
  assert.equal(await page.getByRole('button', { name: 'Approve page' }).isDisabled(), true);
  await screenshotBoth(page, 'curators-review-queue');

  const queues = page.getByRole('navigation', { name: 'Curator review queues' });
  await queues.getByRole('button', { name: 'Recommendations' }).click();
  await page.getByText('SELECTED RECOMMENDATION · brand-guide').waitFor();
  assert.equal(await page.locator('.curator-moderation a').count(), 0, 'an http review link stays text');

  await queues.getByRole('button', { name: 'Held content' }).click();
  await page.getByRole('button', { name: 'Restore selected content' }).click();
  const dialog = page.getByRole('dialog', { name: 'Restore the approved content?' });
  await dialog.getByLabel('Review note').fill('The hold was a mistake; the text is fine.');
  await dialog.getByLabel('I reviewed this selected revision and its effect on publication.').check();
  await dialog.getByRole('button', { name: 'Record reviewed decision' }).click();
  await page.getByText('No content is currently held.').waitFor();
  const [restore] = changes('moderate-recommendation');
  assert.equal(restore.recommendationId, heldId);
  assert.equal(restore.revision, 5);
  assert.equal(restore.decision, 'restore');
  await close();
});

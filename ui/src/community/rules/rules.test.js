import { describe, expect, it } from 'vitest';
import { canonicalJson, hashCreatorChange, hashCuratorChange, receiptText } from './canonicalJson.js';
import { validateCreatorChange } from './creatorChangeRules.js';
import { validateCuratorChange } from './curatorChangeRules.js';
import { emptyCuratorDocument, emptyStorefrontDocument, validateRecommendation, validateStorefrontDocument } from './documentRules.js';
import { checkCuratorLanguage, checkLine, checkPublicLink, checkStorefrontSlug, checkText } from './fieldRules.js';

const RK = '0f8fad5b-d9cb-469f-a165-70867728950e';
const SP = '7c9e6679-7425-40de-944b-e07fc1f90ae7';
const LIST = '16fd2706-8baf-433b-82eb-8c7fada847da';
const UP = '886313e1-3b8a-5372-9b90-0c9aee199e5d';
const LINK_REFUSAL = 'Use a public HTTPS evidence link without credentials, a custom port or a fragment. No passwords or private documents.';
const SLUG_REFUSAL = 'Use a unique 3–40 character storefront URL with letters, numbers or hyphens, starting with a letter.';

const storefront = (extra = {}) => ({ ...emptyStorefrontDocument(), slug: 'north-team', title: 'North Team', ...extra });
const list = (id, projects = ['openmw']) => ({ id, title: 'Best', projects });
const failure = (run) => {
  try {
    run();
  } catch (error) {
    return [error.message, error.status, error.code];
  }
  return 'passed';
};

describe('field rules', () => {
  it.each([
    ['two letters with spaces around them', () => checkLine('  ab  ', 'Storefront name', 2, 80), 'ab'],
    ['one letter', () => checkLine(' a ', 'Storefront name', 2, 80), 'Storefront name needs at least 2 characters.'],
    ['80 code points and overflowing spaces', () => checkLine(`${'é'.repeat(79)}😀   `, 'Storefront name', 2, 80), 'Storefront name must be text up to 80 characters.'],
    ['80 code points exactly', () => checkLine('😀'.repeat(80), 'Storefront name', 2, 80), '😀'.repeat(80)],
    ['a tab in a text', () => checkText('a\tb\r\nc', 'About', 0, 6000), 'a\tb\r\nc'],
    ['a tab in a line', () => checkLine('North\tTeam', 'Storefront name', 2, 80), 'Keep storefront name on one line.'],
    ['a control character', () => checkText('bell\u0007', 'About', 0, 6000), 'About must be text up to 6000 characters.'],
    ['a number for a text', () => checkText(12, 'About', 0, 6000), 'About must be text up to 6000 characters.'],
    [' Admin ', () => checkStorefrontSlug(' Admin '), SLUG_REFUSAL],
    [' dorvo ', () => checkStorefrontSlug(' dorvo '), SLUG_REFUSAL],
    ['two characters', () => checkStorefrontSlug('ab'), SLUG_REFUSAL],
    ['a final hyphen', () => checkStorefrontSlug('north-'), SLUG_REFUSAL],
    ['a mixed-case address', () => checkStorefrontSlug(' North-Team '), 'north-team'],
    ['no address', () => checkStorefrontSlug(null), 'Choose a storefront URL.'],
    ['https with :443', () => checkPublicLink('https://Example.org:443/a?b=1'), 'https://example.org/a?b=1'],
    ['port 8443', () => checkPublicLink('https://example.org:8443/a'), LINK_REFUSAL],
    ['a fragment', () => checkPublicLink('https://example.org/a#part'), LINK_REFUSAL],
    ['an empty fragment', () => checkPublicLink('https://example.org/a#'), LINK_REFUSAL],
    ['credentials', () => checkPublicLink('https://user:secret@example.org/'), LINK_REFUSAL],
    ['plain http', () => checkPublicLink('http://example.org/'), LINK_REFUSAL],
    ['0x7f.1', () => checkPublicLink('https://0x7f.1/'), LINK_REFUSAL],
    ['digits and dots', () => checkPublicLink('https://10.0.0.1/'), LINK_REFUSAL],
    ['a .local host', () => checkPublicLink('https://printer.local/'), LINK_REFUSAL],
    ['localhost', () => checkPublicLink('https://localhost/'), LINK_REFUSAL],
    ['an IPv6 host', () => checkPublicLink('https://[::1]/'), LINK_REFUSAL],
    ['white space', () => checkPublicLink('https://example.org/a b'), LINK_REFUSAL],
    ['EN-gb', () => checkCuratorLanguage('EN-gb'), 'en-GB'],
    ['zh-hans', () => checkCuratorLanguage('zh-hans'), 'zh-Hans'],
    ['english', () => checkCuratorLanguage('english'), 'Choose a specific curator language.'],
    ['five subtags', () => checkCuratorLanguage('en-aa-bb-cc-dd-ee'), 'Choose a specific curator language.'],
  ])('%s', (_, run, expected) => {
    let outcome;
    try {
      outcome = run();
    } catch (error) {
      outcome = error.message;
    }
    expect(outcome).toBe(expected);
  });
});

describe('storefront and recommendation drafts', () => {
  const ids = (n) => Array.from({ length: n }, (_, i) => `${String(i).padStart(8, '0')}-0000-4000-8000-000000000000`);
  const projects = ['zelda64', 'shipwright', 'openmw', 'devilutionx', 'starship', 'ghostship', 'paperboat', 'spaghettikart',
    'doukutsu-rs', 'rigelengine', 'openenroth', 'mario-64', 'gta-iv'];

  it.each([
    ['eight lists', { series: ids(8).map((id) => list(id)) }, 'passed'],
    ['nine lists', { series: ids(9).map((id) => list(id)) }, 'Create at most eight project lists.'],
    ['two lists with one id', { series: [list(LIST), list(LIST)] }, 'Give each project list a unique identifier.'],
    ['the same project in two lists', { series: [list(ids(2)[0], ['openmw']), list(ids(2)[1], ['openmw'])] }, 'passed'],
    ['a project twice in one list', { series: [list(LIST, ['openmw', 'openmw'])] }, 'A project can appear only once in each list.'],
    ['12 featured', { featured: projects.slice(0, 12) }, 'passed'],
    ['13 featured', { featured: projects }, 'Choose at most 12 featured projects.'],
    ['a project outside the catalogue', { featured: ['lantern-port'] }, 'Choose a catalogue project.'],
    ['an unknown colour', { color: 'teal' }, 'Choose a storefront colour.'],
    ['a list that is not an object', { series: ['openmw'] }, 'Review each project list.'],
  ])('%s', (_, extra, expected) => {
    const outcome = failure(() => validateStorefrontDocument(storefront(extra)));
    expect(outcome === 'passed' ? outcome : outcome[0]).toBe(expected);
  });

  it('refuses a list for a draft and keeps only the checked fields', () => {
    expect(failure(() => validateStorefrontDocument([]))).toEqual(['Review the storefront draft.', 400, 'request_failed']);
    expect(validateStorefrontDocument({ ...storefront({ series: [{ ...list(LIST), extra: 1 }] }), secret: 'x' }))
      .toEqual({ ...storefront(), series: [{ id: LIST, title: 'Best', description: '', projects: ['openmw'] }] });
  });

  const draft = { verdict: 'recommended', disclosure: 'none', testing: 'tested', testedVersion: '1.0', body: 'Runs well with the GOG data files.', language: 'en' };
  it.each([
    ['"tested" without a version', { testedVersion: '' }, 'Reported test version needs at least 1 characters.'],
    ['"not-tested" with a version', { testing: 'not-tested' }, 'A reported test version requires the Tested choice.'],
    ['no verdict', { verdict: '' }, 'Choose Recommended, Not recommended or Informational.'],
    ['a short body', { body: 'Good.' }, 'Recommendation needs at least 20 characters.'],
    ['an http review link', { fullReviewUrl: 'http://example.org/r' }, LINK_REFUSAL],
  ])('a recommendation with %s is refused', (_, extra, message) => {
    expect(failure(() => validateRecommendation({ ...draft, ...extra }))[0]).toBe(message);
  });
});

describe('change actions', () => {
  it('refuses unknown actions with 404 and checks the request key first', () => {
    expect(failure(() => validateCreatorChange('space-delete', {}))).toEqual(['Creator action not found.', 404, 'request_failed']);
    expect(failure(() => validateCuratorChange('delete', {}))).toEqual(['Curator action not found.', 404, 'request_failed']);
    expect(failure(() => validateCuratorChange('follow', []))[0]).toBe('Review the curator request.');
    expect(failure(() => validateCreatorChange('follow', { requestKey: RK.toUpperCase(), spaceId: SP }))[0]).toBe('Choose a current request identifier.');
  });

  it.each([
    ['curator credit at revision 0', () => validateCuratorChange('credit', { requestKey: RK, spaceId: SP, shareCredit: false, revision: 0 }), 'passed'],
    ['curator credit at revision -1', () => validateCuratorChange('credit', { requestKey: RK, spaceId: SP, shareCredit: true, revision: -1 }), 'Refresh your curator credit before changing it.'],
    ['a curator page at revision 0', () => validateCuratorChange('page-withdraw', { requestKey: RK, spaceId: SP, spaceRevision: 2, revision: 0 }), 'Refresh this creator record before changing it.'],
    ['a creator credit at revision 0', () => validateCreatorChange('credit', { requestKey: RK, spaceId: SP, revision: 0, shareCredit: true }), 'Refresh this creator record before changing it.'],
    ['a creator credit without a choice', () => validateCreatorChange('credit', { requestKey: RK, spaceId: SP, revision: 1 }), 'Choose your public team credit explicitly.'],
    ['a team without shared identity', () => validateCreatorChange('space-create', { requestKey: RK, kind: 'team', document: storefront() }), 'Review sharing your contact name and handle privately with current and future members of this team.'],
    ['a new storefront naming a logo', () => validateCreatorChange('space-create', { requestKey: RK, kind: 'individual', document: storefront({ logoId: LIST }) }), 'Save the storefront draft before uploading its branding.'],
    ['a claim with a private link', () => validateCreatorChange('claim-submit', { requestKey: RK, spaceId: SP, projectId: 'openmw', evidenceUrl: 'https://wiki.internal/x', evidence: 'x'.repeat(40) }), LINK_REFUSAL],
    ['a claim for a project outside the catalogue', () => validateCreatorChange('claim-submit', { requestKey: RK, spaceId: SP, projectId: 'lantern-port' }), 'Choose a catalogue project.'],
    ['a curator recommending outside the catalogue', () => validateCuratorChange('recommendation-save', { requestKey: RK, spaceId: SP, projectId: 'lantern-port' }), 'Choose a catalogue project.'],
    ['an accepted invitation without credit', () => validateCreatorChange('invite-respond', { requestKey: RK, invitationId: LIST, revision: 2, decision: 'accept', shareIdentity: true }), 'Choose your public team credit explicitly.'],
    ['a declined invitation', () => validateCreatorChange('invite-respond', { requestKey: RK, invitationId: LIST, revision: 2, decision: 'decline' }), 'passed'],
    ['an animated image', () => validateCreatorChange('media-upload', { requestKey: RK, spaceId: SP, slot: 'logo', image: 'data:image/gif;base64,R0lG', cropX: 1, cropY: 1 }), 'Choose a static PNG, JPEG or WebP image up to 1 MB.'],
    ['a crop past the edge', () => validateCreatorChange('media-upload', { requestKey: RK, spaceId: SP, slot: 'logo', image: 'data:image/png;base64,iVBO', cropX: 100.5, cropY: 1 }), 'Choose a crop inside the image.'],
    ['a report of stale content', () => validateCuratorChange('report', { requestKey: RK, spaceId: SP, contentVersion: 'abc', reason: 'x'.repeat(20) }), 'Refresh and review the selected public content.'],
    ['an unconsented submission', () => validateCuratorChange('recommendation-submit', { requestKey: RK, recommendationId: LIST, revision: 4 }), 'Explicitly consent to publication of this selected revision.'],
  ])('%s', (_, run, expected) => {
    const outcome = failure(run);
    expect(outcome === 'passed' ? outcome : outcome[0]).toBe(expected);
  });

  it('keeps the request key, never the account key, and trims and lower-cases on the way', () => {
    const change = validateCreatorChange('update-save', {
      requestKey: RK, accountKey: 'account-1', spaceId: SP, title: '  Version 2 is out ', body: ` ${'b'.repeat(20)} `, kind: 'release', extra: true,
    });
    expect(change).toEqual({ requestKey: RK, spaceId: SP, title: 'Version 2 is out', body: 'b'.repeat(20), projectId: '', kind: 'release' });
  });
});

describe('canonical JSON and receipt hashes', () => {
  it('writes members in UTF-16 key order without absent ones or white space', () => {
    const value = { b: 1, a: [1, 'x', null, undefined], B: true, é: 2, '😀': 3, '\uffff': 4, gone: undefined, n: { z: 0.1, y: 1e21, x: -0 } };
    expect(canonicalJson(value)).toBe('{"B":true,"a":[1,"x",null,null],"b":1,"n":{"x":0,"y":1e+21,"z":0.1},"é":2,"😀":3,"\uffff":4}');
    expect(canonicalJson('line\n"quoted"')).toBe('"line\\n\\"quoted\\""');
  });

  // Texts written by hand; their hashes computed outside this code.
  const GOLDEN = [
    ['creator', 'media-upload', { requestKey: RK, accountKey: 'a1', spaceId: SP, slot: 'logo', image: 'data:image/png;base64,iVBORw0KGgo=', cropX: 33.5, cropY: 0 },
      `{"action":"media-upload","cropX":33.5,"cropY":0,"image":"data:image/png;base64,iVBORw0KGgo=","requestKey":"${RK}","slot":"logo","spaceId":"${SP}"}`,
      '5fc9422f1e3f5a0caadd03d21512df18b76d9be0242e6a51b0cc6526f524d390'],
    ['curator', 'enable', { requestKey: RK, spaceId: SP, spaceRevision: 3, document: { ...emptyCuratorDocument(), slug: ' My-Guide ', title: '  Guide title ', tagline: 'x', color: 'rose', featured: ['zelda64'], language: 'EN-gb' } },
      `{"action":"enable","document":{"about":"","bannerId":"","color":"rose","featured":["zelda64"],"language":"en-GB","logoId":"","series":[],"slug":"my-guide","tagline":"x","title":"Guide title"},"requestKey":"${RK}","spaceId":"${SP}","spaceRevision":3}`,
      '66a085d7230414dba2c681a1e70fd7d8af0e3bcf712133f5228b6690182ff211'],
    ['creator', 'space-create', { requestKey: RK, accountKey: 'a1', kind: 'team', shareTeamIdentity: true, document: storefront({ about: 'Ports.\tTabbed', series: [list(LIST, ['openmw', 'shipwright'])] }) },
      `{"action":"space-create","document":{"about":"Ports.\\tTabbed","bannerId":"","color":"mint","featured":[],"logoId":"","series":[{"description":"","id":"${LIST}","projects":["openmw","shipwright"],"title":"Best"}],"slug":"north-team","tagline":"","title":"North Team"},"kind":"team","requestKey":"${RK}","shareTeamIdentity":true}`,
      'bd86312f5cc143e41e1b5d82234bbc77d8ea7314c4829620343fc34ebb4bda7f'],
    ['creator', 'report', { requestKey: RK, spaceId: SP, updateId: UP, contentVersion: '0123456789abcdef0123456789abcdef', reason: '  Spam links in this update body.  ' },
      `{"action":"report","contentVersion":"0123456789abcdef0123456789abcdef","reason":"Spam links in this update body.","requestKey":"${RK}","spaceId":"${SP}","updateId":"${UP}"}`,
      '0929672b495ce20630a5440c0e2bebf18c306e1e1be2789b5ae8fc099cf94bc4'],
    ['curator', 'recommendation-save', { requestKey: RK, spaceId: SP, projectId: 'devilutionx', document: { verdict: 'recommended', body: 'Runs well on my machine with the GOG data.', fullReviewUrl: 'https://Example.org:443/review', language: 'en', disclosure: 'none', testing: 'tested', testedVersion: '1.5.2' } },
      `{"action":"recommendation-save","document":{"body":"Runs well on my machine with the GOG data.","disclosure":"none","fullReviewUrl":"https://example.org/review","language":"en","testedVersion":"1.5.2","testing":"tested","verdict":"recommended"},"projectId":"devilutionx","requestKey":"${RK}","spaceId":"${SP}"}`,
      '35b6a5e06609fbbef87aa97566ab3c6f1597bf51240bba700d7a3cb390189c13'],
  ];

  it.each(GOLDEN)('hashes a %s %s change as its canonical text', async (area, action, payload, text, hash) => {
    const [validate, hashChange] = area === 'creator' ? [validateCreatorChange, hashCreatorChange] : [validateCuratorChange, hashCuratorChange];
    expect(receiptText(action, validate(action, payload))).toBe(text);
    expect(await hashChange(action, payload)).toBe(hash);
  });

  it('gives the same hash whatever the key order and padding, and none for read markers', async () => {
    const [, action, payload, , hash] = GOLDEN[3];
    const reordered = Object.fromEntries(Object.entries({ ...payload, reason: 'Spam links in this update body.' }).reverse());
    expect(await hashCreatorChange(action, reordered)).toBe(hash);
    expect(await hashCreatorChange('ack-update', { requestKey: RK, updateId: UP })).toBeNull();
    expect(await hashCuratorChange('ack', { requestKey: RK, eventId: UP })).toBeNull();
    await expect(hashCuratorChange('ack', { requestKey: RK })).rejects.toThrow('Choose a current published recommendation.');
  });
});

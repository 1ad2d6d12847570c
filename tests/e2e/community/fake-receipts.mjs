// Receipts of confirmed changes, for a fake area whose changes the page confirms: a change runs
// once per account and request key, its reply carries the action and the receipt hash of the
// normalised change (computed by the page's own rules, as the real service must), a repeated key
// answers with the saved reply, and the read action `request` finds a saved receipt by its key
// (404 until one is saved). `wrongHash` makes the next replies carry a hash that matches nothing,
// while the receipt saved for a later `request` stays the true one.
//
//   const receipts = receiptBook({ validate: validateCreatorChange, hashChange: hashCreatorChange,
//     granted: (account) => account?.grants.includes('creators'), notConnected: 'Connect …' });
//   routes['POST follow'] = receipts.change('follow', (req) => ({ status: 200, body: { following: true } }));
//   routes['GET request'] = receipts.lookup;
const json = (status, body) => ({ status, body });
const refusal = (status, error, code) => json(status, code ? { error, code } : { error });

export const WRONG_HASH = '0'.repeat(64);

export function receiptBook({ validate, hashChange, granted, notConnected }) {
  const saved = new Map();
  const keyOf = (account, requestKey) => `${account.key}:${requestKey}`;
  const book = {
    wrongHash: false,
    saved,
    /**
     * A change route: `work(req, ctx)` gets `req.change`, the normalised change, and answers;
     * a 2xx answer gets the receipt and is saved under the request key.
     */
    change(action, work) {
      return async (req, ctx) => {
        const { account, body } = req;
        if (!granted(account)) return refusal(401, notConnected, 'unauthorised');
        if (body.accountKey !== account.key) return refusal(409, 'Your account changed. Reload before saving.', 'account_changed');
        const key = keyOf(account, body.requestKey);
        if (saved.has(key)) return json(200, { ...saved.get(key), replayed: true });
        let change;
        let hash;
        try {
          change = validate(action, body);
          hash = await hashChange(action, body);
        } catch (error) {
          return refusal(error.status ?? 400, error.message, error.code);
        }
        const answer = await work({ ...req, change }, ctx);
        if (answer.status < 200 || answer.status > 299) return answer;
        const receipt = { ...answer.body, action, requestHash: hash };
        saved.set(key, receipt);
        return json(answer.status, book.wrongHash ? { ...receipt, requestHash: WRONG_HASH } : receipt);
      };
    },
    /** The `request` read action: the saved receipt of a request key. */
    lookup({ account, query }) {
      const receipt = account && saved.get(keyOf(account, query.key));
      return receipt ? json(200, { ...receipt, replayed: true }) : refusal(404, 'No saved change has this key yet.', 'not_found');
    },
  };
  return book;
}

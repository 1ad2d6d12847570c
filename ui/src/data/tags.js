// Personal tags as the user types them: comma-separated, case-insensitively unique.

export function parseTagList(text) {
  const order = [];
  const spelling = new Map();
  for (const piece of String(text ?? '').split(',')) {
    const tag = piece.trim();
    if (!tag) continue;
    const key = tag.toLowerCase();
    if (!spelling.has(key)) order.push(key);
    spelling.set(key, tag);
  }
  return order.map((key) => spelling.get(key));
}

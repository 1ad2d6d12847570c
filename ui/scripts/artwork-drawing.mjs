// Draws one game picture as SVG: a layered landscape whose palette, motifs and composition come
// from the game's art name, genre, original system and accent colour, always the same per input.

export function fnv1a(text) {
  let hash = 2166136261;
  for (const byte of Buffer.from(String(text), 'utf8')) {
    hash ^= byte;
    hash = Math.imul(hash, 16777619) >>> 0;
  }
  return hash >>> 0;
}

function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const W = 1600;
const H = 900;
const f = (n) => Math.round(n * 10) / 10;
const hsl = (h, s, l, a = 1) => (a === 1 ? `hsl(${f(((h % 360) + 360) % 360)} ${f(s)}% ${f(l)}%)` : `hsl(${f(((h % 360) + 360) % 360)} ${f(s)}% ${f(l)}% / ${a})`);

const GENRE_MOODS = [
  [/platform/, 'platformer', 200, 18],
  [/rac|kart|driv/, 'racing', 18, 40],
  [/role|rpg/, 'castle', 265, -30],
  [/adventure|open world|explor/, 'forest', 150, 20],
  [/shoot|fps|horror|survival/, 'neon', 190, 160],
  [/sim|tycoon|city|manage/, 'city', 205, 35],
  [/strateg|tactic/, 'hexes', 35, 80],
  [/rhythm|music/, 'rhythm', 300, 50],
  [/action|fight|beat/, 'crags', 10, 25],
];

function moodOf(genre) {
  const text = String(genre || '').toLowerCase();
  return GENRE_MOODS.find(([pattern]) => pattern.test(text)) || [null, 'lake', 220, 30];
}

function hueOfHex(hex) {
  const m = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(hex || '');
  if (!m) return null;
  const [r, g, b] = m.slice(1).map((x) => parseInt(x, 16) / 255);
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  if (max === min) return 0;
  const d = max - min;
  let h = max === r ? (g - b) / d + (g < b ? 6 : 0) : max === g ? (b - r) / d + 2 : (r - g) / d + 4;
  return h * 60;
}

function ridge(rand, base, amplitude, steps, roughness = 1) {
  const points = [];
  for (let i = 0; i <= steps; i += 1) {
    const x = (W / steps) * i;
    const y = base - amplitude * (0.35 + 0.65 * rand()) * (i % 2 ? roughness : 1);
    points.push([x, y]);
  }
  let d = `M0 ${H}L0 ${f(points[0][1])}`;
  for (let i = 1; i < points.length; i += 1) {
    const [px, py] = points[i - 1];
    const [x, y] = points[i];
    d += `Q${f(px + (x - px) / 2)} ${f(Math.min(py, y) - amplitude * 0.25 * rand())} ${f(x)} ${f(y)}`;
  }
  return `${d}L${W} ${H}Z`;
}

function stars(rand, count, maxY, colour) {
  let out = '';
  for (let i = 0; i < count; i += 1) {
    const r = rand() < 0.12 ? 2.6 : 1.2 + rand();
    out += `<circle cx="${f(rand() * W)}" cy="${f(rand() * maxY)}" r="${f(r)}" fill="${colour}" opacity="${f(0.35 + rand() * 0.6)}"/>`;
  }
  return out;
}

function clouds(rand, count, colour) {
  let out = '';
  for (let i = 0; i < count; i += 1) {
    const x = rand() * W;
    const y = 90 + rand() * 260;
    const s = 0.6 + rand() * 1.2;
    out += `<g opacity="${f(0.35 + rand() * 0.4)}" fill="${colour}"><ellipse cx="${f(x)}" cy="${f(y)}" rx="${f(90 * s)}" ry="${f(22 * s)}"/><ellipse cx="${f(x - 30 * s)}" cy="${f(y - 14 * s)}" rx="${f(44 * s)}" ry="${f(26 * s)}"/><ellipse cx="${f(x + 26 * s)}" cy="${f(y - 20 * s)}" rx="${f(38 * s)}" ry="${f(30 * s)}"/></g>`;
  }
  return out;
}

const MOTIFS = {
  platformer(rand, p) {
    const pick = rand();
    if (pick < 0.3) return MOTIFS.islands(rand, p);
    if (pick < 0.55) return MOTIFS.loops(rand, p);
    if (pick < 0.75) return MOTIFS.blocks(rand, p);
    return MOTIFS.platforms(rand, p);
  },
  islands(rand, p) {
    let out = '';
    for (let i = 0; i < 3; i += 1) {
      const x = 220 + i * 520 + rand() * 160;
      const y = 260 + rand() * 220;
      const w = 220 + rand() * 120;
      out += `<path d="M${f(x - w / 2)} ${f(y)}h${f(w)}l-${f(w * 0.2)} ${f(w * 0.5)}l-${f(w * 0.3)} ${f(w * 0.25)}l-${f(w * 0.3)} -${f(w * 0.3)}Z" fill="${p.dark}"/>`;
      out += `<rect x="${f(x - w / 2 - 6)}" y="${f(y - 14)}" width="${f(w + 12)}" height="28" rx="14" fill="${p.accent}"/>`;
      out += `<rect x="${f(x + w * 0.18)}" y="${f(y + 10)}" width="22" height="${f(620 - y)}" fill="${p.light}" opacity=".55"/>`;
      out += `<path d="M${f(x - 40)} ${f(y - 14)}v-70" stroke="${p.ink}" stroke-width="10"/><circle cx="${f(x - 40)}" cy="${f(y - 110)}" r="46" fill="${p.accent2}"/>`;
    }
    return out;
  },
  loops(rand, p) {
    const cx = 500 + rand() * 600;
    let out = `<circle cx="${f(cx)}" cy="470" r="190" stroke="${p.ink}" stroke-width="58" fill="none"/><circle cx="${f(cx)}" cy="470" r="190" stroke="${p.gold}" stroke-width="14" fill="none" stroke-dasharray="40 30"/>`;
    out += `<path d="M0 660H${W}" stroke="${p.ink}" stroke-width="70"/><path d="M0 640H${W}" stroke="${p.accent}" stroke-width="16"/>`;
    for (let i = 0; i < 8; i += 1) out += `<path d="M${f(i * 210 + 40)} 640v-${f(90 + rand() * 160)}" stroke="${p.dark}" stroke-width="14"/><circle cx="${f(i * 210 + 40)}" cy="${f(520 - rand() * 140)}" r="40" fill="${p.accent2}" opacity=".9"/>`;
    for (let c = 0; c < 6; c += 1) out += `<circle cx="${f(cx - 250 + c * 100)}" cy="560" r="15" fill="${p.gold}" stroke="${p.ink}" stroke-width="5"/>`;
    return out;
  },
  blocks(rand, p) {
    let out = '';
    const rowY = 360 + rand() * 120;
    for (let i = 0; i < 7; i += 1) {
      const x = 300 + i * 92;
      const q = i === 2 || i === 5;
      out += `<rect x="${f(x)}" y="${f(rowY)}" width="84" height="84" rx="8" fill="${q ? p.gold : p.accent2}" stroke="${p.ink}" stroke-width="8"/>`;
      out += q ? `<circle cx="${f(x + 42)}" cy="${f(rowY + 42)}" r="12" fill="${p.ink}"/>` : `<path d="M${f(x)} ${f(rowY + 42)}h84M${f(x + 42)} ${f(rowY)}v42" stroke="${p.ink}" stroke-width="5"/>`;
    }
    out += `<path d="M1150 ${H}V560h180v${H - 560}" fill="${p.accent}" stroke="${p.ink}" stroke-width="10"/><rect x="1130" y="520" width="220" height="70" rx="10" fill="${p.accent}" stroke="${p.ink}" stroke-width="10"/>`;
    out += `<path d="M0 ${H}V700Q200 560 400 700T800 700V${H}Z" fill="${p.mid}"/>`;
    return out;
  },
  platforms(rand, p) {
    let out = '';
    for (let i = 0; i < 5; i += 1) {
      const x = 120 + i * 300 + rand() * 120;
      const y = 330 + rand() * 260;
      const w = 150 + rand() * 130;
      out += `<rect x="${f(x)}" y="${f(y)}" width="${f(w)}" height="46" rx="16" fill="${p.dark}"/><rect x="${f(x)}" y="${f(y - 6)}" width="${f(w)}" height="22" rx="11" fill="${p.accent}"/>`;
      for (let c = 0; c < 3; c += 1) {
        out += `<circle cx="${f(x + w / 2 + (c - 1) * 42)}" cy="${f(y - 58 - (c % 2) * 14)}" r="14" fill="${p.gold}" stroke="${p.ink}" stroke-width="5"/>`;
      }
    }
    out += `<rect x="${f(1180 + rand() * 140)}" y="560" width="110" height="340" rx="12" fill="${p.accent2}" stroke="${p.ink}" stroke-width="8"/>`;
    return out;
  },
  racing(rand, p) {
    const horizon = 520;
    let out = `<path d="M760 ${horizon}L840 ${horizon}L1420 ${H}L180 ${H}Z" fill="${p.ink}" opacity=".92"/>`;
    out += `<path d="M760 ${horizon}L180 ${H}M840 ${horizon}L1420 ${H}" stroke="${p.gold}" stroke-width="10"/>`;
    for (let i = 0; i < 7; i += 1) {
      const t = i / 7;
      const y = horizon + (H - horizon) * t * t + 10;
      out += `<rect x="${f(796 - 6 * (1 + t * 5))}" y="${f(y)}" width="${f(12 * (1 + t * 5))}" height="${f(12 + 30 * t)}" fill="${p.light}" opacity=".85"/>`;
    }
    for (let i = 0; i < 14; i += 1) {
      const y = 560 + rand() * 300;
      out += `<path d="M${f(rand() * 500)} ${f(y)}h${f(140 + rand() * 200)}" stroke="${p.light}" stroke-width="4" stroke-linecap="round" opacity=".35"/>`;
    }
    return out;
  },
  castle(rand, p) {
    const x = 900 + rand() * 300;
    let out = `<path d="M${f(x - 260)} ${H}L${f(x - 180)} 600Q${f(x)} 520 ${f(x + 200)} 600L${f(x + 300)} ${H}Z" fill="${p.dark}"/>`;
    const towers = [[-130, 330, 70], [-40, 250, 90], [70, 300, 80], [150, 380, 60]];
    for (const [dx, top, w] of towers) {
      const tx = x + dx;
      out += `<rect x="${f(tx)}" y="${top}" width="${w}" height="${620 - top}" fill="${p.ink}"/>`;
      out += `<path d="M${f(tx - 10)} ${top}L${f(tx + w / 2)} ${top - 90}L${f(tx + w + 10)} ${top}Z" fill="${p.accent}"/>`;
      out += `<rect x="${f(tx + w / 2 - 9)}" y="${top + 50}" width="18" height="34" rx="9" fill="${p.gold}"/>`;
    }
    for (let i = 0; i < 6; i += 1) {
      out += `<path d="M${f(200 + rand() * 500)} ${f(200 + rand() * 160)}q14-12 28 0q14-12 28 0" stroke="${p.ink}" stroke-width="5" fill="none" stroke-linecap="round"/>`;
    }
    return out;
  },
  forest(rand, p) {
    let out = '';
    for (let row = 0; row < 3; row += 1) {
      const base = 660 + row * 90;
      const shade = [p.mid, p.dark, p.ink][row];
      for (let i = 0; i < 14 - row * 3; i += 1) {
        const x = rand() * W;
        const h = 220 + rand() * 180 + row * 40;
        out += `<path d="M${f(x)} ${f(base - h)}L${f(x + h * 0.28)} ${base}H${f(x - h * 0.28)}Z" fill="${shade}"/>`;
      }
    }
    out += `<path d="M1080 560h150v-200l-75-60-75 60Z" fill="${p.ink}" opacity=".8"/><rect x="1130" y="460" width="50" height="100" rx="25" fill="${p.gold}" opacity=".85"/>`;
    return out;
  },
  neon(rand, p) {
    let out = '';
    for (let i = 0; i < 9; i += 1) {
      const x = i * 190 + rand() * 60;
      const h = 260 + rand() * 320;
      out += `<rect x="${f(x)}" y="${f(620 - h)}" width="${f(90 + rand() * 70)}" height="${f(h)}" fill="${p.ink}"/>`;
      for (let k = 0; k < 5; k += 1) out += `<rect x="${f(x + 14)}" y="${f(640 - h + k * 46)}" width="50" height="8" fill="${k % 2 ? p.accent : p.accent2}" opacity=".8"/>`;
    }
    for (let i = 0; i <= 16; i += 1) out += `<path d="M800 620L${f(i * 100)} ${H}" stroke="${p.accent}" stroke-width="3" opacity=".5"/>`;
    for (let i = 0; i < 5; i += 1) out += `<path d="M0 ${f(640 + i * i * 14)}H${W}" stroke="${p.accent}" stroke-width="3" opacity=".45"/>`;
    out += `<path d="M300 620L520 120L560 120L360 620Z" fill="${p.light}" opacity=".08"/><path d="M1200 620L1050 90L1090 90L1260 620Z" fill="${p.light}" opacity=".08"/>`;
    return out;
  },
  city(rand, p) {
    let out = '';
    for (let i = 0; i < 12; i += 1) {
      const x = i * 135 + rand() * 30;
      const h = 160 + rand() * 260;
      out += `<rect x="${f(x)}" y="${f(660 - h)}" width="${f(110 + rand() * 30)}" height="${f(h + 10)}" rx="6" fill="${i % 2 ? p.dark : p.mid}"/>`;
      for (let k = 0; k < Math.floor(h / 60); k += 1) {
        out += `<rect x="${f(x + 18)}" y="${f(690 - h + k * 60)}" width="26" height="22" rx="3" fill="${p.gold}" opacity="${f(0.4 + rand() * 0.5)}"/><rect x="${f(x + 62)}" y="${f(690 - h + k * 60)}" width="26" height="22" rx="3" fill="${p.gold}" opacity="${f(0.3 + rand() * 0.5)}"/>`;
      }
    }
    out += `<path d="M-20 600C200 300 380 300 520 520S860 720 1000 420S1400 260 1640 560" stroke="${p.accent}" stroke-width="14" fill="none"/>`;
    out += `<path d="M-20 620C200 320 380 320 520 540S860 740 1000 440S1400 280 1640 580" stroke="${p.ink}" stroke-width="6" fill="none" stroke-dasharray="4 26"/>`;
    return out;
  },
  hexes(rand, p) {
    let out = '';
    const r = 64;
    for (let row = 0; row < 5; row += 1) {
      for (let col = 0; col < 15; col += 1) {
        const cx = col * r * 1.75 + (row % 2 ? r * 0.87 : 0);
        const cy = 560 + row * r * 1.5 * 0.6;
        let d = '';
        for (let k = 0; k < 6; k += 1) {
          const a = (Math.PI / 3) * k + Math.PI / 6;
          d += `${k ? 'L' : 'M'}${f(cx + r * Math.cos(a))} ${f(cy + r * 0.6 * Math.sin(a))}`;
        }
        const pick = rand();
        const fill = pick < 0.15 ? p.accent : pick < 0.3 ? p.accent2 : pick < 0.65 ? p.mid : p.dark;
        out += `<path d="${d}Z" fill="${fill}" stroke="${p.ink}" stroke-width="4"/>`;
      }
    }
    for (let i = 0; i < 4; i += 1) {
      const x = 200 + rand() * 1200;
      const y = 560 + rand() * 200;
      out += `<path d="M${f(x)} ${f(y)}v-90" stroke="${p.ink}" stroke-width="6"/><path d="M${f(x)} ${f(y - 90)}h54l-14 16 14 16h-54Z" fill="${p.gold}" stroke="${p.ink}" stroke-width="4"/>`;
    }
    return out;
  },
  rhythm(rand, p) {
    let out = '';
    for (let i = 0; i < 5; i += 1) out += `<circle cx="800" cy="470" r="${120 + i * 90}" stroke="${i % 2 ? p.accent : p.accent2}" stroke-width="6" fill="none" opacity="${f(0.55 - i * 0.08)}"/>`;
    for (let i = 0; i < 32; i += 1) {
      const h = 40 + rand() * 300;
      out += `<rect x="${f(i * 50 + 8)}" y="${f(760 - h)}" width="34" height="${f(h)}" rx="10" fill="${i % 3 ? p.accent : p.gold}" opacity=".85"/>`;
    }
    for (let i = 0; i < 4; i += 1) {
      const x = 160 + rand() * 1280;
      const y = 160 + rand() * 260;
      out += `<g fill="${p.light}"><ellipse cx="${f(x)}" cy="${f(y)}" rx="22" ry="16" transform="rotate(-20 ${f(x)} ${f(y)})"/><rect x="${f(x + 15)}" y="${f(y - 90)}" width="8" height="90"/></g>`;
    }
    return out;
  },
  crags(rand, p) {
    let out = '';
    for (let i = 0; i < 7; i += 1) {
      const x = rand() * W;
      const h = 200 + rand() * 320;
      out += `<path d="M${f(x - 120)} ${H}L${f(x - 30)} ${f(H - h)}L${f(x + 40)} ${f(H - h + 60)}L${f(x + 140)} ${H}Z" fill="${i % 2 ? p.ink : p.dark}"/>`;
    }
    for (let i = 0; i < 8; i += 1) out += `<path d="M800 450L${f(i * 230 - 20)} -20" stroke="${p.light}" stroke-width="${f(20 + rand() * 40)}" opacity=".06"/>`;
    return out;
  },
  lake(rand, p) {
    let out = `<rect x="0" y="610" width="${W}" height="290" fill="${p.mid}" opacity=".8"/>`;
    for (let i = 0; i < 10; i += 1) {
      const y = 640 + i * 24;
      out += `<path d="M${f(500 + rand() * 200)} ${y}h${f(260 + rand() * 300)}" stroke="${p.light}" stroke-width="4" stroke-linecap="round" opacity="${f(0.15 + rand() * 0.25)}"/>`;
    }
    return out;
  },
};

/** The SVG text of one picture. `variant` tells card and scene art apart. */
export function drawArtwork({ slug, genre, original, color, variant = 'card' }) {
  const seed = fnv1a(`${slug}:${variant}`);
  const rand = random(seed);
  const [, motif, genreHue, shift] = moodOf(genre);
  const accentHue = hueOfHex(color);
  const hue = (accentHue ?? genreHue + (fnv1a(slug) % 170) - 85) + (fnv1a(original || '') % 30) - 15;
  const night = motif === 'neon' || motif === 'rhythm' || rand() < 0.35;
  const p = {
    skyTop: hsl(hue + shift, 55, night ? 10 : 34),
    skyMid: hsl(hue + shift / 2, 60, night ? 22 : 55),
    skyLow: hsl(hue - shift, 75, night ? 42 : 74),
    far: hsl(hue + 10, 35, night ? 20 : 48),
    mid: hsl(hue + 20, 40, night ? 16 : 36),
    dark: hsl(hue + 25, 45, night ? 11 : 24),
    ink: hsl(hue + 30, 45, 7),
    accent: hsl(hue + 150, 70, 60),
    accent2: hsl(hue - 120, 70, 58),
    gold: hsl(44, 90, 66),
    light: hsl(hue, 40, 92),
  };
  const sunX = 250 + rand() * 1100;
  const sunY = 170 + rand() * 200;
  const sunR = 70 + rand() * 70;
  const body = [
    `<defs>`,
    `<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="${p.skyTop}"/><stop offset=".55" stop-color="${p.skyMid}"/><stop offset="1" stop-color="${p.skyLow}"/></linearGradient>`,
    `<radialGradient id="glow"><stop offset="0" stop-color="${p.light}" stop-opacity=".9"/><stop offset=".35" stop-color="${p.skyLow}" stop-opacity=".5"/><stop offset="1" stop-color="${p.skyLow}" stop-opacity="0"/></radialGradient>`,
    `<radialGradient id="vignette" cx=".5" cy=".45" r=".75"><stop offset=".55" stop-color="#000" stop-opacity="0"/><stop offset="1" stop-color="#000" stop-opacity=".55"/></radialGradient>`,
    `</defs>`,
    `<rect width="${W}" height="${H}" fill="url(#sky)"/>`,
    night ? stars(rand, 120, 520, p.light) : clouds(rand, 6, p.light),
    `<circle cx="${f(sunX)}" cy="${f(sunY)}" r="${f(sunR * 3)}" fill="url(#glow)"/>`,
    `<circle cx="${f(sunX)}" cy="${f(sunY)}" r="${f(sunR)}" fill="${night ? p.light : p.gold}" opacity="${night ? 0.85 : 0.95}"/>`,
    `<path d="${ridge(rand, 560, 260, 9, 0.6)}" fill="${p.far}" opacity=".85"/>`,
    `<path d="${ridge(rand, 650, 180, 12, 0.8)}" fill="${p.mid}"/>`,
    MOTIFS[motif](rand, p),
    `<path d="${ridge(rand, 860, 90, 8, 0.9)}" fill="${p.ink}" opacity=".9"/>`,
    `<rect width="${W}" height="${H}" fill="url(#vignette)"/>`,
  ].join('');
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${W}" height="${H}" viewBox="0 0 ${W} ${H}">${body}</svg>`;
}

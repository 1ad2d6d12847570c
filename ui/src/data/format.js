// Text forms of sizes, play time and clock times shared by the screens.

export function formatPlaytime(seconds = 0) {
  const s = Number(seconds) || 0;
  if (s < 60) return s > 0 ? '< 1 min' : 'Not played';
  if (s < 3600) return `${Math.floor(s / 60)} min`;
  return `${(s / 3600).toFixed(1)} hrs`;
}

export function formatBytes(bytes = 0) {
  const b = Number(bytes) || 0;
  if (b < 1024) return `${b} B`;
  if (b < 1024 ** 2) return `${(b / 1024).toFixed(1)} KB`;
  if (b < 1024 ** 3) return `${(b / 1024 ** 2).toFixed(1)} MB`;
  return `${(b / 1024 ** 3).toFixed(2)} GB`;
}

const two = (n) => String(n).padStart(2, '0');

export function minutesToClock(minutes) {
  const m = Math.max(0, Math.floor(Number(minutes) || 0));
  return `${two(Math.floor(m / 60))}:${two(m % 60)}`;
}

export function clockToMinutes(text) {
  const match = /^(\d{1,2}):(\d{2})$/.exec(String(text ?? '').trim());
  if (!match) return 0;
  return Number(match[1]) * 60 + Number(match[2]);
}

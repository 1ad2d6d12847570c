import { defineConfig } from 'vite';

// The page is served from the launcher's embedded asset table under a strict content-security
// policy: no inline script, no external request. Relative asset paths keep it working from any
// origin the host gives it.
export default defineConfig({
  base: './',
  esbuild: { jsx: 'automatic' },
  build: {
    target: 'es2022',
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 2000,
    emptyOutDir: true,
  },
  test: {
    include: ['src/**/*.test.js', 'scripts/**/*.test.js'],
    environment: 'node',
    // Rendering tests share the machine with builds; a slow first mount is not a failure. The
    // bounds only end a test that hangs, far above what a loaded two-core machine needs.
    testTimeout: 120000,
    hookTimeout: 120000,
  },
});

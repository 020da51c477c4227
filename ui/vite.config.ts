import { availableParallelism } from "node:os";
import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

// The native shell embeds every file of dist/ and serves it from memory, so the
// output is kept to a known set: the page, the script bundle and the files of the
// screens it reads later (import()), one style sheet, the two Latin web fonts and
// the logo. scripts/check-dist.mjs guards that set.

const FONT_FILES: Record<string, string> = {
  "golos-text-latin-wght-normal.woff2": "golos-text-latin",
  "unbounded-latin-wght-normal.woff2": "unbounded-latin",
};

function assetFileNames(asset: { names: readonly string[] }): string {
  for (const name of asset.names) {
    const stem = FONT_FILES[name];
    if (stem) return `assets/${stem}-[hash][extname]`;
    // The one style sheet is named after the page's script, as the shell expects.
    if (name.endsWith(".css")) return "assets/index-[hash][extname]";
  }
  return "assets/[name]-[hash][extname]";
}

export default defineConfig({
  plugins: [react(), tailwindcss()],
  base: "/",
  publicDir: false,
  server: {
    host: "127.0.0.1",
    port: 1430,
    strictPort: true,
  },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    sourcemap: false,
    assetsInlineLimit: 0,
    // One style sheet for every screen; a screen's file is read by import() alone.
    cssCodeSplit: false,
    modulePreload: false,
    rolldownOptions: {
      output: {
        entryFileNames: "assets/[name]-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames,
      },
    },
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}", "scripts/**/*.test.mjs"],
    setupFiles: ["./src/test/setup.ts"],
    restoreMocks: true,
    // Each file in a context of its own within a worker that stays: the page's set-up (jsdom)
    // is loaded once per worker, not once per file, where it was most of a file's time (on two
    // cores the files took 110 s in all, and 31 s so). A file's modules are still its own.
    pool: "vmThreads",
    // A file's time waits as well as computes: on a machine of two cores three files side by
    // side finish sooner than the one the default leaves it.
    maxWorkers: Math.max(3, availableParallelism() - 1),
    // A test's time limit catches a test that hangs, never a slow machine: under a heavy load a
    // test of many renders has taken more than vitest's 5 s.
    testTimeout: 30_000,
  },
});

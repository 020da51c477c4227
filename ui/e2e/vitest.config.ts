import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

// Browser scenarios against the built page (dist/), with a scripted shell
// bridge in place of the native side.
export default defineConfig({
  root: fileURLToPath(new URL("..", import.meta.url)),
  test: {
    environment: "node",
    include: ["e2e/**/*.e2e.ts"],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});

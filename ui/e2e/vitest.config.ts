import { availableParallelism } from "node:os";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";
import { BaseSequencer, type TestSpecification } from "vitest/node";

/** The per-size halves of the big tables (name-1280.e2e.ts) are small files that run longest. */
const longest = (file: TestSpecification) => /-\d+\.e2e\.ts$/.test(file.moduleId);

// The files run longest first, so no long one is left to start last. Vitest knows a file's time
// only from an earlier run on this machine, and with none it starts the larger files first: the
// big tables' small per-size files would start last.
class LongestFirst extends BaseSequencer {
  override async sort(files: TestSpecification[]): Promise<TestSpecification[]> {
    const sorted = await super.sort(files);
    return [...sorted.filter(longest), ...sorted.filter((file) => !longest(file))];
  }
}

// Browser scenarios against the built page (dist/), with a scripted shell
// bridge in place of the native side. The files run side by side, each with a
// browser, a profile folder and a server port of its own; the scenarios wait for
// what a person waits for, so a loaded machine only makes them slower.
export default defineConfig({
  root: fileURLToPath(new URL("..", import.meta.url)),
  test: {
    environment: "node",
    include: ["e2e/**/*.e2e.ts"],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    // A poll waits as a person does, for what the page shows, also on a machine busy with the
    // other files: it ends as soon as the page shows it.
    expect: { poll: { timeout: 15_000 } },
    fileParallelism: true,
    maxWorkers: Math.max(2, availableParallelism() - 2),
    sequence: { sequencer: LongestFirst },
  },
});

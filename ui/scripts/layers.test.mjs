// The layers' lint rules on small sources laid where a file of src/ would be:
// an import upward, into an area its layer does not let it use, or round
// through another file fails; an import downward passes. And the table holds
// every folder of src/, so none escapes the rules.

import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { ESLint } from "eslint";
import tseslint from "typescript-eslint";
import { describe, expect, it } from "vitest";
import { folders, layerRules, unlistedFolders } from "../eslint.layers.js";

const ui = resolve(import.meta.dirname, "..");

const eslint = new ESLint({
  cwd: ui,
  overrideConfigFile: true,
  overrideConfig: [{ files: ["**/*.{ts,tsx}"], languageOptions: { parser: tseslint.parser } }, ...layerRules()],
});

/** The rules that fail on `code` as the file `path` of ui/. */
async function failures(path, code) {
  const [result] = await eslint.lintText(code, { filePath: resolve(ui, path) });
  return result.messages.map((m) => m.ruleId ?? m.message);
}

describe("the layers' lint", () => {
  it.each([
    ["an area importing the shell", "src/orders/Probe.tsx", 'import { Shell } from "../shell/Shell";', ["import/no-restricted-paths"]],
    [
      "a provider importing an area",
      "src/board/Probe.ts",
      'import { OrdersScreen } from "../orders/OrdersScreen";',
      ["import/no-restricted-paths"],
    ],
    [
      "the contract importing an area",
      "src/ipc/Probe.ts",
      'import { countMenu } from "../menu/menuModel";',
      ["import/no-restricted-paths"],
    ],
    [
      "the dictionary importing an area's texts",
      "src/i18n/Probe.ts",
      'import { MENU_TEXTS } from "../menu/texts";',
      ["import/no-restricted-paths"],
    ],
    [
      "an area importing one it does not use",
      "src/menu/Probe.tsx",
      'import { StaffScreen } from "../staff/StaffScreen";',
      ["import/no-restricted-paths"],
    ],
    [
      "the used area importing its user",
      "src/orders/Probe.tsx",
      'import { Dashboard } from "../dashboard/Dashboard";',
      ["import/no-restricted-paths"],
    ],
    ["a folder importing the start", "src/shell/Probe.tsx", 'import App from "../App";', ["import/no-restricted-paths"]],
    [
      "an area importing a test helper",
      "src/orders/Probe.tsx",
      'import { makeOrder } from "../test/orders";',
      ["import/no-restricted-paths"],
    ],
    ["an area importing one it uses", "src/dashboard/Probe.tsx", 'import { BoardBanners } from "../orders/BoardBanners";', []],
    [
      "an area importing a provider and the rules",
      "src/orders/Probe.tsx",
      'import { useBoard } from "../board/BoardProvider";\nimport { orderLabel } from "../lib/orderRules";',
      [],
    ],
    ["the shell importing a screen", "src/shell/Probe.tsx", 'import { MenuScreen } from "../menu/MenuScreen";', []],
    ["a test importing from above", "src/orders/Probe.test.tsx", 'import { Shell } from "../shell/Shell";', []],
  ])(
    "%s: %j",
    async (_, path, code, expected) => {
      expect(await failures(path, code)).toEqual(expected);
    },
    30_000,
  );

  it("fails on two files importing each other round", async () => {
    // The order rules import the formatting; formatting that imported them back would close a round.
    const code = 'import { orderLabel } from "./orderRules";\nexport const label = orderLabel;\n';
    expect(await failures("src/lib/format.ts", code)).toContain("import/no-cycle");
  }, 30_000);

  it("refuses a layer table in which two folders use each other or a folder uses another layer", () => {
    expect(() => folders([{ a: ["b"], b: ["a"] }])).toThrow("a and b name each other");
    expect(() => folders([{ a: [] }, { b: ["a"] }])).toThrow("b uses a, which is not of its layer");
    expect(() => folders([{ a: [], b: ["a"] }])).not.toThrow();
  });

  it("holds every folder of src/ but the assets and the tests' helpers", () => {
    expect(unlistedFolders()).toEqual([]);
  });

  it("names the folders a table leaves out", () => {
    const src = mkdtempSync(join(tmpdir(), "layers-"));
    try {
      for (const name of ["assets", "test", "orders", "probe", "extra"]) mkdirSync(join(src, name));
      expect(unlistedFolders(src, [{ orders: [] }])).toEqual(["extra", "probe"]);
    } finally {
      rmSync(src, { recursive: true });
    }
  });
});

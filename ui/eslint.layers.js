// The interface's folders in layers, low to high. A folder imports only folders
// of lower layers, and of its own layer only those it names in `uses` (one way:
// two folders never name each other). The files at the top of src/ (the start,
// the root component and the joined dictionary) sit above every folder.
// `layerRules` turns this into zones of `import/no-restricted-paths` for the
// interface's own files (not its tests); `import/no-cycle` keeps any two files
// from importing each other round. eslint.config.js and the lint's own test
// (scripts/layers.test.mjs) use it.

import { readdirSync } from "node:fs";
import { resolve } from "node:path";
import { createNodeResolver, importX } from "eslint-plugin-import-x";

export const LAYERS = [
  // The dictionary's mechanics.
  { i18n: [] },
  // The command and event contract with every record type, one file per area.
  { ipc: [] },
  // Shared pure rules (the order rules, time and money formatting) and small hooks.
  { lib: [] },
  // Shared components, and the dashboard's widgets built from them.
  { components: [], widgets: ["components"] },
  // The providers: the session, the board, the navigation, printing and updates.
  { session: [], board: ["session"], navigation: [], printing: ["board"], updates: ["board"] },
  // The areas' screens.
  {
    settings: [],
    orders: ["settings"],
    dashboard: ["orders", "reports"],
    menu: [],
    reports: [],
    restaurant: [],
    staff: [],
  },
  // The shell: layout and the sections registry; it alone imports the screens.
  { shell: [] },
];

/** The folders of src/ that belong to no layer: the pictures and fonts, and the tests' helpers. */
export const OUTSIDE_LAYERS = ["assets", "test"];

/** The folders of `src` the layers leave out; a new folder must take its place in them. */
export function unlistedFolders(src = resolve(import.meta.dirname, "src"), layers = LAYERS) {
  const all = folders(layers);
  return readdirSync(src, { withFileTypes: true })
    .filter((e) => e.isDirectory() && !OUTSIDE_LAYERS.includes(e.name) && !all.has(e.name))
    .map((e) => e.name)
    .sort();
}

/** Every folder with its layer's index and the folders of its own layer it may import. */
export function folders(layers = LAYERS) {
  const all = new Map();
  layers.forEach((layer, index) => {
    for (const [name, uses] of Object.entries(layer)) all.set(name, { layer: index, uses });
  });
  for (const [name, { layer, uses }] of all) {
    for (const used of uses) {
      const other = all.get(used);
      if (!other || other.layer !== layer) throw new Error(`${name} uses ${used}, which is not of its layer`);
      if (other.uses.includes(name)) throw new Error(`${name} and ${used} name each other`);
    }
  }
  return all;
}

/**
 * The zones of `no-restricted-paths`: for each folder, every folder above it,
 * every folder of its layer it does not use, the files at the top of src/ and
 * the test helpers.
 */
export function layerZones(src = resolve(import.meta.dirname, "src"), layers = LAYERS) {
  const all = folders(layers);
  const topFiles = readdirSync(src, { withFileTypes: true })
    .filter((e) => e.isFile() && /\.tsx?$/.test(e.name) && !/\.test\.tsx?$/.test(e.name))
    .map((e) => `./src/${e.name}`);
  return [...all].map(([name, { layer, uses }]) => ({
    target: `./src/${name}`,
    from: [
      ...[...all]
        .filter(([other, o]) => other !== name && (o.layer > layer || (o.layer === layer && !uses.includes(other))))
        .map(([other]) => `./src/${other}`),
      ...topFiles,
      "./src/test",
    ],
    message: `${name} sits below what it imports here (ui/eslint.layers.js lists the layers).`,
  }));
}

/** The lint configuration of the layers: the zones and the ban on import cycles. */
export function layerRules(src = resolve(import.meta.dirname, "src")) {
  return [
    {
      files: ["src/**/*.{ts,tsx}"],
      plugins: { import: importX },
      settings: {
        "import-x/extensions": [".ts", ".tsx", ".js", ".mjs"],
        "import-x/parsers": { "@typescript-eslint/parser": [".ts", ".tsx"] },
        "import-x/resolver-next": [createNodeResolver({ extensions: [".ts", ".tsx", ".js", ".mjs"] })],
      },
      rules: {
        "import/no-cycle": ["error", { ignoreExternal: true }],
      },
    },
    {
      files: ["src/**/*.{ts,tsx}"],
      ignores: ["src/**/*.test.{ts,tsx}", "src/test/**"],
      rules: {
        "import/no-restricted-paths": ["error", { basePath: resolve(src, ".."), zones: layerZones(src) }],
      },
    },
  ];
}

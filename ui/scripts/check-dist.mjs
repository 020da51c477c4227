#!/usr/bin/env node
// Verifies the build output before the native build embeds it. The shell serves
// exactly these files from memory (the six the page is made of, and the files of
// the screens its script reads later), and the scripts' hashes go into the content
// security policy, so anything extra, missing or inline is a fault.
//
//   node scripts/check-dist.mjs [dist-folder]

import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

const TAG = "[A-Za-z0-9_-]{8}";

export const EXPECTED = [
  { role: "page", re: /^index\.html$/ },
  { role: "script", re: new RegExp(`^assets/index-${TAG}\\.js$`) },
  { role: "style", re: new RegExp(`^assets/index-${TAG}\\.css$`) },
  { role: "body font", re: new RegExp(`^assets/golos-text-latin-${TAG}\\.woff2$`) },
  { role: "display font", re: new RegExp(`^assets/unbounded-latin-${TAG}\\.woff2$`) },
  { role: "logo", re: new RegExp(`^assets/tavrena-icon-256-${TAG}\\.png$`) },
];

/** The files of the screens the script reads later with import(): any number of them. */
export const SCREEN_SCRIPT = new RegExp(`^assets/(?!index-)[A-Za-z][A-Za-z0-9_-]*-${TAG}\\.js$`);

function listFiles(dir) {
  const out = [];
  const walk = (d) => {
    for (const entry of readdirSync(d, { withFileTypes: true })) {
      const full = join(d, entry.name);
      if (entry.isDirectory()) walk(full);
      else out.push(relative(dir, full).split(sep).join("/"));
    }
  };
  walk(dir);
  return out.sort();
}

/** Returns the list of problems found in `dir`; empty means the output is good. */
export function checkDist(dir) {
  const problems = [];
  let files;
  try {
    if (!statSync(dir).isDirectory()) return [`${dir} is not a folder`];
    files = listFiles(dir);
  } catch {
    return [`${dir} does not exist`];
  }

  const byRole = new Map();
  const screenScripts = [];
  for (const file of files) {
    const hit = EXPECTED.find((e) => e.re.test(file));
    if (!hit && SCREEN_SCRIPT.test(file)) {
      screenScripts.push(file);
      continue;
    }
    if (!hit) {
      problems.push(`unexpected file: ${file}`);
      continue;
    }
    if (byRole.has(hit.role)) problems.push(`second ${hit.role}: ${file}`);
    else byRole.set(hit.role, file);
  }
  for (const { role } of EXPECTED) {
    if (!byRole.has(role)) problems.push(`missing ${role}`);
  }
  if (problems.length) return problems;

  const read = (role) => readFileSync(join(dir, byRole.get(role)), "utf8");
  const html = read("page");
  const css = read("style");
  const js = read("script");

  // No inline code of any kind: the policy only admits the bundle's hash.
  for (const m of html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script\s*>/gi)) {
    if (!/\bsrc\s*=/i.test(m[1]) || m[2].trim() !== "") problems.push("inline script in index.html");
  }
  if (/<style\b/i.test(html)) problems.push("inline style element in index.html");
  if (/\sstyle\s*=/i.test(html)) problems.push("inline style attribute in index.html");
  if (/\son[a-z]+\s*=/i.test(html)) problems.push("inline event handler in index.html");

  const scriptTags = html.match(/<script\b[^>]*>/gi) ?? [];
  const linkTags = html.match(/<link\b[^>]*>/gi) ?? [];
  const scriptTag = `<script type="module" crossorigin src="/${byRole.get("script")}">`;
  const linkTag = `<link rel="stylesheet" crossorigin href="/${byRole.get("style")}">`;
  if (scriptTags.length !== 1 || scriptTags[0] !== scriptTag) {
    problems.push(`index.html must load exactly the bundle: ${scriptTag}`);
  }
  if (linkTags.length !== 1 || linkTags[0] !== linkTag) {
    problems.push(`index.html must link exactly the style sheet: ${linkTag}`);
  }

  const head = html.match(/<head>([\s\S]*)<\/head>/i)?.[1] ?? "";
  const order = [
    '<meta charset="UTF-8"',
    '<meta name="viewport" content="width=device-width, initial-scale=1.0"',
    "<title>Tavrena Restaurant</title>",
    scriptTag,
    linkTag,
  ].map((s) => head.indexOf(s));
  if (order.some((i, n) => i < 0 || (n > 0 && i < order[n - 1]))) {
    problems.push("index.html head is not charset, viewport, title, script, style sheet in order");
  }
  if (!/^<!doctype html>\s*<html lang="uz">/i.test(html)) {
    problems.push('index.html must start with <!doctype html><html lang="uz">');
  }
  const body = html.match(/<body>([\s\S]*)<\/body>/i)?.[1].trim();
  if (body !== '<div id="root"></div>') problems.push('index.html body must be only <div id="root"></div>');

  // The style sheet must point at the emitted font files, never embed them.
  for (const role of ["body font", "display font"]) {
    const name = byRole.get(role).slice("assets/".length);
    if (!css.includes(name)) problems.push(`style sheet does not use ${name}`);
  }
  if (/url\(\s*["']?data:/i.test(css)) problems.push("style sheet embeds a data: address");

  const logo = byRole.get("logo").slice("assets/".length);
  if (!js.includes(logo)) problems.push(`script bundle does not use ${logo}`);
  const scripts = [js, ...screenScripts.map((f) => readFileSync(join(dir, f), "utf8"))];
  if (scripts.some((text) => /\bdata:image\//.test(text))) problems.push("script bundle embeds a data: image");
  // A screen's file that no script reads is not the build's.
  for (const file of screenScripts) {
    const name = file.slice("assets/".length);
    if (!scripts.some((text) => text.includes(`./${name}`))) problems.push(`no script reads ${file}`);
  }

  return problems;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const here = fileURLToPath(new URL(".", import.meta.url));
  const dir = resolve(process.argv[2] ?? join(here, "..", "dist"));
  const problems = checkDist(dir);
  if (problems.length) {
    console.error(`check-dist: ${dir} is not a valid build:`);
    for (const p of problems) console.error(`  - ${p}`);
    process.exit(1);
  }
  for (const file of listFiles(dir)) {
    console.log(`check-dist: ok  ${String(statSync(join(dir, file)).size).padStart(8)}  ${file}`);
  }
}

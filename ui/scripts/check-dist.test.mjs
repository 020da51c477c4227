import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { checkDist } from "./check-dist.mjs";

const PAGE = `<!doctype html>
<html lang="uz">
  <head>
    <meta charset="UTF-8" />
    <meta name="viewport" content="width=device-width, initial-scale=1.0" />
    <title>Tavrena Restaurant</title>
    <script type="module" crossorigin src="/assets/index-D2lhMP6o.js"></script>
    <link rel="stylesheet" crossorigin href="/assets/index-DnM28UaJ.css">
  </head>
  <body>
    <div id="root"></div>
  </body>
</html>
`;

let dir;
const put = (path, text) => writeFileSync(join(dir, path), text);

beforeEach(() => {
  dir = mkdtempSync(join(tmpdir(), "dist-"));
  mkdirSync(join(dir, "assets"));
  put("index.html", PAGE);
  put("assets/index-D2lhMP6o.js", 'const logo="/assets/tavrena-icon-256-Cexh8K_y.png";');
  put(
    "assets/index-DnM28UaJ.css",
    "@font-face{src:url(/assets/golos-text-latin-BS5oQT7X.woff2)}@font-face{src:url(/assets/unbounded-latin-D5afBTBx.woff2)}",
  );
  put("assets/golos-text-latin-BS5oQT7X.woff2", "wOF2");
  put("assets/unbounded-latin-D5afBTBx.woff2", "wOF2");
  put("assets/tavrena-icon-256-Cexh8K_y.png", "PNG");
});

afterEach(() => rmSync(dir, { recursive: true, force: true }));

describe("checkDist", () => {
  it("accepts the six expected files", () => {
    expect(checkDist(dir)).toEqual([]);
  });

  it("rejects any extra file: a source map, a favicon, a script that nothing reads", () => {
    put("assets/index-D2lhMP6o.js.map", "{}");
    put("favicon.ico", "");
    expect(checkDist(dir)).toEqual(["unexpected file: assets/index-D2lhMP6o.js.map", "unexpected file: favicon.ico"]);
    rmSync(join(dir, "assets/index-D2lhMP6o.js.map"));
    rmSync(join(dir, "favicon.ico"));
    put("assets/vendor-AbCd1234.js", "");
    expect(checkDist(dir)).toEqual(["no script reads assets/vendor-AbCd1234.js"]);
  });

  it("accepts the files of screens the bundle reads later, and what they read in turn", () => {
    put("assets/index-D2lhMP6o.js", 'const logo="/assets/tavrena-icon-256-Cexh8K_y.png";import(`./MenuScreen-Ab_d1234.js`);');
    put("assets/MenuScreen-Ab_d1234.js", 'import{a}from"./index-D2lhMP6o.js";import(`./FoodEditor-Zz9-Zz9z.js`);');
    put("assets/FoodEditor-Zz9-Zz9z.js", 'import{a}from"./index-D2lhMP6o.js";');
    expect(checkDist(dir)).toEqual([]);
    put("assets/FoodEditor-Zz9-Zz9z.js", 'const photo="data:image/png;base64,AAAA";');
    expect(checkDist(dir)).toEqual(["script bundle embeds a data: image"]);
  });

  it("rejects a second bundle that matches the pattern", () => {
    put("assets/index-Zz9_Zz9-.js", "");
    expect(checkDist(dir)).toEqual(["second script: assets/index-Zz9_Zz9-.js"]);
  });

  it("reports a missing font instead of passing", () => {
    rmSync(join(dir, "assets/unbounded-latin-D5afBTBx.woff2"));
    expect(checkDist(dir)).toEqual(["missing display font"]);
  });

  it("rejects inline script and inline style in the page", () => {
    put("index.html", PAGE.replace("</head>", "<script>window.x=1</script></head>"));
    expect(checkDist(dir)).toContain("inline script in index.html");
    put("index.html", PAGE.replace("</head>", "<style>body{}</style></head>"));
    expect(checkDist(dir)).toContain("inline style element in index.html");
    put("index.html", PAGE.replace('<div id="root">', '<div id="root" style="color:red">'));
    expect(checkDist(dir)).toContain("inline style attribute in index.html");
  });

  it("rejects a page that points at another build's bundle or has extra links", () => {
    put("index.html", PAGE.replace("index-D2lhMP6o.js", "index-XXXXXXXX.js"));
    expect(checkDist(dir).join("\n")).toMatch(/must load exactly the bundle/);
    put("index.html", PAGE.replace("</head>", '<link rel="modulepreload" href="/assets/index-D2lhMP6o.js"></head>'));
    expect(checkDist(dir).join("\n")).toMatch(/must link exactly the style sheet/);
  });

  it("rejects a page whose head order or body differs", () => {
    put("index.html", PAGE.replace("<title>Tavrena Restaurant</title>", "").replace("<body>", "<body><title>Tavrena Restaurant</title>"));
    expect(checkDist(dir).join("\n")).toMatch(/head is not/);
    put("index.html", PAGE.replace('<div id="root"></div>', '<div id="root"></div><noscript>x</noscript>'));
    expect(checkDist(dir).join("\n")).toMatch(/body must be only/);
  });

  it("rejects fonts inlined into the style sheet", () => {
    put("assets/index-DnM28UaJ.css", "@font-face{src:url(data:font/woff2;base64,AAAA)}");
    expect(checkDist(dir)).toEqual([
      "style sheet does not use golos-text-latin-BS5oQT7X.woff2",
      "style sheet does not use unbounded-latin-D5afBTBx.woff2",
      "style sheet embeds a data: address",
    ]);
  });
});

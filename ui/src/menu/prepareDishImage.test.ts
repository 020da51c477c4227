import { describe, expect, it } from "vitest";

import { ImagePrepError, prepareDishImage, sniffImageKind, type Canvas2D, type Decoded, type ImageEnvironment } from "./prepareDishImage";

const JPEG_HEAD = [0xff, 0xd8, 0xff, 0xe0];

function file(name: string, bytes: number[] | number = JPEG_HEAD): File {
  const content = typeof bytes === "number" ? new Uint8Array(bytes) : new Uint8Array(bytes);
  if (typeof bytes === "number" && bytes >= 3) content.set([0xff, 0xd8, 0xff]);
  return new File([content], name);
}

interface Drawn {
  width: number;
  height: number;
  fill: string[];
  encoded: { type: string; quality: number }[];
}

/**
 * A web view in miniature: a decoder that answers a picture of the given size, and canvases
 * whose encoding gives `sizeOf(width, height, quality)` bytes of the asked type (or JPEG when
 * WebP cannot be encoded).
 */
function environment(
  size: { width: number; height: number } | Error,
  options: { webp?: boolean; sizeOf?: (w: number, h: number, q: number) => number; context?: boolean } = {},
) {
  const drawn: Drawn[] = [];
  let closed = 0;
  const env: ImageEnvironment = {
    decode: () => {
      if (size instanceof Error) return Promise.reject(size);
      const picture: Decoded = { ...size, source: {} as CanvasImageSource, close: () => (closed += 1) };
      return Promise.resolve(picture);
    },
    canvas: (width, height) => {
      const record: Drawn = { width, height, fill: [], encoded: [] };
      drawn.push(record);
      const context = {
        fillStyle: "",
        fillRect(this: { fillStyle: string }) {
          record.fill.push(this.fillStyle);
        },
        drawImage() {},
        imageSmoothingEnabled: false,
        imageSmoothingQuality: "low",
      } as unknown as CanvasRenderingContext2D;
      const canvas: Canvas2D = {
        width,
        height,
        getContext: () => (options.context === false ? null : context),
        toBlob: (done, type, quality) => {
          const encodes = type === "image/jpeg" || options.webp !== false;
          const actual = encodes ? type : "image/png";
          record.encoded.push({ type: actual, quality });
          const bytes = (options.sizeOf ?? (() => 1000))(width, height, quality);
          done(new Blob([new Uint8Array(bytes)], { type: actual }));
        },
      };
      return canvas;
    },
    readDataUrl: (blob) => Promise.resolve(`data:${blob.type};base64,AAAA`),
  };
  return { env, drawn, closed: () => closed };
}

async function failure(promise: Promise<unknown>): Promise<string> {
  try {
    await promise;
  } catch (error) {
    expect(error).toBeInstanceOf(ImagePrepError);
    return (error as Error).message;
  }
  return "(no failure)";
}

describe("the file check", () => {
  it.each([
    ["photo.gif", JPEG_HEAD, "Faqat JPG, PNG yoki WebP rasm yuklash mumkin."],
    ["photo.jpg", [], "Fayl bo'sh."],
    ["photo.jpg", [0x47, 0x49, 0x46, 0x38], "Bu fayl rasm emas yoki shikastlangan. JPG, PNG yoki WebP tanlang."],
  ])("%s %j: %s", async (name, bytes, message) => {
    expect(await failure(prepareDishImage(file(name, bytes), environment({ width: 800, height: 600 }).env))).toBe(message);
  });

  it("refuses a file over 15 MB before reading it", async () => {
    const big = file("a.png", 15 * 1024 * 1024 + 1);
    expect(await failure(prepareDishImage(big, environment({ width: 800, height: 600 }).env))).toBe("Rasm juda katta (maksimal 15 MB).");
  });

  it("tells the kinds by their first bytes", () => {
    expect(sniffImageKind(new Uint8Array([0x89, 0x50, 0x4e, 0x47]))).toBe("png");
    expect(
      sniffImageKind(
        new Uint8Array([...Array.from("RIFF", (c) => c.charCodeAt(0)), 0, 0, 0, 0, ...Array.from("WEBP", (c) => c.charCodeAt(0))]),
      ),
    ).toBe("webp");
    expect(sniffImageKind(new Uint8Array([0xff, 0xd8]))).toBeNull();
  });
});

describe("the renditions", () => {
  it("scales a large photo to 1600 and 480 on its longer side, WebP on white", async () => {
    const { env, drawn, closed } = environment({ width: 5000, height: 3000 });
    const prepared = await prepareDishImage(file("photo.PNG"), env);
    expect([prepared.width, prepared.height]).toEqual([1600, 960]);
    expect(drawn.map((d) => [d.width, d.height])).toEqual([
      [1600, 960],
      [480, 288],
    ]);
    expect(drawn.every((d) => d.fill[0] === "#ffffff")).toBe(true);
    expect(drawn[0]!.encoded).toEqual([{ type: "image/webp", quality: 0.85 }]);
    expect(prepared.previewUrl).toBe("data:image/webp;base64,AAAA");
    expect(prepared.full.length).toBe(1000);
    expect(closed()).toBe(1);
  });

  it("never enlarges a small photo", async () => {
    const { env, drawn } = environment({ width: 100, height: 80 });
    await prepareDishImage(file("a.jpg"), env);
    expect(drawn.map((d) => [d.width, d.height])).toEqual([
      [100, 80],
      [100, 80],
    ]);
  });

  it("falls back to JPEG where WebP cannot be encoded", async () => {
    const { env, drawn } = environment({ width: 800, height: 600 }, { webp: false });
    const prepared = await prepareDishImage(file("a.webp"), env);
    expect(drawn[0]!.encoded.map((e) => e.type)).toEqual(["image/png", "image/jpeg"]);
    expect(prepared.previewUrl).toBe("data:image/jpeg;base64,AAAA");
  });

  it("tries lower qualities, then smaller sizes, until the budget holds", async () => {
    // The photo fits only at quality 0.66 once scaled to 80 %; the thumbnail at once.
    const sizeOf = (w: number, _h: number, q: number) => (w <= 480 ? 1000 : w <= 1280 && q < 0.7 ? 500_000 : 700_000);
    const { env, drawn } = environment({ width: 1600, height: 1200 }, { sizeOf });
    const prepared = await prepareDishImage(file("a.jpg"), env);
    expect(prepared.width).toBe(1280);
    expect(drawn[0]!.encoded.map((e) => e.quality)).toEqual([0.85, 0.76, 0.66]);
    expect(drawn[1]!.encoded.map((e) => e.quality)).toEqual([0.85, 0.76, 0.66]);
  });

  it("gives up after four rounds", async () => {
    const { env, drawn } = environment({ width: 1600, height: 1200 }, { sizeOf: () => 10_000_000 });
    expect(await failure(prepareDishImage(file("a.jpg"), env))).toBe("Rasmni yetarlicha siqib bo'lmadi. Boshqa rasm tanlang.");
    expect(drawn.map((d) => d.width)).toEqual([1600, 1280, 1024, 819]);
  });

  it.each([
    [{ width: 63, height: 500 }, "Rasm juda kichik (kamida 64\u00d764 piksel)."],
    [new ImagePrepError("Rasmni ochib bo'lmadi. Boshqa rasm tanlang."), "Rasmni ochib bo'lmadi. Boshqa rasm tanlang."],
  ])("refuses %o", async (size, message) => {
    expect(await failure(prepareDishImage(file("a.jpg"), environment(size).env))).toBe(message);
  });

  it("accepts a 64 by 64 picture and refuses a canvas without a context", async () => {
    await expect(prepareDishImage(file("a.jpg"), environment({ width: 64, height: 64 }).env)).resolves.toBeTruthy();
    const { env, closed } = environment({ width: 800, height: 600 }, { context: false });
    expect(await failure(prepareDishImage(file("a.jpg"), env))).toBe("Rasmni qayta ishlab bo'lmadi.");
    expect(closed()).toBe(1);
  });
});

// Turns a picked photo into the two renditions the upload takes: the photo (at most 1600
// pixels on its longer side and 600 KiB) and its thumbnail (480 pixels, 150 KiB), WebP where
// the web view can encode it, else JPEG, always drawn anew on white (so no location or camera
// data leaves the computer). The picture's decoding, the canvas and the reading of a blob are
// the web view's; tests hand in their own.

export class ImagePrepError extends Error {}

export const ACCEPTED_ENDINGS = [".jpg", ".jpeg", ".png", ".webp"] as const;
export const ACCEPT_ATTRIBUTE = ".jpg,.jpeg,.png,.webp,image/jpeg,image/png,image/webp";
export const MAX_FILE_BYTES = 15 * 1024 * 1024;
export const MIN_SIDE = 64;
export const FULL = { longest: 1600, budget: 600 * 1024 } as const;
export const THUMB = { longest: 480, budget: 150 * 1024 } as const;
const ROUNDS = 4;
const QUALITIES = [0.85, 0.76, 0.66] as const;

export type ImageKind = "jpeg" | "png" | "webp";

/** The picture kind shown by the first bytes, or null. */
export function sniffImageKind(head: Uint8Array): ImageKind | null {
  if (head.length >= 3 && head[0] === 0xff && head[1] === 0xd8 && head[2] === 0xff) return "jpeg";
  if (head.length >= 4 && head[0] === 0x89 && head[1] === 0x50 && head[2] === 0x4e && head[3] === 0x47) return "png";
  const text = (from: number) => String.fromCharCode(...head.subarray(from, from + 4));
  if (head.length >= 12 && text(0) === "RIFF" && text(8) === "WEBP") return "webp";
  return null;
}

/** A decoded picture, with what drawing it needs. */
export interface Decoded {
  width: number;
  height: number;
  source: CanvasImageSource;
  close(): void;
}

export interface Canvas2D {
  width: number;
  height: number;
  getContext(kind: "2d"): CanvasRenderingContext2D | null;
  toBlob(done: (blob: Blob | null) => void, type: string, quality: number): void;
}

export interface ImageEnvironment {
  decode(file: File): Promise<Decoded>;
  canvas(width: number, height: number): Canvas2D;
  readDataUrl(blob: Blob): Promise<string>;
}

export interface PreparedImage {
  full: Uint8Array;
  thumb: Uint8Array;
  width: number;
  height: number;
  previewUrl: string;
}

export async function checkImageFile(file: File): Promise<void> {
  const name = file.name.toLowerCase();
  if (!ACCEPTED_ENDINGS.some((ending) => name.endsWith(ending))) {
    throw new ImagePrepError("Faqat JPG, PNG yoki WebP rasm yuklash mumkin.");
  }
  if (file.size === 0) throw new ImagePrepError("Fayl bo'sh.");
  if (file.size > MAX_FILE_BYTES) throw new ImagePrepError("Rasm juda katta (maksimal 15 MB).");
  const head = new Uint8Array(await file.slice(0, 16).arrayBuffer());
  if (!sniffImageKind(head)) {
    throw new ImagePrepError("Bu fayl rasm emas yoki shikastlangan. JPG, PNG yoki WebP tanlang.");
  }
}

function toBlob(canvas: Canvas2D, type: string, quality: number): Promise<Blob | null> {
  return new Promise((resolve) => canvas.toBlob(resolve, type, quality));
}

/** The picture scaled down until one of the qualities fits the budget. */
export async function encodeWithinBudget(
  env: ImageEnvironment,
  picture: Decoded,
  longest: number,
  budget: number,
): Promise<{ blob: Blob; width: number; height: number }> {
  const { width: w, height: h } = picture;
  let scale = Math.min(1, longest / Math.max(w, h));
  for (let round = 0; round < ROUNDS; round += 1) {
    const width = Math.max(1, Math.round(w * scale));
    const height = Math.max(1, Math.round(h * scale));
    const canvas = env.canvas(width, height);
    const context = canvas.getContext("2d");
    if (!context) throw new ImagePrepError("Rasmni qayta ishlab bo'lmadi.");
    context.fillStyle = "#ffffff";
    context.fillRect(0, 0, width, height);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = "high";
    context.drawImage(picture.source, 0, 0, width, height);
    for (const quality of QUALITIES) {
      let blob = await toBlob(canvas, "image/webp", quality);
      if (!blob || blob.type !== "image/webp") blob = await toBlob(canvas, "image/jpeg", quality);
      if (blob && blob.size <= budget) return { blob, width, height };
    }
    scale *= 0.8;
  }
  throw new ImagePrepError("Rasmni yetarlicha siqib bo'lmadi. Boshqa rasm tanlang.");
}

async function bytesOf(blob: Blob): Promise<Uint8Array> {
  return new Uint8Array(await blob.arrayBuffer());
}

export async function prepareDishImage(file: File, env: ImageEnvironment = browserEnvironment()): Promise<PreparedImage> {
  await checkImageFile(file);
  const picture = await env.decode(file);
  try {
    if (Math.min(picture.width, picture.height) < MIN_SIDE) {
      throw new ImagePrepError("Rasm juda kichik (kamida 64\u00d764 piksel).");
    }
    const full = await encodeWithinBudget(env, picture, FULL.longest, FULL.budget);
    const thumb = await encodeWithinBudget(env, picture, THUMB.longest, THUMB.budget);
    let previewUrl: string;
    try {
      previewUrl = await env.readDataUrl(thumb.blob);
    } catch {
      throw new ImagePrepError("Rasmni o'qib bo'lmadi.");
    }
    return {
      full: await bytesOf(full.blob),
      thumb: await bytesOf(thumb.blob),
      width: full.width,
      height: full.height,
      previewUrl,
    };
  } finally {
    picture.close();
  }
}

// --- the web view's own ----------------------------------------------------------------------

async function decodeInBrowser(file: File): Promise<Decoded> {
  if (typeof createImageBitmap === "function") {
    try {
      const bitmap = await createImageBitmap(file, { imageOrientation: "from-image" });
      return { width: bitmap.width, height: bitmap.height, source: bitmap, close: () => bitmap.close() };
    } catch {
      // The image element below may still manage.
    }
  }
  const url = URL.createObjectURL(file);
  try {
    const image = new Image();
    image.decoding = "async";
    image.src = url;
    await image.decode();
    return { width: image.naturalWidth, height: image.naturalHeight, source: image, close: () => {} };
  } catch {
    throw new ImagePrepError("Rasmni ochib bo'lmadi. Boshqa rasm tanlang.");
  } finally {
    URL.revokeObjectURL(url);
  }
}

function readAsDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => (typeof reader.result === "string" ? resolve(reader.result) : reject(new Error("no text")));
    reader.onerror = () => reject(reader.error ?? new Error("unreadable"));
    reader.readAsDataURL(blob);
  });
}

export function browserEnvironment(): ImageEnvironment {
  return {
    decode: decodeInBrowser,
    canvas: (width, height) => {
      const canvas = document.createElement("canvas");
      canvas.width = width;
      canvas.height = height;
      return canvas;
    },
    readDataUrl: readAsDataUrl,
  };
}

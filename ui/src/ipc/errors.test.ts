import { describe, expect, it } from "vitest";
import { API_ERROR_KINDS, errorText, isSessionLost, toApiError, type ApiError } from "./errors";

const err = (kind: ApiError["kind"], extra: Partial<ApiError> = {}): ApiError => ({
  kind,
  message: null,
  status: null,
  retryAfterSeconds: null,
  ...extra,
});

describe("toApiError", () => {
  const malformed = err("malformed");
  it.each<[string, unknown, ApiError]>([
    [
      "keeps a full record",
      { kind: "rateLimited", message: "Sekinroq", status: 429, retryAfterSeconds: 30 },
      err("rateLimited", { message: "Sekinroq", status: 429, retryAfterSeconds: 30 }),
    ],
    [
      "drops fields of the wrong type",
      { kind: "server", message: 500, status: 502, retryAfterSeconds: "5" },
      err("server", { status: 502 }),
    ],
    ["fills missing fields with null", { kind: "noSession" }, err("noSession")],
    ["ignores unknown fields", { kind: "timeout", extra: true }, err("timeout")],
    ["refuses an unknown kind", { kind: "teapot", message: "x" }, malformed],
    ["refuses a kind that is not text", { kind: 401 }, malformed],
    ["turns the shell's plain-text refusal into malformed", "unknown command: nope", malformed],
    ["turns a thrown script error into malformed", new TypeError("boom"), malformed],
    ["turns undefined into malformed", undefined, malformed],
    ["turns null into malformed", null, malformed],
  ])("%s", (_, input, expected) => {
    expect(toApiError(input)).toEqual(expected);
  });

  it("knows the thirteen kinds of the native side", () => {
    expect(API_ERROR_KINDS).toHaveLength(13);
    for (const kind of API_ERROR_KINDS) expect(toApiError({ kind }).kind).toBe(kind);
  });
});

describe("errorText", () => {
  it.each<[string, ApiError, string]>([
    ["rate limit without a wait", err("rateLimited", { retryAfterSeconds: null }), "Juda ko'p urinish. Birozdan keyin qayta urining."],
    ["rate limit with a wait of 0", err("rateLimited", { retryAfterSeconds: 0 }), "Juda ko'p urinish. Birozdan keyin qayta urining."],
    ["rate limit with a wait", err("rateLimited", { retryAfterSeconds: 12 }), "Juda ko'p urinish. 12 soniyadan keyin qayta urining."],
    ["rate limit ignores its message", err("rateLimited", { message: "slow down" }), "Juda ko'p urinish. Birozdan keyin qayta urining."],
    [
      "forbidden shows its message",
      err("forbidden", { message: "Ruxsat yo'q, rahbarga murojaat qiling." }),
      "Ruxsat yo'q, rahbarga murojaat qiling.",
    ],
    ["forbidden without a message", err("forbidden"), "Bu amalga ruxsatingiz yo'q."],
    ["invalid shows its message", err("invalid", { message: "Sababni tanlang." }), "Sababni tanlang."],
    ["notFound without a message", err("notFound"), "Ma'lumot topilmadi."],
    ["unauthorized shows its message", err("unauthorized", { message: "Login yoki parol noto'g'ri." }), "Login yoki parol noto'g'ri."],
    [
      "timeout never shows its message",
      err("timeout", { message: "upstream timed out" }),
      "Server javob bermadi. Buyurtmaning haqiqiy holati qayta o'qildi.",
    ],
    ["server never shows its message", err("server", { message: "stack trace" }), "Serverda xatolik. Birozdan keyin qayta urining."],
    ["network", err("network"), "Internet aloqasini tekshiring."],
    ["malformed", err("malformed"), "Server kutilmagan javob qaytardi."],
    ["notARestaurant", err("notARestaurant", { message: "x" }), "Bu hisob restoran paneli uchun emas."],
    ["restaurantSwitchedOff", err("restaurantSwitchedOff"), "Restoran Markaziy Admin tomonidan o'chirilgan. Ular bilan bog'laning."],
    ["noSession", err("noSession", { message: "x" }), "Tizimga kiring."],
    [
      "keyringUnavailable names what to install",
      err("keyringUnavailable"),
      "Kompyuterda parollarni saqlash xizmati (keyring) ishlamayapti, shuning uchun kirish saqlanmadi. gnome-keyring yoki KeePassXC o'rnating va qayta kiring.",
    ],
  ])("%s", (_, error, expected) => {
    expect(errorText(error)).toBe(expected);
  });
});

describe("isSessionLost", () => {
  it.each(API_ERROR_KINDS.map((kind) => [kind, kind === "unauthorized" || kind === "noSession"] as const))("%s → %s", (kind, lost) => {
    expect(isSessionLost(err(kind))).toBe(lost);
  });
});

import { translate } from "../i18n/translate";

export const API_ERROR_KINDS = [
  "unauthorized",
  "forbidden",
  "notFound",
  "rateLimited",
  "invalid",
  "server",
  "network",
  "timeout",
  "malformed",
  "notARestaurant",
  "restaurantSwitchedOff",
  "noSession",
  "keyringUnavailable",
] as const;

export type ApiErrorKind = (typeof API_ERROR_KINDS)[number];

/** The error record every failed command reaches its caller as. */
export interface ApiError {
  kind: ApiErrorKind;
  message: string | null;
  status: number | null;
  retryAfterSeconds: number | null;
}

const KINDS: ReadonlySet<string> = new Set(API_ERROR_KINDS);

function isKind(value: unknown): value is ApiErrorKind {
  return typeof value === "string" && KINDS.has(value);
}

/**
 * Normalises anything a command rejected with. Only an object with a known
 * `kind` is an error record; the shell's own refusals (plain text), thrown
 * script errors and the like all become `malformed`.
 */
export function toApiError(value: unknown): ApiError {
  if (typeof value === "object" && value !== null) {
    const rec = value as Record<string, unknown>;
    if (isKind(rec["kind"])) {
      const { message, status, retryAfterSeconds } = rec;
      return {
        kind: rec["kind"],
        message: typeof message === "string" ? message : null,
        status: typeof status === "number" ? status : null,
        retryAfterSeconds: typeof retryAfterSeconds === "number" ? retryAfterSeconds : null,
      };
    }
  }
  return { kind: "malformed", message: null, status: null, retryAfterSeconds: null };
}

// The kinds whose platform message is worth showing; for every other kind the
// interface's own sentence is shown.
const MESSAGE_KINDS: ReadonlySet<ApiErrorKind> = new Set(["invalid", "forbidden", "notFound", "unauthorized"]);

/** The sentence to show for an error. */
export function errorText(error: ApiError): string {
  if (error.kind === "rateLimited") {
    const wait = error.retryAfterSeconds;
    return wait !== null && wait > 0 ? translate("error.rateLimitedIn", { seconds: wait }) : translate("error.rateLimited");
  }
  if (MESSAGE_KINDS.has(error.kind) && error.message) return error.message;
  return translate(`error.${error.kind}`);
}

/** Whether the error means nobody is signed in any more. */
export function isSessionLost(error: ApiError): boolean {
  return error.kind === "unauthorized" || error.kind === "noSession";
}

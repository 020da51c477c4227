import { LANGUAGE, TEXTS } from "./texts";

export type TextParams = Readonly<Record<string, string | number | null | undefined>>;

const PLACEHOLDER = /\{([A-Za-z0-9_]+)\}/g;

/**
 * The dictionary's text for `key`; the key itself when there is none, so a
 * missing text stays visible. With `params`, each `{name}` whose parameter is
 * given (and not null) is filled in; the others stay as written.
 */
export function translate(key: string, params?: TextParams): string {
  const text = TEXTS[LANGUAGE]?.[key] ?? key;
  if (!params) return text;
  return text.replace(PLACEHOLDER, (whole, name: string) => {
    const value = Object.hasOwn(params, name) ? params[name] : undefined;
    return value === undefined || value === null ? whole : String(value);
  });
}

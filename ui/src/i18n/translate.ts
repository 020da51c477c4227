// The dictionary's mechanics: the language, the dictionary in place and
// `translate`. The texts themselves belong to the areas and are joined in
// src/texts.ts, which the start of the interface puts in place.

export const LANGUAGE = "uz";

export type TextParams = Readonly<Record<string, string | number | null | undefined>>;

const PLACEHOLDER = /\{([A-Za-z0-9_]+)\}/g;

let dictionary: Readonly<Record<string, string>> = {};

/** Puts the joined dictionary of `LANGUAGE` in place; the interface's start does it once. */
export function installTexts(texts: Readonly<Record<string, Readonly<Record<string, string>>>>): void {
  dictionary = texts[LANGUAGE] ?? {};
}

/**
 * The dictionary's text for `key`; the key itself when there is none, so a
 * missing text stays visible. With `params`, each `{name}` whose parameter is
 * given (and not null) is filled in; the others stay as written.
 */
export function translate(key: string, params?: TextParams): string {
  const text = dictionary[key] ?? key;
  if (!params) return text;
  return text.replace(PLACEHOLDER, (whole, name: string) => {
    const value = Object.hasOwn(params, name) ? params[name] : undefined;
    return value === undefined || value === null ? whole : String(value);
  });
}

// The accessibility engine as the browser scenarios run it, and how its findings are told.

import AxeBuilder from "@axe-core/playwright";
import type { Result } from "axe-core";
import type { Page } from "playwright-core";

/** WCAG 2.0 and 2.1 at levels A and AA, and the engine's best practices. */
export const AXE_TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"];

const BLOCKING = new Set(["serious", "critical"]);

export interface Findings {
  serious: Result[];
  minor: Result[];
}

/**
 * Runs the engine over the page as it stands, in one pass on the page itself: the desk has no
 * frames, for which the library's default would load the engine again into a blank page of its own
 * at every run.
 */
export async function axeFindings(p: Page): Promise<Findings> {
  const results = await new AxeBuilder({ page: p }).withTags(AXE_TAGS).setLegacyMode().analyze();
  const serious = results.violations.filter((v) => BLOCKING.has(v.impact ?? ""));
  const minor = results.violations.filter((v) => !BLOCKING.has(v.impact ?? ""));
  return { serious, minor };
}

/** One line per rule and element: the rule, its impact, where, and what the engine says of it. */
export function describeFindings(findings: readonly Result[]): string {
  return findings
    .flatMap((v) =>
      v.nodes.map((n) => `${v.id} (${v.impact ?? "?"}) ${n.target.join(" ")}: ${n.failureSummary?.replace(/\s+/g, " ") ?? v.help}`),
    )
    .join("\n");
}

// An outside accessibility engine over every screen state at both window sizes: WCAG 2.0 and
// 2.1, levels A and AA, and the engine's best practices. A serious or critical finding fails;
// the rest is printed, to be read.
//
// The states of one scenario are walked on one page: between two states the page goes back to
// the desk's dashboard (a11yWalk.ts), for opening a page afresh costs more than the way back. A
// state that failed leaves its page behind, and the next one starts on a fresh page.

import { describe, expect, it } from "vitest";
import { SIZES, shot, useHarness } from "./harness";
import { SCREEN_STATES } from "./screenStates";
import { axeFindings, describeFindings } from "./axe";
import { walksAt } from "./a11yWalk";

const harness = useHarness();

/** The scenarios at one window size: each size's run in a file of its own, the files side by side. */
export function accessibilityScenarios(size: (typeof SIZES)[number]): void {
  describe(`the accessibility engine at ${size.width}×${size.height}`, () => {
    const walkOf = walksAt(harness, size);
    it.each(SCREEN_STATES)("finds nothing serious on $name", async (state) => {
      const { page: p, finished } = await walkOf(state).step();
      await state.reach(p);
      await shot(p, `a11y-${state.name}`);
      const { serious, minor } = await axeFindings(p);
      if (minor.length > 0) console.log(`${state.name} ${size.width}×${size.height}, minor:\n${describeFindings(minor)}`);
      expect(describeFindings(serious), state.name).toBe("");
      finished();
    });
  });
}

import { render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { tick } from "../test/act";
import { useInputGuard } from "./useInputGuard";

afterEach(() => vi.useRealTimers());

/** The guard of `shown`, with its renders counted. */
function mount(shown: string | null) {
  const seen = { renders: 0, ready: false };
  function Guarded({ shown: s }: { shown: string | null }) {
    seen.renders += 1;
    seen.ready = useInputGuard(s, 1_000);
    return null;
  }
  const view = render(<Guarded shown={shown} />);
  return { seen, show: (s: string | null) => view.rerender(<Guarded shown={s} />) };
}

describe("useInputGuard", () => {
  it("takes input a second after something is shown, and again a second after it changes or comes back", () => {
    vi.useFakeTimers();
    const { seen, show } = mount("a");
    expect(seen.ready).toBe(false);
    tick(999);
    expect(seen.ready).toBe(false);
    tick(1);
    expect(seen.ready).toBe(true);
    show("b");
    expect(seen.ready).toBe(false);
    tick(1_000);
    expect(seen.ready).toBe(true);
    show(null);
    expect(seen.ready).toBe(false);
    show("b");
    expect(seen.ready).toBe(false);
    tick(1_000);
    expect(seen.ready).toBe(true);
  });

  it("with nothing shown draws nothing as time passes, at mount or after what was shown has gone", () => {
    vi.useFakeTimers();
    const { seen, show } = mount(null);
    tick(5_000);
    expect(seen.renders).toBe(1);
    show("a");
    tick(1_000);
    show(null);
    const renders = seen.renders;
    tick(5_000);
    expect({ renders: seen.renders, ready: seen.ready }).toEqual({ renders, ready: false });
  });
});

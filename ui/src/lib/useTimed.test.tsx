import { render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { tick } from "../test/act";
import { minutesSinceTimed } from "./time";
import { byMinute, useTimed, wholeSecond, type Timed } from "./useTimed";

afterEach(() => vi.useRealTimers());

const START = Date.parse("2026-05-01T10:00:00.400Z");

/** Shows `read`'s value and counts its renders. */
function mount<T>(read: (now: number) => Timed<T>) {
  const seen = { renders: 0 };
  function Shown() {
    seen.renders += 1;
    return <span data-testid="shown">{String(useTimed(read))}</span>;
  }
  render(<Shown />);
  return { seen, text: () => screen.getByTestId("shown").textContent };
}

describe("useTimed", () => {
  it("draws again just after each whole second and at no other moment", () => {
    vi.useFakeTimers({ now: START });
    const { seen, text } = mount(wholeSecond);
    expect(text()).toBe(String(Math.floor(START / 1000)));
    tick(604);
    expect(seen.renders).toBe(1);
    tick(1);
    expect(text()).toBe(String(Math.floor(START / 1000) + 1));
    for (let i = 0; i < 10; i++) tick(1_000);
    expect(seen.renders).toBe(12);
  });

  it("draws a minute count once a minute, and a value that stays the same never again", () => {
    vi.useFakeTimers({ now: START });
    const created = new Date(START - 90_000).toISOString();
    const counted = mount((now) => minutesSinceTimed(created, now));
    expect(counted.text()).toBe("1");
    tick(29_990);
    expect(counted.text()).toBe("1");
    tick(20);
    expect(counted.text()).toBe("2");
    tick(60_000);
    expect(counted.text()).toBe("3");
    expect(counted.seen.renders).toBe(3);

    const still = mount((now) => byMinute("same", now));
    tick(10 * 60_000);
    expect(still.seen.renders).toBe(1);
  });

  it("follows the computer's clock when it is set, within a minute for a far change", () => {
    vi.useFakeTimers({ now: START });
    const created = new Date(START).toISOString();
    const counted = mount((now) => ({ ...minutesSinceTimed(created, now), until: now + 3_600_000 }));
    expect(counted.text()).toBe("0");
    // Set an hour forward: the wait of an hour is cut to a minute, so the count catches up then.
    vi.setSystemTime(START + 3_600_000);
    tick(60_010);
    expect(counted.text()).toBe("61");
  });

  it("counts a time ahead of the computer's clock as 0 until a minute after it", () => {
    expect(minutesSinceTimed("2026-05-01T10:05:00Z", Date.parse("2026-05-01T10:00:00Z"))).toEqual({
      value: 0,
      until: Date.parse("2026-05-01T10:06:00Z"),
    });
    expect(minutesSinceTimed(null, START)).toEqual({ value: null, until: null });
  });
});

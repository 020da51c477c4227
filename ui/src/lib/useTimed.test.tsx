import { render, screen } from "@testing-library/react";
import { Profiler } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { tick } from "../test/act";
import { minutesSinceTimed, minutesTextTimed } from "./time";
import { byMinute, useTimed, useTimedText, wholeSecond, type Timed } from "./useTimed";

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

  it("draws a minute count once a minute, as the second after it begins, and a value that stays the same never again", () => {
    vi.useFakeTimers({ now: START });
    const created = new Date(START - 90_000).toISOString();
    const counted = mount((now) => minutesSinceTimed(created, now));
    expect(counted.text()).toBe("1");
    // The minute is full at 10:00:30.400; the count is looked at with the whole second after it.
    tick(30_604);
    expect(counted.text()).toBe("1");
    tick(1);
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

/**
 * `count` rows that each show the minutes since their own time, the first `firstAgoMs` before
 * the start and the others spread over `spreadMs` after it.
 */
function table(count: number, spreadMs: number, firstAgoMs = 90_000) {
  const seen = { commits: 0, renders: 0 };
  const times = Array.from({ length: count }, (_, i) => new Date(START - firstAgoMs + (i * spreadMs) / count).toISOString());
  function Row({ time }: { time: string }) {
    seen.renders += 1;
    return <li data-testid="row">{String(useTimed((now) => minutesSinceTimed(time, now)))}</li>;
  }
  render(
    <Profiler id="rows" onRender={() => void seen.commits++}>
      <ul>
        {times.map((t) => (
          <Row key={t} time={t} />
        ))}
      </ul>
    </Profiler>,
  );
  seen.commits = 0;
  seen.renders = 0;
  const texts = () => screen.getAllByTestId("row").map((r) => r.textContent);
  return { seen, texts };
}

describe("one timer for everything read from the time", () => {
  it.each([1, 6, 50])("%i counts waiting at once keep one timer between them", (count) => {
    vi.useFakeTimers({ now: START });
    table(count, 59_000);
    expect(vi.getTimerCount()).toBe(1);
    tick(60_000);
    expect(vi.getTimerCount()).toBe(1);
  });

  it("counts that turn within one second are drawn together, in one commit", () => {
    vi.useFakeTimers({ now: START });
    // Six orders placed within 0.6 s of each other turn over their minute in that 0.6 s.
    const { seen, texts } = table(6, 600);
    expect(new Set(texts())).toEqual(new Set(["1"]));
    tick(30_000);
    expect(seen.commits).toBe(0);
    tick(1_000);
    expect(texts()).toEqual(["2", "2", "2", "2", "2", "2"]);
    expect(seen).toEqual({ commits: 1, renders: 6 });
  });

  it("wakes at most once a second however many counts are spread over the minute", () => {
    vi.useFakeTimers({ now: START });
    const wakes = vi.spyOn(globalThis, "setTimeout");
    // Their second minutes are full from 1 s to 59 s after the start.
    const { seen, texts } = table(100, 58_000, 119_000);
    expect(new Set(texts())).toEqual(new Set(["1"]));
    tick(60_000);
    expect(new Set(texts())).toEqual(new Set(["2"]));
    expect(seen.renders).toBe(100);
    // Each second that some count turned over is one wake and one commit, whatever their number.
    expect(wakes.mock.calls.length).toBeLessThanOrEqual(61);
    expect(seen.commits).toBeLessThanOrEqual(61);
  });

  it("looks at everything afresh when the computer's clock is set back", () => {
    vi.useFakeTimers({ now: START });
    const counted = mount(wholeSecond);
    tick(3_000);
    const before = Number(counted.text());
    vi.setSystemTime(START - 3_600_000);
    tick(60_005);
    expect(Number(counted.text())).toBeLessThan(before);
  });
});

describe("useTimedText", () => {
  function Waited({ time }: { time: string }) {
    seen.renders += 1;
    const ref = useTimedText<HTMLSpanElement>((now) => minutesTextTimed(time, now, (m) => `${m} daq`));
    return <span ref={ref} data-testid="waited" />;
  }
  const seen = { renders: 0 };

  it("writes the text as it changes and never draws the component again for it", () => {
    vi.useFakeTimers({ now: START });
    seen.renders = 0;
    const created = new Date(START - 90_000).toISOString();
    const { rerender } = render(<Waited time={created} />);
    const shown = screen.getByTestId("waited");
    expect(shown).toHaveTextContent("1 daq");
    const writes: MutationRecord[] = [];
    const observer = new MutationObserver((records) => writes.push(...records));
    observer.observe(shown, { subtree: true, childList: true, characterData: true });
    tick(31_000);
    expect(shown).toHaveTextContent("2 daq");
    tick(120_000);
    expect(shown).toHaveTextContent("4 daq");
    writes.push(...observer.takeRecords());
    observer.disconnect();
    // The text is replaced as a whole, once per change: never a text node's data in place.
    expect(writes.map((w) => w.type)).toEqual(["childList", "childList", "childList"]);
    expect(seen.renders).toBe(1);
    // New data writes its own text at once.
    rerender(<Waited time={new Date(START).toISOString()} />);
    expect(shown).toHaveTextContent("2 daq");
    rerender(<Waited time="not a time" />);
    expect(shown).toHaveTextContent("—");
  });
});

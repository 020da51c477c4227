import { render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { tick } from "../test/act";
import { CACHED_NOTE_AFTER_MS, CachedNote } from "./CachedNote";

const note = () => screen.queryByTestId("cached-note");

describe("CachedNote", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });

  it("stays away while every poll's cached answer is followed by the platform's", () => {
    const view = render(<CachedNote fromCache={false} />);
    // A minute of polls: each shows the stored page for a second, then the fresh one.
    for (let poll = 0; poll < 12; poll += 1) {
      view.rerender(<CachedNote fromCache />);
      tick(1_000);
      expect(note()).toBeNull();
      view.rerender(<CachedNote fromCache={false} />);
      tick(4_000);
      expect(note()).toBeNull();
    }
  });

  it("shows once the list has stayed the cached one, goes at once, and waits again next time", () => {
    const view = render(<CachedNote fromCache />);
    tick(CACHED_NOTE_AFTER_MS - 1);
    expect(note()).toBeNull();
    tick(1);
    expect(note()).toHaveTextContent("keshdan");

    view.rerender(<CachedNote fromCache={false} />);
    expect(note()).toBeNull();

    view.rerender(<CachedNote fromCache />);
    expect(note()).toBeNull();
    tick(CACHED_NOTE_AFTER_MS - 1);
    expect(note()).toBeNull();
    tick(1);
    expect(note()).toBeInTheDocument();
  });
});

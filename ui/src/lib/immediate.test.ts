import { describe, expect, it } from "vitest";
import { immediateOver, installImmediate, type ImmediatePage, type MessageHost } from "./immediate";

// A window that keeps what it was sent, to hand it over when the test says and from whom.
function fakeWindow() {
  const listeners: Array<(event: MessageEvent) => void> = [];
  const sent: unknown[] = [];
  const host = {
    addEventListener: (type: string, listener: (event: MessageEvent) => void) => {
      if (type === "message") listeners.push(listener);
    },
    postMessage: (data: unknown) => {
      sent.push(data);
    },
  };
  const deliver = (data: unknown, source: unknown) => {
    const event = { data, source, stopImmediatePropagation: () => {} } as unknown as MessageEvent;
    for (const listener of listeners) listener(event);
  };
  return { host: host as unknown as MessageHost, sent, deliver };
}

describe("immediateOver", () => {
  it("runs each callback in a task of its own, in order, on the window's own messages", () => {
    const win = fakeWindow();
    const setImmediate = immediateOver(win.host);
    const ran: string[] = [];
    setImmediate(() => ran.push("a"));
    setImmediate(() => ran.push("b"));
    expect(ran).toEqual([]);
    expect(win.sent).toHaveLength(2);
    win.deliver(win.sent[0], win.host);
    expect(ran).toEqual(["a"]);
    win.deliver(win.sent[1], win.host);
    expect(ran).toEqual(["a", "b"]);
  });

  it("runs nothing for another window's message or another message", () => {
    const win = fakeWindow();
    const setImmediate = immediateOver(win.host);
    const ran: string[] = [];
    setImmediate(() => ran.push("a"));
    win.deliver(win.sent[0], { other: "frame" });
    win.deliver("something else", win.host);
    expect(ran).toEqual([]);
    win.deliver(win.sent[0], win.host);
    expect(ran).toEqual(["a"]);
  });

  it("works over the page's own window", async () => {
    const setImmediate = immediateOver(window);
    const done = new Promise<string[]>((resolve) => {
      const ran: string[] = [];
      setImmediate(() => ran.push("a"));
      setImmediate(() => resolve([...ran, "b"]));
    });
    await expect(done).resolves.toEqual(["a", "b"]);
  });
});

describe("installImmediate", () => {
  it("gives a page without one a setImmediate and keeps one that is there", () => {
    const win = fakeWindow();
    const page: ImmediatePage = { window: win.host };
    installImmediate(page);
    expect(typeof page.setImmediate).toBe("function");
    const own = () => {};
    const node: ImmediatePage = { window: win.host, setImmediate: own };
    installImmediate(node);
    expect(node.setImmediate).toBe(own);
  });
});

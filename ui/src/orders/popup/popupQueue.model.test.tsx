import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { resetLayerFocus } from "../../components/layerFocus";
import type { ApiError, Order, OrdersPage } from "../../ipc";
import { HAND_PAUSE_MS, resetHandPauses } from "../../lib/handPause";
import { orderLabel } from "../../lib/orderRules";
import { advance, flush } from "../../test/act";
import { renderWithBoard } from "../../test/board";
import type { FakeShell } from "../../test/fakeShell";
import { makeOrder, ordersPage } from "../../test/orders";
import { IncomingOrderPopup } from "./IncomingOrderPopup";

// Kept apart from IncomingOrderPopup.test.tsx: its streams take seconds, which another worker
// spends beside the rest.

/** How the platform takes the next accept sent from the pop-up. */
type AcceptWay = "made" | "held" | "dropped" | "refused";

/** A read of the list the page asked for: answered at once, read now and answered later, or held and read late. */
type ListWay = "now" | "late" | "held";

/** No answer: the native side gave up waiting (held past its 30 s), or the connection broke. */
const lost = (kind: "timeout" | "network"): ApiError => ({ kind, message: null, status: null, retryAfterSeconds: null });
const refused: ApiError = { kind: "invalid", message: "Buyurtma holati o'zgargan.", status: 409, retryAfterSeconds: null };
/** How long the native side waits for a move's answer. */
const ANSWER_LIMIT_MS = 30_000;

/**
 * The platform and the native side as the page meets them: orders placed and moved, each read of
 * the list naming new, once, the orders it is the first to see waiting (never one it does not
 * list); the watcher's pages pushed at the platform's frames; reads the page asked for answered
 * at once, later, or held while later ones go through (then answered with the newest page and
 * naming nothing new); accepts made at once, held, dropped and made only at the release, or
 * refused as another desk answered first.
 */
class Platform {
  orders: Order[] = [];
  private seen = new Set<string>();
  private primed = false;
  private kept: OrdersPage | null = null;
  private reads = 0;
  private clock = 0;
  /** Accepts the platform holds (their answer to come), and those it will make at the release. */
  private heldAccepts = new Map<string, { resolve: (o: Order) => void; reject: (e: ApiError) => void }>();
  private madeAtRelease = new Set<string>();
  private deferredLists: (() => void)[] = [];
  nextAccept: AcceptWay = "made";

  constructor(
    private readonly name: string,
    private readonly random: () => number,
  ) {}

  place(n: number, status = "PENDING"): Order {
    const at = new Date(Date.parse("2026-05-01T09:00:00Z") + n * 60_000).toISOString();
    const made = makeOrder({ id: `${this.name}-${n}`, orderNumber: `${this.name}-${n}`, status, createdAt: at, updatedAt: at });
    this.orders.unshift(made);
    return made;
  }

  get(id: string): Order | undefined {
    return this.orders.find((o) => o.id === id);
  }

  move(id: string, status: string, statusReason: string | null = null): Order {
    this.clock += 1;
    const updatedAt = new Date(Date.parse("2026-05-01T12:00:00Z") + this.clock * 1_000).toISOString();
    const moved = { ...this.get(id)!, status, statusReason, updatedAt };
    this.orders = this.orders.map((o) => (o.id === id ? moved : o));
    return moved;
  }

  waiting(): string[] {
    return this.orders.filter((o) => o.status === "PENDING").map((o) => o.id);
  }

  /** A read of the list, applied: the orders it is the first to see waiting are new. */
  read(): OrdersPage {
    const fresh = this.waiting().filter((id) => !this.seen.has(id));
    for (const id of fresh) this.seen.add(id);
    const page = ordersPage([...this.orders], this.primed ? fresh : []);
    this.primed = true;
    this.kept = page;
    this.reads += 1;
    return page;
  }

  /** The watcher's page at a frame, which also nudges the page to read the list itself. */
  push(shell: FakeShell): void {
    const page = this.read();
    act(() => {
      shell.emit("live:refresh", { type: "refresh", reason: "order", offer: null, at: "" });
      if (page.newOrderIds.length > 0) shell.emit("orders:new", { orderIds: page.newOrderIds, soundPlayed: true });
      shell.emit("orders:page", page);
    });
  }

  listOrders = (): OrdersPage | Promise<OrdersPage> => {
    const way: ListWay = !this.primed ? "now" : (["now", "now", "late", "held"] as const)[Math.floor(this.random() * 4)]!;
    if (way === "now") return this.read();
    if (way === "late") {
      const page = this.read();
      return new Promise((resolve) => this.deferredLists.push(() => resolve(page)));
    }
    const askedAfter = this.reads;
    return new Promise((resolve) =>
      this.deferredLists.push(() => resolve(this.reads > askedAfter ? { ...this.kept!, fromCache: true, newOrderIds: [] } : this.read())),
    );
  };

  /** The list reads under way are answered; whether there were any. */
  deliverLists(): boolean {
    const under = this.deferredLists.splice(0);
    for (const answer of under) answer();
    return under.length > 0;
  }

  acceptOrder = ({ orderId }: Record<string, unknown>): Promise<Order> => {
    const id = String(orderId);
    if (this.get(id)?.status !== "PENDING") return Promise.reject(refused);
    switch (this.nextAccept) {
      case "made":
        return Promise.resolve(this.move(id, "PREPARING"));
      case "refused":
        this.move(id, "CONFIRMED");
        return Promise.reject(refused);
      case "dropped":
        this.madeAtRelease.add(id);
        return Promise.reject(lost("network"));
      case "held":
        return new Promise((resolve, reject) => {
          this.heldAccepts.set(id, { resolve, reject });
          setTimeout(() => {
            if (!this.heldAccepts.delete(id)) return;
            this.madeAtRelease.add(id);
            reject(lost("timeout"));
          }, ANSWER_LIMIT_MS);
        });
    }
  };

  rejectOrder = ({ orderId }: Record<string, unknown>): Promise<Order> => {
    const id = String(orderId);
    return this.get(id)?.status === "PENDING" ? Promise.resolve(this.move(id, "REJECTED", "Taom tugagan")) : Promise.reject(refused);
  };

  getOrder = ({ orderId }: Record<string, unknown>): Promise<Order> => {
    const order = this.get(String(orderId));
    return order ? Promise.resolve(order) : Promise.reject({ ...refused, kind: "notFound", status: 404 });
  };

  /** The platform comes back to the moves it held or dropped and makes those it still can. */
  release(): void {
    for (const id of this.madeAtRelease) if (this.get(id)?.status === "PENDING") this.move(id, "PREPARING");
    this.madeAtRelease.clear();
    for (const [id, { resolve, reject }] of this.heldAccepts) {
      if (this.get(id)?.status === "PENDING") resolve(this.move(id, "PREPARING"));
      else reject(refused);
    }
    this.heldAccepts.clear();
  }

  inTheAir(): boolean {
    return this.heldAccepts.size > 0 || this.madeAtRelease.size > 0;
  }
}

function mulberry32(seed: number): () => number {
  let s = seed;
  return () => {
    s = (s + 0x6d2b79f5) | 0;
    let t = Math.imul(s ^ (s >>> 15), 1 | s);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4_294_967_296;
  };
}

const popup = () => screen.queryByTestId("incoming-popup");
const shownId = () => popup()?.getAttribute("data-order-id") ?? null;
/** The pop-up's "2 / 3" as [2, 3]; one order shown alone as [1, 1]; none shown as [0, 0]. */
function position(): [number, number] {
  const text = screen.queryByTestId("incoming-position")?.textContent;
  if (text) {
    const [at, of] = text.split(" / ").map(Number);
    return [at!, of!];
  }
  return shownId() === null ? [0, 0] : [1, 1];
}
const waitingCount = () => Number(screen.queryByTestId("incoming-waiting")?.textContent?.replace("Kutayotgan: ", "") ?? NaN);

/** A press of a pop-up button as a hand that has looked makes it: after the pause, if one runs. */
async function press(testId: string): Promise<boolean> {
  if (popup()?.getAttribute("data-ready") !== "true") await advance(HAND_PAUSE_MS);
  const button = screen.queryByTestId(testId);
  if (!(button instanceof HTMLButtonElement) || button.disabled) return false;
  fireEvent.pointerDown(button);
  fireEvent.click(button, { detail: 1 });
  await flush();
  return true;
}

afterEach(() => {
  vi.useRealTimers();
});

describe("the pop-up's queue at rush hour", () => {
  // The rule as a cashier would tell it, beside the pop-up itself over seeded random streams: orders
  // arriving, others cancelled by their customers or answered at another desk, the watcher's pages,
  // reads of the list the page asked for answered at once, late, or overtaken by later ones; my
  // accepts made at once, held and answered late (or past the time limit), dropped and made only at
  // the platform's release, or refused; my arrows, Yopish, the reason dialog open over the pop-up
  // and a reject; time going by.
  // - Every order that starts waiting after the first list is offered: it joins the line behind
  //   those that came before it, also while the pop-up is busy (an accept on its way, held, dropped
  //   or refused; the dialog open; a message shown).
  // - It leaves the line when it stops waiting, or when I put it aside; nothing else takes it out,
  //   and nothing brings it back. Once the pop-up is free I am offered the line in the order the
  //   orders came, none skipped and none twice (each is reported once as it is first offered).
  // - The order I am reading stays in front while it is in the line, until I move on myself.
  // - "Kutayotgan" counts every order that waits: the line it will still offer, and the orders I put
  //   aside and those that waited before the first list, which it does not offer.
  it("offers each order that starts waiting once, in the order they came, over sixty random streams", async () => {
    vi.useFakeTimers({ now: Date.parse("2026-05-01T10:00:00Z") });
    for (let stream = 1; stream <= 60; stream += 1) await oneStream(stream);
  }, 300_000);
});

async function oneStream(seed: number): Promise<void> {
  const random = mulberry32(seed * 7_919);
  const pick = <T,>(items: readonly T[]): T => items[Math.floor(random() * items.length)]!;
  const name = `S${seed}`;
  const platform = new Platform(name, random);
  resetHandPauses();
  resetLayerFocus();

  // The day so far: finished orders, and now and then one waiting before the first list.
  let n = 4 + Math.floor(random() * 6);
  for (let k = 0; k < n; k += 1) platform.place(k, random() < 0.3 ? "PENDING" : "DELIVERED");
  const before = new Set(platform.waiting());
  const { shell, view } = renderWithBoard(<IncomingOrderPopup />, {
    list_orders: platform.listOrders,
    accept_order: platform.acceptOrder,
    reject_order: platform.rejectOrder,
    get_order: platform.getOrder,
  });
  await flush();

  /** The orders placed after the first list, in the order they came; those I put aside. */
  const arrivals: string[] = [];
  const putAside = new Set<string>();
  const everInLine = new Set<string>();
  let dialogFor: string | null = null;
  let reading: string | null = null;
  const history: string[] = [];
  const line = () => arrivals.filter((id) => platform.get(id)?.status === "PENDING" && !putAside.has(id));
  const waitingOne = () => {
    const all = platform.waiting();
    return all.length > 0 ? pick(all) : null;
  };
  const frame = (chance: number) => {
    if (random() < chance) platform.push(shell);
  };

  // A moment when the native side has told the page all it knows: the reads under way are
  // answered, the watcher pushes its page, and what follows from them has reached the pop-up.
  async function settled(when: string) {
    // An answer may lead the page to read again (a read asked for meanwhile); that one is answered too.
    for (let reads = 0; reads < 10 && platform.deliverLists(); reads += 1) await flush();
    platform.push(shell);
    await flush();
    const expected = line();
    for (const id of expected) everInLine.add(id);
    const [at, of] = position();
    const shown = shownId();
    const where = `${name} after ${history.join(", ")} (${when}): line ${expected.join(" ")}, shown ${shown} at ${at} of ${of}`;
    expect(of, where).toBe(expected.length);
    if (expected.length > 0) expect(shown !== null && expected.indexOf(shown) === at - 1, where).toBe(true);
    if (reading !== null && expected.includes(reading)) expect(shown, `${where}: I was reading ${reading}`).toBe(reading);
    if (shown !== null) {
      const stillWaiting = (ids: Iterable<string>) => [...ids].filter((id) => platform.get(id)?.status === "PENDING").length;
      expect(waitingCount(), `${where}: Kutayotgan`).toBe(expected.length + stillWaiting(putAside) + stillWaiting(before));
    }
    reading = shown;
  }

  for (let step = 0; step < 24; step += 1) {
    const shown = shownId();
    if (dialogFor !== null && screen.queryByTestId("reject-dialog") === null) dialogFor = null;
    const roll = random();
    if (dialogFor !== null && roll < 0.25) {
      // The reason dialog is open: I go back, or reject with a reason.
      if (random() < 0.5) {
        history.push("back");
        fireEvent.click(screen.getByText("Orqaga"));
      } else {
        history.push(`reject ${dialogFor}`);
        fireEvent.click(screen.getByRole("radio", { name: "Ish vaqti tugagan" }));
        fireEvent.click(screen.getByTestId("reject-confirm"));
      }
      dialogFor = null;
      await flush();
    } else if (roll < 0.3) {
      n += 1;
      arrivals.push(platform.place(n).id);
      history.push(`arrives ${n}`);
      frame(0.8);
    } else if (roll < 0.38) {
      const id = waitingOne();
      if (id === null) continue;
      platform.move(id, "CANCELLED", "Mijoz fikridan qaytdi");
      history.push(`cancelled ${id}`);
      frame(0.8);
    } else if (roll < 0.44) {
      const id = waitingOne();
      if (id === null) continue;
      platform.move(id, "CONFIRMED");
      history.push(`answered elsewhere ${id}`);
      frame(0.8);
    } else if (roll < 0.52) {
      const ms = 200 + Math.floor(random() * 6_000);
      history.push(`${ms} ms`);
      await advance(ms);
    } else if (roll < 0.58) {
      history.push("release");
      platform.release();
      frame(0.5);
      await flush();
    } else if (roll < 0.62) {
      history.push("late reads answered");
      platform.deliverLists();
      await flush();
    } else if (dialogFor !== null || shown === null) {
      continue;
    } else if (roll < 0.74) {
      platform.nextAccept = pick(["made", "held", "dropped", "refused"] as const);
      if (await press("incoming-accept")) history.push(`accept ${shown} (${platform.nextAccept})`);
    } else if (roll < 0.84) {
      const arrow = pick(["incoming-next", "incoming-prev"]);
      if (await press(arrow)) {
        history.push(arrow === "incoming-next" ? "›" : "‹");
        // What I moved to is what I read now.
        expect(shownId(), `${name} after ${history.join(", ")}`).not.toBe(shown);
        reading = shownId();
      }
    } else if (roll < 0.92) {
      if (await press("incoming-close")) {
        history.push(`Yopish ${shown}`);
        putAside.add(shown);
      }
    } else if (await press("incoming-reject")) {
      history.push(`reject dialog ${shown}`);
      dialogFor = shown;
    }
    if (step % 4 === 3) await settled(`step ${step}`);
  }

  // Once the pop-up is free, it offers the line in the order the orders came.
  if (dialogFor !== null && screen.queryByTestId("reject-dialog") !== null) fireEvent.click(screen.getByText("Orqaga"));
  platform.release();
  await advance(3_000);
  await settled("all moves let go");
  while (screen.queryByTestId<HTMLButtonElement>("incoming-prev")?.disabled === false) await press("incoming-prev");
  const expected = line();
  const offered: string[] = [];
  platform.nextAccept = "made";
  for (let guard = 0; shownId() !== null && guard < 40; guard += 1) {
    const id = shownId()!;
    offered.push(id);
    await press("incoming-accept");
    await flush();
    if (shownId() === id) await advance(HAND_PAUSE_MS);
  }
  const where = `${name} after ${history.join(", ")}`;
  expect(offered, where).toEqual(expected);
  // Each order was reported once, as it was first offered; none that waited before the first list.
  const reported = shell.calls("diag_order_shown").map((c) => String(c.orderLabel));
  expect(new Set(reported).size, where).toBe(reported.length);
  const labels = new Map(arrivals.map((id) => [orderLabel(platform.get(id)!.orderNumber, id), id]));
  for (const label of reported) expect(labels.has(label), `${where}: ${label} reported`).toBe(true);
  for (const id of [...everInLine, ...offered]) {
    expect(reported, where).toContain(orderLabel(platform.get(id)!.orderNumber, id));
  }
  for (const id of before) expect(offered, where).not.toContain(id);
  view.unmount();
  // The watches of moves still in the air see them made, and end.
  await advance(3_000);
}

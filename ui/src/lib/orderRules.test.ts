import { describe, expect, it } from "vitest";
import type { Order } from "../ipc";
import { item, makeOrder } from "../test/orders";
import {
  addressLines,
  allowedActions,
  basePriceLine,
  cashToCollect,
  countWaiting,
  courierLine,
  hasAnyAction,
  isFinalOrder,
  itemCount,
  itemsSummary,
  mergeNewer,
  mergeOrderLists,
  orderLabel,
  orderStage,
  paymentLabel,
  stageLine,
  upsertOrder,
  waitsForAnswer,
} from "./orderRules";

const COURIER = { fullName: "Jasur Toshmatov", phone: "+998903110755", transportType: null };
const PICKUP = { deliveryType: "PICKUP" } as const;
const T = "2026-05-01T10:30:00Z";
const clock = (t: string | null | undefined) => `<${t}>`;

describe("orderLabel", () => {
  it.each([
    ["a standard number stays as it is", "TV-123456", "QORN-9", "TV-123456"],
    ["a long standard number stays as it is", "TV-1234567890", "QORN-9", "TV-1234567890"],
    ["five digits get a #", "TV-12345", "QORN-9", "#TV-12345"],
    ["lower case is not standard", "tv-123456", "QORN-9", "#tv-123456"],
    ["32 characters still count", "A".repeat(32), "QORN-9", `#${"A".repeat(32)}`],
    ["33 characters fall back to the id", "A".repeat(33), "QORN-abc", "#abc"],
    ["no number falls back to the id", null, "QORN-abc", "#abc"],
    ["an empty number falls back to the id", "", "QORN-abc", "#abc"],
    ["only one leading QORN- goes", null, "QORN-QORN-x", "#QORN-x"],
    ["an id without the prefix stays whole", undefined, "x-QORN-1", "#x-QORN-1"],
  ])("%s", (_, number, id, label) => {
    expect(orderLabel(number, id)).toBe(label);
  });
});

describe("an order's wait", () => {
  it.each([
    ["PENDING", true, false],
    ["pending", false, false],
    ["PENDING ", false, false],
    ["CONFIRMED", false, false],
    ["", false, false],
    ["DELIVERED", false, true],
    ["REJECTED", false, true],
    ["CANCELLED", false, true],
    ["PICKED_UP", false, false],
  ])("%j waits %s and is finished %s", (status, waits, finished) => {
    expect(waitsForAnswer({ status })).toBe(waits);
    expect(isFinalOrder({ status })).toBe(finished);
  });

  it("counts the waiting orders of a list, none without one", () => {
    const statuses = ["PENDING", "CONFIRMED", "PENDING", "pending", "DELIVERED"];
    expect(countWaiting(statuses.map((status) => ({ status })))).toBe(2);
    expect(countWaiting([])).toBe(0);
    expect(countWaiting(null)).toBe(0);
    expect(countWaiting(undefined)).toBe(0);
  });
});

describe("orderStage", () => {
  it.each([
    ["PENDING", null, "NEW"],
    ["CONFIRMED", null, "PREPARING"],
    ["CONFIRMED", T, "READY"],
    ["COURIER_ASSIGNED", null, "PREPARING"],
    ["COURIER_GOING_TO_RESTAURANT", T, "READY"],
    ["NO_COURIER", null, "PREPARING"],
    ["NO_COURIER", T, "READY"],
    ["READY_FOR_PICKUP", null, "READY"],
    ["PICKED_UP", null, "HANDED_OVER"],
    ["COURIER_GOING_TO_CUSTOMER", T, "HANDED_OVER"],
    ["DELIVERED", T, "DONE"],
    ["REJECTED", null, "CLOSED"],
    ["CANCELLED", T, "CLOSED"],
    ["AWAITING_PAYMENT", null, "CLOSED"],
    ["SOMETHING_NEW", null, "CLOSED"],
  ])("%s with readyAt %s is %s", (status, readyAt, stage) => {
    expect(orderStage({ status, readyAt })).toBe(stage);
  });
});

describe("allowedActions", () => {
  const none = { acceptOrReject: false, markReady: false, retryCourierSearch: false, cancel: false, handOver: false };
  it.each<[string, Partial<Order>, Partial<typeof none>]>([
    ["a new order", { status: "PENDING" }, { acceptOrReject: true }],
    ["a confirmed order", { status: "CONFIRMED" }, { markReady: true, cancel: true }],
    ["a confirmed order marked ready", { status: "CONFIRMED", readyAt: T }, { cancel: true }],
    ["no courier found", { status: "NO_COURIER" }, { retryCourierSearch: true, cancel: true }],
    ["no courier found for pickup", { status: "NO_COURIER", ...PICKUP }, { cancel: true }],
    ["picked up, courier gone", { status: "PICKED_UP" }, { retryCourierSearch: true }],
    ["picked up with a courier", { status: "PICKED_UP", courier: COURIER }, {}],
    ["pickup order ready", { status: "READY_FOR_PICKUP", ...PICKUP }, { handOver: true, cancel: true }],
    ["delivery order ready", { status: "READY_FOR_PICKUP" }, { cancel: true }],
    ["awaiting payment", { status: "AWAITING_PAYMENT" }, {}],
    ["delivered", { status: "DELIVERED" }, {}],
  ])("%s", (_, fields, allowed) => {
    const order = makeOrder(fields);
    expect(allowedActions(order)).toEqual({ ...none, ...allowed });
    expect(hasAnyAction(order)).toBe(Object.keys(allowed).length > 0);
  });
});

describe("courierLine", () => {
  it.each<[string, Partial<Order>, string | null]>([
    ["pickup", { status: "CONFIRMED", ...PICKUP }, "Mijozning o'zi olib ketadi"],
    ["handed over, courier gone", { status: "PICKED_UP" }, "Kuryer almashmoqda — yangi kuryer qidirilmoqda"],
    ["handed over", { status: "COURIER_GOING_TO_CUSTOMER", courier: COURIER }, "Kuryer: Jasur Toshmatov"],
    ["delivered with courier", { status: "DELIVERED", courier: COURIER }, "Kuryer: Jasur Toshmatov"],
    ["delivered without courier", { status: "DELIVERED" }, null],
    ["no courier", { status: "NO_COURIER", courier: COURIER }, "Kuryer topilmadi"],
    ["arrived", { status: "COURIER_ASSIGNED", courier: COURIER, courierArrivedAt: T }, "Kuryer restoranga yetib keldi"],
    ["on the way", { status: "COURIER_ASSIGNED", courier: COURIER }, "Kuryer yo'lda: Jasur Toshmatov"],
    ["still searching", { status: "CONFIRMED" }, "Kuryer qidirilmoqda…"],
    ["new", { status: "PENDING" }, null],
    ["cancelled", { status: "CANCELLED" }, null],
  ])("%s", (_, fields, line) => {
    expect(courierLine(makeOrder(fields))).toBe(line);
  });
});

describe("stageLine", () => {
  it.each<[Partial<Order>, string]>([
    [{ status: "PENDING" }, "Yangi buyurtma — qabul qiling yoki rad eting"],
    [{ status: "CONFIRMED" }, "Tayyorlanmoqda"],
    [{ status: "CONFIRMED", estimatedReadyAt: T }, `Tayyorlanmoqda · <${T}> gacha`],
    [{ status: "CONFIRMED", readyAt: T }, `Tayyor · <${T}> — kuryer kutilmoqda`],
    [{ status: "READY_FOR_PICKUP", ...PICKUP }, "Tayyor — mijoz olib ketishini kutmoqda"],
    [{ status: "PICKED_UP", pickedUpAt: T }, `Kuryerga topshirildi · <${T}>`],
    [{ status: "COURIER_GOING_TO_CUSTOMER" }, "Kuryerga topshirildi"],
    [{ status: "DELIVERED" }, "Yetkazildi"],
    [{ status: "DELIVERED", ...PICKUP }, "Mijozga topshirildi"],
    [{ status: "REJECTED" }, "Rad etilgan"],
    [{ status: "AWAITING_PAYMENT" }, "Bekor qilingan"],
  ])("%j", (fields, line) => {
    expect(stageLine(makeOrder(fields), clock)).toBe(line);
  });
});

describe("payment", () => {
  const payment = (fields: Partial<NonNullable<Order["payment"]>>) => ({
    method: "card",
    status: "PAID",
    label: "To'langan",
    collectOnDelivery: 0,
    refundedAmount: 0,
    providerLabel: null,
    ...fields,
  });
  it.each<[Partial<Order>, string]>([
    [{ paymentMethod: "cash" }, "Naqd"],
    [{ paymentMethod: "card" }, "Karta — to'lanmagan (naqd oling)"],
    [{ paymentMethod: "online", payment: payment({ label: "" }) }, "Onlayn — to'lanmagan (naqd oling)"],
    [{ paymentMethod: "crypto" }, "crypto"],
    [{ payment: payment({ method: "cash", label: "Naqd — yetkazilganda" }) }, "Naqd — yetkazilganda"],
    [{ payment: payment({ method: "online", providerLabel: "Payme" }) }, "Onlayn (Payme) · To'langan"],
    [{ payment: payment({ method: "card" }) }, "Karta · To'langan"],
    [{ payment: payment({ method: "bank" }) }, "bank · To'langan"],
  ])("%j is shown as %s", (fields, label) => {
    expect(paymentLabel(makeOrder(fields))).toBe(label);
  });

  it.each<[Partial<Order>, number]>([
    [{ total: 88_000 }, 88_000],
    [{ total: 88_000, payment: payment({ collectOnDelivery: 0 }) }, 0],
    [{ total: 88_000, payment: payment({ collectOnDelivery: 40_000 }) }, 40_000],
  ])("%j leaves %i to collect", (fields, amount) => {
    expect(cashToCollect(makeOrder(fields))).toBe(amount);
  });
});

describe("items", () => {
  const items = [
    item({ name: "Osh", quantity: 2 }),
    item({ name: "Non", quantity: 1 }),
    item({ name: "Choy", quantity: -3 }),
    item({ name: "Salat", quantity: 1 }),
    item({ name: "Somsa", quantity: 4 }),
  ];
  it.each([
    [items.slice(0, 1), "2× Osh", 2],
    [items.slice(0, 3), "2× Osh, 1× Non, -3× Choy", 3],
    [items, "2× Osh, 1× Non, -3× Choy +2", 8],
    [[], "", 0],
  ])("%#: summary and count", (list, summary, count) => {
    const order = makeOrder({ items: list });
    expect(itemsSummary(order)).toBe(summary);
    expect(itemCount(order)).toBe(count);
  });

  it.each([
    [item({ basePrice: 38_000 }), null],
    [item({ modifiers: [{ group: "", name: "Qazi", priceDelta: 10_000 }] }), null],
    [item({ basePrice: 38_000, modifiers: [{ group: "", name: "Qazi", priceDelta: 10_000 }] }), /^Taomning o'zi: 38\s000 so'm$/],
  ])("%#: base price line", (line, expected) => {
    const text = basePriceLine(line);
    if (expected === null) expect(text).toBeNull();
    else expect(text).toMatch(expected);
  });
});

describe("addressLines", () => {
  const address = (fields: Partial<NonNullable<Order["address"]>>) => ({
    ...(makeOrder().address as NonNullable<Order["address"]>),
    ...fields,
  });
  it.each<[Partial<Order>, string[]]>([
    [{ address: address({ line: "  Chilonzor 9  " }) }, ["Chilonzor 9"]],
    [
      { address: address({ line: "Chilonzor 9", entrance: "2", floor: "3", apartment: "27" }) },
      ["Chilonzor 9", "2-kirish, 3-qavat, 27-xonadon"],
    ],
    [{ address: address({ line: "Chilonzor 9", floor: "3" }) }, ["Chilonzor 9", "3-qavat"]],
    [{ address: address({ line: "Chilonzor 9, 3-qavat", floor: "3" }) }, ["Chilonzor 9, 3-qavat"]],
    [{ address: address({ line: "   ", apartment: "5" }) }, ["5-xonadon"]],
    [{ address: address({ line: null }) }, []],
    [{ address: null }, []],
    [{ ...PICKUP, address: address({ line: "Chilonzor 9" }) }, []],
  ])("%j", (fields, lines) => {
    expect(addressLines(makeOrder(fields))).toEqual(lines);
  });
});

describe("list merges", () => {
  const at = (id: string, updatedAt: string | null, status = "PENDING") => makeOrder({ id, updatedAt, status });

  it.each([
    ["the held copy wins only when strictly later", "10:05", "10:00", "CONFIRMED"],
    ["equal times take the fresh copy", "10:00", "10:00", "PENDING"],
    ["an older held copy loses", "09:55", "10:00", "PENDING"],
  ])("mergeNewer: %s", (_, held, fresh, status) => {
    const merged = mergeNewer([at("a", `2026-05-01T${held}:00Z`, "CONFIRMED")], [at("a", `2026-05-01T${fresh}:00Z`, "PENDING")]);
    expect(merged.map((o) => o.status)).toEqual([status]);
  });

  it("mergeNewer keeps exactly the fresh orders in their order, and takes fresh copies without times", () => {
    const held = [at("x", "2026-05-01T11:00:00Z", "CONFIRMED"), at("b", null, "CONFIRMED"), at("gone", null)];
    const fresh = [at("b", "2026-05-01T10:00:00Z"), at("x", "2026-05-01T10:00:00Z"), at("new", null)];
    expect(mergeNewer(held, fresh).map((o) => `${o.id}:${o.status}`)).toEqual(["b:PENDING", "x:CONFIRMED", "new:PENDING"]);
    expect(mergeNewer([], fresh)).toEqual(fresh);
  });

  it("mergeNewer keeps the held copy of an order that came back unchanged, and only of that one", () => {
    const held = [at("same", "2026-05-01T10:00:00Z"), at("moved", "2026-05-01T10:00:00Z"), at("untimed", null)];
    const fresh = [
      structuredClone(held[0]!),
      { ...at("moved", "2026-05-01T10:00:00Z"), customer: { fullName: "Vali", phone: "+998900000000" } },
      structuredClone(held[2]!),
    ];
    const merged = mergeNewer(held, fresh);
    expect(merged[0]).toBe(held[0]);
    expect(merged[1]).toBe(fresh[1]);
    expect(merged[2]).toBe(held[2]);
  });

  it("upsertOrder replaces in place or puts a new order first", () => {
    const list = [at("a", null), at("b", null)];
    expect(upsertOrder(list, at("b", null, "CONFIRMED")).map((o) => `${o.id}:${o.status}`)).toEqual(["a:PENDING", "b:CONFIRMED"]);
    expect(upsertOrder(list, at("c", null)).map((o) => o.id)).toEqual(["c", "a", "b"]);
    expect(list.map((o) => o.id)).toEqual(["a", "b"]);
  });

  it("mergeOrderLists sorts newest first, undated last, ties by id descending, live copies first", () => {
    const made = (id: string, createdAt: string | null, status = "DELIVERED") => makeOrder({ id, createdAt, status });
    const live = [made("b", "2026-05-01T10:00:00Z", "CONFIRMED"), made("a", "2026-05-01T10:00:00Z"), made("z", null)];
    const older = [made("b", "2026-04-30T10:00:00Z"), made("c", "2026-04-30T09:00:00Z"), made("d", "2026-05-01T11:00:00Z")];
    const merged = mergeOrderLists(live, older);
    expect(merged.map((o) => o.id)).toEqual(["d", "b", "a", "c", "z"]);
    expect(merged.find((o) => o.id === "b")?.status).toBe("CONFIRMED");
  });
});

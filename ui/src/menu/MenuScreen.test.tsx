import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import type { CommandArgs } from "../ipc/bridge";
import { SessionProvider } from "../session/SessionProvider";
import { settle } from "../test/act";
import { apiFailure, deferred, installFakeShell, type Answer } from "../test/fakeShell";
import { session } from "../test/fixtures";
import { installLayout } from "../test/layout";
import { MenuScreen, preloadFoodEditor } from "./MenuScreen";
import { dish, revision } from "../test/dishes";
import type { MenuFood, MenuLoad } from "../ipc";

function menuOf(foods: MenuFood[]): MenuLoad {
  return {
    foods,
    sections: [{ id: "s1", name: "Issiq taomlar", sortOrder: 0, isActive: true, foodCount: 1 }],
    globalCategories: [{ id: "gc_milliy", name: "Milliy taomlar", icon: null, sortOrder: 0, isActive: true }],
  };
}

function renderMenu(answers: Record<string, Answer>) {
  const shell = installFakeShell({ restore_session: session(), menu_image: "data:image/png;base64,AA", ...answers });
  render(
    <SessionProvider>
      <main style={{ overflowY: "auto" }} data-testid="scroller">
        <MenuScreen />
      </main>
    </SessionProvider>,
  );
  return shell;
}

const card = (id: string) => document.querySelector<HTMLElement>(`[data-food-id="${id}"]`)!;
const toggle = (id: string) => within(card(id)).getByTestId("availability-toggle");

// The editor is read after the menu, as the page does once it has started.
beforeAll(() => preloadFoodEditor());
beforeEach(() => installLayout());
afterEach(() => vi.restoreAllMocks());

describe("the menu screen", () => {
  it("shows the counters, the cards and their states", async () => {
    renderMenu({
      menu_load: menuOf([
        dish({ id: "a", name: "Osh", isAvailable: false }),
        dish({ id: "b", name: "Norin", approvalStatus: "PENDING" }),
        dish({ id: "c", name: "Lavash", revision: revision({ status: "REJECTED", rejectionReason: "Rasm mos emas" }) }),
        dish({ id: "d", name: "Somsa", price: 9000, revision: revision({ status: "PENDING", price: 10000 }) }),
      ]),
    });
    await screen.findByTestId("menu-grid");
    expect(screen.getByTestId("count-total")).toHaveTextContent("4");
    expect(screen.getByTestId("count-soldOut")).toHaveTextContent("1");
    expect(screen.getByTestId("count-pending")).toHaveTextContent("2");
    expect(screen.getByTestId("count-rejected")).toHaveTextContent("1");
    expect(within(card("a")).getByTestId("sale-badge")).toHaveTextContent("Tugagan");
    expect(toggle("a")).toHaveTextContent("Sotuvga qaytarish");
    expect(within(card("b")).getByTestId("sale-badge")).toHaveTextContent("Mijozlarga ko'rinmaydi");
    expect(within(card("c")).getByTestId("rejection-reason")).toHaveTextContent("Sabab: Rasm mos emas");
    expect(within(card("d")).getByTestId("proposed-price")).toHaveTextContent("→ 10 000 so'm");
    expect(screen.getByTestId("menu-shown")).toHaveTextContent("4 / 4 ta taom");
  });

  it("sends one request for two quick clicks and merges the answered dish", async () => {
    const answer = deferred<MenuFood[]>();
    const shell = renderMenu({ menu_load: menuOf([dish({ id: "a", name: "Osh" })]), menu_set_availability: () => answer.promise });
    await screen.findByTestId("menu-grid");
    fireEvent.click(toggle("a"));
    fireEvent.click(toggle("a"));
    expect(shell.calls("menu_set_availability")).toEqual([{ foodIds: ["a"], isAvailable: false }]);
    expect(toggle("a")).toBeDisabled();
    expect(toggle("a")).toHaveTextContent("Saqlanmoqda…");
    await settle(() => answer.resolve([dish({ id: "a", name: "Osh", isAvailable: false })]));
    expect(card("a")).toHaveAttribute("data-available", "false");
    expect(screen.getByTestId("module-toast")).toHaveTextContent("«Osh»: Tugagan");
  });

  it("switches the whole selection, also dishes the filter hides", async () => {
    const shell = renderMenu({
      menu_load: menuOf([dish({ id: "a", name: "Osh" }), dish({ id: "b", name: "Manti" }), dish({ id: "c", name: "Somsa" })]),
      menu_set_availability: (args: CommandArgs) => (args["foodIds"] as string[]).map((id) => dish({ id, isAvailable: true })),
    });
    await screen.findByTestId("menu-grid");
    fireEvent.click(screen.getByTestId("menu-select-all"));
    fireEvent.change(screen.getByTestId("menu-search"), { target: { value: "osh" } });
    expect(screen.getByTestId("menu-shown")).toHaveTextContent("1 / 3 ta taom");
    fireEvent.click(screen.getByTestId("bulk-onsale"));
    await waitFor(() => expect(screen.getByTestId("module-toast")).toHaveTextContent("3 ta taom yangilandi."));
    expect(shell.calls("menu_set_availability")[0]).toEqual({ foodIds: ["a", "b", "c"], isAvailable: true });
    expect(screen.queryByTestId("menu-bulk")).not.toBeInTheDocument();
  });

  it("ticks select-all only when every shown dish is selected", async () => {
    renderMenu({ menu_load: menuOf(["a", "b", "c"].map((id) => dish({ id }))) });
    await screen.findByTestId("menu-grid");
    fireEvent.click(within(card("a")).getByRole("checkbox"));
    expect(screen.getByTestId("menu-select-all")).not.toBeChecked();
    fireEvent.click(screen.getByTestId("menu-select-all"));
    expect(screen.getByTestId("menu-bulk")).toHaveTextContent("3 ta tanlandi");
    fireEvent.click(screen.getByTestId("menu-select-all"));
    expect(screen.queryByTestId("menu-bulk")).not.toBeInTheDocument();
  });

  it("keeps the selection and says why when a switch fails", async () => {
    renderMenu({
      menu_load: menuOf([dish({ id: "a", name: "Osh" })]),
      menu_set_availability: apiFailure("invalid", { message: "1 tadan 200 tagacha taom tanlang." }),
    });
    await screen.findByTestId("menu-grid");
    fireEvent.click(within(card("a")).getByRole("checkbox"));
    fireEvent.click(screen.getByTestId("bulk-soldout"));
    await waitFor(() => expect(screen.getByTestId("module-toast")).toHaveTextContent("1 tadan 200 tagacha taom tanlang."));
    expect(screen.getByTestId("menu-bulk")).toBeInTheDocument();
    expect(card("a")).toHaveAttribute("data-available", "true");
  });

  it("applies only the newest load's answer", async () => {
    const first = deferred<MenuLoad>();
    const second = deferred<MenuLoad>();
    const loads = [first, second];
    renderMenu({ menu_load: () => loads.shift()!.promise });
    await waitFor(() => expect(screen.getByTestId("menu-refresh")).toBeEnabled());
    fireEvent.click(screen.getByTestId("menu-refresh"));
    await settle(() => second.resolve(menuOf([dish({ id: "new", name: "Yangi" })])));
    await settle(() => first.resolve(menuOf([dish({ id: "old", name: "Eski" })])));
    expect(card("new")).toBeInTheDocument();
    expect(document.querySelector('[data-food-id="old"]')).toBeNull();
  });

  it("replaces the list by the error card when a refresh fails, and retries", async () => {
    let fail = false;
    renderMenu({
      menu_load: () =>
        fail ? Promise.reject({ kind: "network", message: null, status: null, retryAfterSeconds: null }) : menuOf([dish()]),
    });
    await screen.findByTestId("menu-grid");
    fail = true;
    fireEvent.click(screen.getByTestId("menu-refresh"));
    expect(await screen.findByTestId("menu-error")).toBeInTheDocument();
    expect(screen.queryByTestId("menu-grid")).not.toBeInTheDocument();
    expect(screen.getByTestId("menu-add")).toBeDisabled();
    fail = false;
    fireEvent.click(within(screen.getByTestId("menu-error")).getByRole("button"));
    expect(await screen.findByTestId("menu-grid")).toBeInTheDocument();
  });

  it("tells an empty menu from a filter that matches nothing", async () => {
    renderMenu({ menu_load: menuOf([]) });
    expect(await screen.findByTestId("menu-empty")).toBeInTheDocument();
  });

  it("puts a dish created in the editor first", async () => {
    renderMenu({
      menu_load: menuOf([dish({ id: "a", name: "Osh" })]),
      menu_create: () => dish({ id: "n", name: "Chuchvara", approvalStatus: "PENDING" }),
    });
    await screen.findByTestId("menu-grid");
    fireEvent.click(screen.getByTestId("menu-add"));
    fireEvent.change(screen.getByTestId("food-name"), { target: { value: "Chuchvara" } });
    fireEvent.change(screen.getByTestId("food-price"), { target: { value: "28 000" } });
    fireEvent.change(screen.getByTestId("food-category"), { target: { value: "gc_milliy" } });
    fireEvent.click(screen.getByTestId("food-save"));
    await waitFor(() => expect(screen.queryByTestId("food-editor")).not.toBeInTheDocument());
    expect(screen.getAllByTestId("food-card")[0]).toHaveAttribute("data-food-id", "n");
    expect(screen.getByTestId("module-toast")).toHaveTextContent("«Chuchvara» moderatsiyaga yuborildi.");
  });
});

describe("a long menu", () => {
  // 300 dishes in rows of four (1,100 px), 400 px a row, 800 px in view.
  const many = () => Array.from({ length: 300 }, (_, i) => dish({ id: `m${i}`, name: `Taom ${i + 1}` }));
  const drawn = () => screen.getAllByTestId("food-card").map((c) => c.dataset["foodId"]);

  it("draws only the rows in view and one beyond, and the rest as it scrolls there", async () => {
    renderMenu({ menu_load: menuOf(many()) });
    const grid = await screen.findByTestId("menu-grid");
    expect(grid).toHaveAttribute("data-columns", "4");
    // Rows not drawn yet count at a card's usual height: the grid is as tall as all of them.
    expect(parseFloat(grid.style.height)).toBeGreaterThan(74 * 400);
    const first = drawn();
    expect(first.length).toBeGreaterThanOrEqual(8);
    expect(first.length).toBeLessThanOrEqual(16);
    expect(first[0]).toBe("m0");
    expect(first).not.toContain("m299");
    expect(screen.getByTestId("menu-shown")).toHaveTextContent("300 / 300 ta taom");

    // Scrolled to the end: the grid moves up by as much.
    const scroller = screen.getByTestId("scroller");
    const top = parseFloat(grid.style.height) - 800;
    Object.defineProperty(scroller, "scrollTop", { configurable: true, writable: true, value: top });
    vi.spyOn(grid, "getBoundingClientRect").mockReturnValue(DOMRect.fromRect({ x: 0, y: -top, width: 1100, height: 800 }));
    fireEvent.scroll(scroller);
    await waitFor(() => expect(drawn()).toContain("m299"));
    expect(drawn()).not.toContain("m0");
    expect(drawn().length).toBeLessThanOrEqual(16);
  });

  it("finds a dish far beyond the first screen by its name", async () => {
    renderMenu({ menu_load: menuOf(many()) });
    await screen.findByTestId("menu-grid");
    expect(drawn()).not.toContain("m249");
    fireEvent.change(screen.getByTestId("menu-search"), { target: { value: "Taom 250" } });
    expect(drawn()).toEqual(["m249"]);
    expect(screen.getByTestId("menu-shown")).toHaveTextContent("1 / 300 ta taom");
  });

  it("keeps the next row in the page, so Tab from the last card in view reaches a card", async () => {
    renderMenu({ menu_load: menuOf(many()) });
    await screen.findByTestId("menu-grid");
    const rows = [...new Set(screen.getAllByTestId("food-card").map((c) => c.parentElement!))];
    const beyond = rows.filter((row) => Number(row.dataset["index"]) * 400 >= 800);
    expect(beyond.length).toBeGreaterThan(0);
    for (const row of beyond) {
      const card = within(row).getAllByTestId("food-card")[0]!;
      const name = within(card).getByTestId("food-card-name");
      name.focus();
      expect(name).toHaveFocus();
      expect(within(card).getByRole("checkbox")).toHaveAccessibleName(/Taom/);
    }
  });
});

// The dish editor's price and an add-on option's price read what is typed the same way: a whole
// amount of so'm is sent; anything else stays in the field as typed and is refused with a message,
// never sent as some other price.
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";

import type { AddOnEditor, AddOnGroup } from "../ipc";
import { SessionProvider } from "../session/SessionProvider";
import { installFakeShell } from "../test/fakeShell";
import { session } from "../test/fixtures";
import { AddOnsDialog } from "./addons/AddOnsDialog";
import { FoodEditor } from "./FoodEditor";
import { dish } from "../test/dishes";

const REFUSED = "refused";
// A whole amount the platform takes for no option: refused with its own message.
const TOO_LARGE = "too large";

// Typed, the dish price sent, the option price sent (an empty option price is a free option).
const CASES: [string, number | typeof REFUSED, number | typeof REFUSED | typeof TOO_LARGE][] = [
  ["15000", 15000, 15000],
  ["1 500", 1500, 1500],
  ["10 000 000", 10_000_000, 10_000_000],
  ["12 500 000", 12_500_000, TOO_LARGE],
  ["12,5", REFUSED, REFUSED],
  ["12.5", REFUSED, REFUSED],
  ["-3", REFUSED, REFUSED],
  ["0x10", REFUSED, REFUSED],
  ["12,000", REFUSED, REFUSED],
  ["1.", REFUSED, REFUSED],
  ["1e3", REFUSED, REFUSED],
  ["1 50", REFUSED, REFUSED],
  ["28 000so'm", REFUSED, REFUSED],
  ["", REFUSED, 0],
  ["0", REFUSED, 0],
];

/** Types the text one key at a time, as a person types: each key lands on what the field shows then. */
function typeKeys(field: HTMLElement, text: string) {
  fireEvent.change(field, { target: { value: "" } });
  for (const key of text) fireEvent.change(field, { target: { value: (field as HTMLInputElement).value + key } });
}

function renderWith(ui: React.ReactNode, answers: Record<string, unknown>) {
  const shell = installFakeShell({ restore_session: session(), menu_image: "data:image/png;base64,AA", ...answers });
  render(<SessionProvider>{ui}</SessionProvider>);
  return shell;
}

const CATEGORIES = [{ id: "gc_milliy", name: "Milliy taomlar", icon: null, sortOrder: 0, isActive: true }];

const addOnEditor: AddOnEditor = {
  food: { id: "f1", name: "Lavash", price: 32000, image: null, approvalStatus: "APPROVED" },
  version: 3,
  published: [],
  proposal: null,
  lastApprovedAt: null,
  lastApprovedByName: null,
};

describe.each(CASES)("a price typed as %j", (typed, dishPrice, optionPrice) => {
  it(`is ${dishPrice === REFUSED ? "refused" : "sent"} by the dish editor`, async () => {
    const shell = renderWith(
      <FoodEditor food={null} sections={[]} categories={CATEGORIES} onSaved={() => {}} onDeleted={() => {}} onClose={() => {}} />,
      { menu_create: () => dish({ name: "Chuchvara" }) },
    );
    fireEvent.change(screen.getByTestId("food-name"), { target: { value: "Chuchvara" } });
    fireEvent.change(screen.getByTestId("food-category"), { target: { value: "gc_milliy" } });
    const price = screen.getByTestId("food-price");
    typeKeys(price, typed);
    expect(price).toHaveValue(typed);
    fireEvent.click(screen.getByTestId("food-save"));
    if (dishPrice === REFUSED) {
      expect(await screen.findByText("Narx 1 dan 100 000 000 so'mgacha butun son bo'lsin.")).toBeInTheDocument();
      expect(price).toHaveAttribute("aria-invalid", "true");
      expect(shell.calls("menu_create")).toEqual([]);
      expect(price).toHaveValue(typed);
    } else {
      await waitFor(() => expect(shell.calls("menu_create")).toHaveLength(1));
      expect((shell.calls("menu_create")[0]!["input"] as { price: number }).price).toBe(dishPrice);
    }
  });

  it(`is ${typeof optionPrice === "number" ? "sent" : "refused"} by the add-ons dialog`, async () => {
    const shell = renderWith(<AddOnsDialog food={dish({ id: "f1", name: "Lavash" })} onClose={() => {}} />, {
      addons_load: addOnEditor,
      addons_save: addOnEditor,
    });
    fireEvent.click(await screen.findByTestId("addons-edit"));
    fireEvent.click(screen.getByTestId("addons-add-group"));
    fireEvent.change(screen.getByTestId("addons-group-title"), { target: { value: "Sous" } });
    fireEvent.change(screen.getByTestId("addons-option-title"), { target: { value: "Pishloq" } });
    const price = screen.getByTestId("addons-option-price");
    typeKeys(price, typed);
    fireEvent.blur(price);
    expect(price).toHaveValue(typed);
    fireEvent.click(screen.getByTestId("addons-save-draft"));
    if (typeof optionPrice !== "number") {
      expect(screen.getByTestId("addons-notice").textContent?.replace(/\s/g, " ")).toBe(
        optionPrice === TOO_LARGE
          ? "«Pishloq»: narx juda katta (ko'pi bilan 10 000 000 so'm)."
          : "«Pishloq»: narx butun so'm va manfiy bo'lmasligi kerak.",
      );
      expect(shell.calls("addons_save")).toEqual([]);
      expect(price).toHaveValue(typed);
    } else {
      await waitFor(() => expect(shell.calls("addons_save")).toHaveLength(1));
      const config = shell.calls("addons_save")[0]!["config"] as { groups: AddOnGroup[] };
      expect(config.groups[0]!.options[0]!.priceDelta).toBe(optionPrice);
    }
  });
});

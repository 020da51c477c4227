import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";

import type { CommandArgs } from "../ipc/bridge";
import { SessionProvider } from "../session/SessionProvider";
import { settle } from "../test/act";
import { apiFailure, deferred, installFakeShell, type Answer } from "../test/fakeShell";
import { session } from "../test/fixtures";
import { AddOnsDialog } from "./addons/AddOnsDialog";
import { newAddOnGroup, newAddOnOption } from "./addons/addonsModel";
import type { AddOnEditor, AddOnGroup } from "../ipc";
import { FoodImage } from "./FoodImage";
import { SectionsDialog } from "./SectionsDialog";
import { dish } from "../test/dishes";
import type { MenuSection } from "../ipc";

function within_(ui: React.ReactNode, answers: Record<string, Answer>) {
  const shell = installFakeShell({ restore_session: session(), ...answers });
  render(<SessionProvider>{ui}</SessionProvider>);
  return shell;
}

// --- sections ----------------------------------------------------------------------------------

const section = (id: string, name: string, sortOrder: number, changes: Partial<MenuSection> = {}): MenuSection => ({
  id,
  name,
  sortOrder,
  isActive: true,
  foodCount: 2,
  ...changes,
});

describe("the sections dialog", () => {
  const sections = [
    section("c", "Ichimliklar", 2),
    section("b", "Sho'rvalar", 1),
    section("a", "Milliy", 1, { isActive: false, foodCount: null }),
  ];

  it("lists by place, ties by name, with counts and hidden ones marked", () => {
    within_(<SectionsDialog sections={sections} onChanged={() => Promise.resolve()} onClose={() => {}} />, {});
    const rows = screen.getAllByTestId("section-row");
    expect(rows.map((r) => r.textContent)).toEqual([
      expect.stringContaining("Milliy0 ta taom · yashirin"),
      expect.stringContaining("Sho'rvalar2 ta taom"),
      expect.stringContaining("Ichimliklar2 ta taom"),
    ]);
  });

  it("moves the second section up by swapping it with the first", async () => {
    const changed = vi.fn(() => Promise.resolve());
    const shell = within_(<SectionsDialog sections={sections} onChanged={changed} onClose={() => {}} />, { menu_sections_order: null });
    fireEvent.click(within(screen.getAllByTestId("section-row")[1]!).getByLabelText("Yuqoriga"));
    await waitFor(() => expect(changed).toHaveBeenCalled());
    expect(shell.calls("menu_sections_order")).toEqual([{ ids: ["b", "a", "c"] }]);
  });

  it("sends nothing for a rename to the same name or to blanks", () => {
    const shell = within_(<SectionsDialog sections={sections} onChanged={() => Promise.resolve()} onClose={() => {}} />, {});
    const row = () => screen.getAllByTestId("section-row")[0]!;
    fireEvent.click(within(row()).getByText("Nomini o'zgartirish"));
    fireEvent.change(within(row()).getByRole("textbox", { name: "Nomini o'zgartirish" }), { target: { value: "  " } });
    fireEvent.click(within(row()).getByText("OK"));
    expect(within(row()).queryByText("OK")).not.toBeInTheDocument();
    expect(shell.invoke).not.toHaveBeenCalledWith("menu_section_update", expect.anything());
  });

  it("disables every button while a change runs and shows a refusal above the list", async () => {
    const created = deferred();
    within_(<SectionsDialog sections={sections} onChanged={() => Promise.resolve()} onClose={() => {}} />, {
      menu_section_create: () => created.promise,
    });
    fireEvent.change(screen.getByTestId("section-name"), { target: { value: " Nonushta " } });
    fireEvent.click(screen.getByTestId("section-add"));
    for (const button of within(screen.getByTestId("sections-dialog")).getAllByRole("button")) expect(button).toBeDisabled();
    await settle(() =>
      created.reject({ kind: "invalid", message: "Bo'lim nomi 60 belgidan oshmasin.", status: null, retryAfterSeconds: null }),
    );
    expect(screen.getByTestId("sections-error")).toHaveTextContent("Bo'lim nomi 60 belgidan oshmasin.");
    expect(screen.getByTestId("section-name")).toHaveValue(" Nonushta ");
  });

  it("deletes at once and keeps the section when the platform refuses", async () => {
    const changed = vi.fn(() => Promise.resolve());
    const shell = within_(<SectionsDialog sections={sections} onChanged={changed} onClose={() => {}} />, {
      menu_section_delete: apiFailure("invalid", { message: "Bo'limda taomlar bor.", status: 409 }),
    });
    fireEvent.click(screen.getAllByTestId("section-delete")[0]!);
    expect(await screen.findByTestId("sections-error")).toHaveTextContent("Bo'limda taomlar bor.");
    expect(shell.calls("menu_section_delete")).toEqual([{ sectionId: "a" }]);
    expect(changed).not.toHaveBeenCalled();
  });
});

// --- add-ons -----------------------------------------------------------------------------------

const group = (changes: Partial<AddOnGroup> = {}): AddOnGroup => ({
  ...newAddOnGroup(),
  id: "g1",
  title: "Sous",
  options: [
    { ...newAddOnOption(), id: "o1", title: "Achchiq", isDefault: true },
    { ...newAddOnOption(), id: "o2", title: "Pishloq", priceDelta: 5000, isAvailable: false },
    { ...newAddOnOption(), id: null, title: "Yangi" },
  ],
  ...changes,
});

const editor = (changes: Partial<AddOnEditor> = {}): AddOnEditor => ({
  food: { id: "f1", name: "Lavash", price: 32000, image: null, approvalStatus: "APPROVED" },
  version: 3,
  published: [group()],
  proposal: null,
  lastApprovedAt: "2026-12-01T09:30:00Z",
  lastApprovedByName: "Markaziy admin",
  ...changes,
});

describe("the add-ons dialog", () => {
  const open = (answers: Record<string, Answer>) =>
    within_(<AddOnsDialog food={dish({ id: "f1", name: "Lavash" })} onClose={() => {}} />, answers);

  it("shows what customers see, with a switch only for options that have an id", async () => {
    open({ addons_load: editor() });
    const options = await screen.findAllByTestId("addons-option");
    expect(options.map((o) => o.textContent)).toEqual([
      expect.stringContaining("Achchiqbepul · oldindan tanlanganTugadi"),
      expect.stringContaining("Pishloq+5 000 so'm · tugaganSotuvga qaytarish"),
      "Yangibepul",
    ]);
    expect(screen.getByTestId("addons-last-approved")).toHaveTextContent("Oxirgi tasdiq:");
    expect(screen.getByTestId("addons-edit")).toHaveTextContent("Qo'shimchalarni o'zgartirish");
    expect(screen.queryByTestId("addons-withdraw")).not.toBeInTheDocument();
  });

  it("switches an option at once and tells the platform's answer", async () => {
    const shell = open({ addons_load: editor(), addons_set_option_availability: { id: "o2", isAvailable: true } });
    const toggles = await screen.findAllByTestId("addons-option-toggle");
    fireEvent.click(toggles[1]!);
    await waitFor(() => expect(screen.getByTestId("addons-notice")).toHaveTextContent("«Pishloq» yana sotuvda."));
    expect(shell.calls("addons_set_option_availability")).toEqual([{ optionId: "o2", isAvailable: true }]);
    expect(screen.getAllByTestId("addons-option")[1]).not.toHaveTextContent("tugagan");
  });

  it("shows a proposal under review with its counts and lets it be withdrawn", async () => {
    const proposal = {
      id: "p1",
      status: "PENDING_REVIEW",
      config: { groups: [group({ title: "Taklif" })] },
      diff: { counts: { create: 2, update: 1, delete: 0 } },
      baseVersion: 3,
      submittedAt: "2026-12-12T08:00:00Z",
      submittedByName: null,
      reviewedAt: null,
      reviewedByName: null,
      rejectionReason: null,
      updatedAt: null,
    };
    const shell = open({ addons_load: editor({ proposal }), addons_withdraw: editor({ proposal: { ...proposal, status: "WITHDRAWN" } }) });
    const box = await screen.findByTestId("addons-proposal");
    expect(box).toHaveTextContent("Markaziy admin tekshiruvida");
    expect(box).toHaveTextContent("· —");
    expect(box).toHaveTextContent("Yangi: 2 · o'zgargan: 1 · o'chiriladigan: 0");
    fireEvent.click(screen.getByTestId("addons-withdraw"));
    await waitFor(() => expect(screen.getByTestId("addons-notice")).toHaveTextContent("Taklif qaytarib olindi."));
    expect(shell.calls("addons_withdraw")).toEqual([{ foodId: "f1" }]);
    expect(screen.queryByTestId("addons-proposal")).not.toBeInTheDocument();
  });

  it("drafts from the published groups and sends the draft for review", async () => {
    const shell = open({
      addons_load: editor(),
      addons_save: (args: CommandArgs) =>
        editor({
          proposal: {
            id: "p2",
            status: "PENDING_REVIEW",
            config: args["config"] as never,
            diff: null,
            baseVersion: 3,
            submittedAt: null,
            submittedByName: null,
            reviewedAt: null,
            reviewedByName: null,
            rejectionReason: null,
            updatedAt: null,
          },
        }),
    });
    fireEvent.click(await screen.findByTestId("addons-edit"));
    fireEvent.click(screen.getByTestId("addons-add-group"));
    const titles = screen.getAllByTestId("addons-group-title");
    fireEvent.change(titles[1]!, { target: { value: "Non" } });
    const groups = screen.getAllByTestId("addons-draft-group");
    fireEvent.change(within(groups[1]!).getByTestId("addons-option-title"), { target: { value: "Qalin lavash" } });
    fireEvent.change(within(groups[1]!).getByTestId("addons-option-price"), { target: { value: "1 500" } });
    fireEvent.blur(within(groups[1]!).getByTestId("addons-option-price"));
    expect(within(groups[1]!).getByTestId("addons-option-price")).toHaveValue("1 500");
    fireEvent.click(screen.getByTestId("addons-submit"));
    await waitFor(() => expect(screen.getByTestId("addons-notice")).toHaveTextContent("Taklif Markaziy adminga yuborildi."));
    const sent = shell.calls("addons_save")[0]!;
    expect(sent["baseVersion"]).toBe(3);
    expect(sent["submit"]).toBe(true);
    const config = sent["config"] as { groups: AddOnGroup[] };
    expect(config.groups.map((g) => g.title)).toEqual(["Sous", "Non"]);
    expect(config.groups[0]!.options.some((o) => "isAvailable" in o)).toBe(false);
    expect(config.groups[1]!.options[0]).toMatchObject({ title: "Qalin lavash", priceDelta: 1500, id: null });
    expect(screen.getByTestId("addons-proposal")).toHaveTextContent("Markaziy admin tekshiruvida");
  });

  it("keeps each option's typed price with its option when the options move", async () => {
    open({ addons_load: editor({ published: [] }) });
    fireEvent.click(await screen.findByTestId("addons-edit"));
    fireEvent.click(screen.getByTestId("addons-add-group"));
    fireEvent.click(screen.getByTestId("addons-add-option"));
    const prices = () => screen.getAllByTestId("addons-option-price");
    fireEvent.change(prices()[0]!, { target: { value: "500" } });
    fireEvent.change(prices()[1]!, { target: { value: "2 000" } });
    fireEvent.click(within(screen.getAllByTestId("addons-draft-option")[1]!).getByLabelText("Yuqoriga"));
    expect(prices().map((p) => (p as HTMLInputElement).value)).toEqual(["2000", "500"]);
  });

  it("refuses a group without options when submitting, and sends nothing", async () => {
    const shell = open({ addons_load: editor({ published: [] }) });
    fireEvent.click(await screen.findByTestId("addons-edit"));
    fireEvent.click(screen.getByTestId("addons-add-group"));
    fireEvent.change(screen.getByTestId("addons-group-title"), { target: { value: " Sous " } });
    fireEvent.click(screen.getByTitle("Variantni olib tashlash"));
    fireEvent.click(screen.getByTestId("addons-submit"));
    expect(screen.getByTestId("addons-notice")).toHaveTextContent("«Sous» guruhiga kamida bitta variant qo'shing.");
    expect(shell.calls("addons_save")).toEqual([]);
  });

  it("retries a failed load", async () => {
    let fail = true;
    open({
      addons_load: () => (fail ? Promise.reject({ kind: "network", message: null, status: null, retryAfterSeconds: null }) : editor()),
    });
    const retry = await screen.findByText("Qayta urinish");
    expect(screen.queryByTestId("addons-edit")).not.toBeInTheDocument();
    fail = false;
    fireEvent.click(retry);
    expect(await screen.findByTestId("addons-edit")).toBeInTheDocument();
  });
});

// --- the photo component -----------------------------------------------------------------------

describe("a dish photo", () => {
  it("shows a data URL without asking", () => {
    const shell = within_(<FoodImage src="data:image/png;base64,AA" alt="Osh" lazy />, {});
    expect(screen.getByTestId("food-image")).toHaveAttribute("src", "data:image/png;base64,AA");
    expect(shell.calls("menu_image")).toEqual([]);
  });

  it("says there is no photo only for a lazy one", () => {
    within_(
      <>
        <FoodImage src={null} alt="A" lazy />
        <FoodImage src={null} alt="B" />
      </>,
      {},
    );
    const [lazy, plain] = screen.getAllByTestId("food-image-placeholder");
    expect(lazy).toHaveTextContent("Rasm yo'q");
    expect(plain).toHaveTextContent("");
  });

  it("shows only the answer of the newest reference", async () => {
    const first = deferred<string>();
    const shell = installFakeShell({
      restore_session: session(),
      menu_image: (args: CommandArgs) => (args["src"] === "/api/media/a" ? first.promise : "data:image/png;base64,Qg=="),
    });
    const { rerender } = render(<FoodImage src="/api/media/a" alt="Osh" />);
    rerender(<FoodImage src="/api/media/b" alt="Osh" />);
    expect(await screen.findByTestId("food-image")).toHaveAttribute("src", "data:image/png;base64,Qg==");
    await settle(() => first.resolve("data:image/png;base64,QQ=="));
    expect(screen.getByTestId("food-image")).toHaveAttribute("src", "data:image/png;base64,Qg==");
    expect(shell.calls("menu_image")).toEqual([
      { src: "/api/media/a", thumb: true },
      { src: "/api/media/b", thumb: true },
    ]);
  });

  it("marks a failed fetch", async () => {
    within_(<FoodImage src="/api/media/x" alt="Osh" />, { menu_image: apiFailure("notFound", { status: 404 }) });
    expect(await screen.findByTestId("food-image-failed")).toBeInTheDocument();
  });
});

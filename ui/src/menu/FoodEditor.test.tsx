import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

import { SessionProvider } from "../session/SessionProvider";
import { settle } from "../test/act";
import { apiFailure, deferred, installFakeShell, type Answer } from "../test/fakeShell";
import { session } from "../test/fixtures";
import { FoodEditor } from "./FoodEditor";
import { dish, revision } from "../test/dishes";
import type { MenuFood } from "../ipc";

const prepared = vi.hoisted(() => ({ next: null as null | (() => Promise<unknown>) }));

vi.mock("./prepareDishImage", async (original) => {
  const real = await original<typeof import("./prepareDishImage")>();
  return {
    ...real,
    prepareDishImage: () =>
      prepared.next
        ? prepared.next()
        : Promise.resolve({
            full: new Uint8Array([1, 2]),
            thumb: new Uint8Array([3]),
            width: 640,
            height: 480,
            previewUrl: "data:image/webp;base64,UA==",
          }),
  };
});

const SECTIONS = [{ id: "s1", name: "Issiq taomlar", sortOrder: 0, isActive: true, foodCount: 2 }];
const CATEGORIES = [
  { id: "gc_milliy", name: "Milliy taomlar", icon: null, sortOrder: 0, isActive: true },
  { id: "gc_old", name: "Eski kategoriya", icon: null, sortOrder: 1, isActive: false },
];

function renderEditor(food: MenuFood | null, answers: Record<string, Answer> = {}) {
  const shell = installFakeShell({ restore_session: session(), menu_image: "data:image/png;base64,AA", ...answers });
  const saved = vi.fn();
  const deleted = vi.fn();
  render(
    <SessionProvider>
      <FoodEditor food={food} sections={SECTIONS} categories={CATEGORIES} onSaved={saved} onDeleted={deleted} onClose={() => {}} />
    </SessionProvider>,
  );
  return { shell, saved, deleted };
}

const type = (testId: string, value: string) => fireEvent.change(screen.getByTestId(testId), { target: { value } });

beforeEach(() => {
  prepared.next = null;
});

describe("the editor", () => {
  it.each([
    ["a new dish", null],
    ["a dish", dish({ name: "Osh" })],
  ])("opens %s with the focus in the name", (_, food) => {
    renderEditor(food);
    expect(screen.getByTestId("food-name")).toHaveFocus();
  });

  it("says at the name field that a name stops at 120 characters", () => {
    renderEditor(null);
    type("food-name", "a".repeat(119));
    expect(screen.queryByTestId("food-name-limit")).not.toBeInTheDocument();
    type("food-name", "a".repeat(120));
    expect(screen.getByTestId("food-name-limit")).toHaveTextContent("Nomi 120 belgidan oshmasin.");
  });
});

describe("a new dish", () => {
  it("opens blank with its defaults and shows every field's error at once", () => {
    const { shell } = renderEditor(null);
    expect(screen.getByTestId("food-prep")).toHaveValue("20");
    expect(screen.getByTestId("food-active")).toBeChecked();
    expect(screen.getByTestId("food-available")).toBeChecked();
    expect(screen.getByTestId("food-save")).toHaveTextContent("Moderatsiyaga yuborish");
    fireEvent.click(screen.getByTestId("food-save"));
    expect(screen.getByText("Taom nomini kiriting.")).toBeInTheDocument();
    expect(screen.getByText("Narx 1 dan 100 000 000 so'mgacha butun son bo'lsin.")).toBeInTheDocument();
    expect(screen.getByText("Kategoriyani tanlang.")).toBeInTheDocument();
    expect(screen.getByTestId("food-name")).toHaveAttribute("aria-invalid", "true");
    expect(shell.calls("menu_create")).toEqual([]);
  });

  it("sends the trimmed payload with the price's spaces taken out", async () => {
    const { shell, saved } = renderEditor(null, { menu_create: () => dish({ name: "Chuchvara" }) });
    type("food-name", "  Chuchvara ");
    type("food-price", " 28 000 ");
    type("food-category", "gc_milliy");
    fireEvent.click(screen.getByTestId("food-save"));
    await waitFor(() => expect(saved).toHaveBeenCalled());
    expect(shell.calls("menu_create")[0]).toEqual({
      input: {
        name: "Chuchvara",
        description: "",
        price: 28000,
        preparationTimeMinutes: 20,
        foodCategoryId: "gc_milliy",
        categoryId: null,
        image: null,
        isActive: true,
        isAvailable: true,
      },
    });
    expect(saved.mock.calls[0]?.[1]).toBe("«Chuchvara» moderatsiyaga yuborildi.");
  });
});

describe("a dish", () => {
  it("sends nothing when nothing changed but white space", () => {
    const { shell } = renderEditor(dish({ name: "Osh", price: 45000 }));
    type("food-name", " Osh ");
    type("food-price", "45 000");
    fireEvent.click(screen.getByTestId("food-save"));
    expect(screen.getByTestId("food-error")).toHaveTextContent("Hech narsa o'zgarmadi.");
    expect(shell.calls("menu_update")).toEqual([]);
  });

  it("takes the dish out of its section and says it is saved", async () => {
    const food = dish({ categoryId: "s1" });
    const { shell, saved } = renderEditor(food, { menu_update: () => food });
    type("food-section", "");
    fireEvent.click(screen.getByTestId("food-save"));
    await waitFor(() => expect(saved).toHaveBeenCalledWith(food, "Saqlandi."));
    expect(shell.calls("menu_update")[0]).toEqual({ foodId: food.id, patch: { categoryId: null } });
  });

  it("says a price change of a live dish went to review", async () => {
    const food = dish();
    const { saved } = renderEditor(food, { menu_update: () => food });
    type("food-price", "47000");
    fireEvent.click(screen.getByTestId("food-save"));
    await waitFor(() => expect(saved).toHaveBeenCalledWith(food, "O'zgarish Markaziy Admin tasdig'iga yuborildi."));
  });

  it("opens a pending proposal's values and shows the live ones in its notice", () => {
    renderEditor(dish({ name: "Lavash", price: 36000, revision: revision({ status: "PENDING", name: "Lavash katta", price: 38000 }) }));
    expect(screen.getByTestId("food-name")).toHaveValue("Lavash katta");
    expect(screen.getByTestId("proposal-notice")).toHaveTextContent("Mijozlar hozir ko'radi: Lavash — 36 000 so'm");
  });

  it("keeps an inactive category only while it is the dish's own", () => {
    renderEditor(dish({ foodCategoryId: "gc_old" }));
    expect(screen.getByRole("option", { name: "Eski kategoriya" })).toBeInTheDocument();
    type("food-category", "gc_milliy");
    expect(screen.queryByRole("option", { name: "Eski kategoriya" })).not.toBeInTheDocument();
  });

  it("shows the platform's own message of a delete, else its own", async () => {
    const { deleted } = renderEditor(dish({ id: "x", name: "Osh" }), { menu_delete: { mode: "DELETED", message: null } });
    fireEvent.click(screen.getByTestId("food-delete"));
    expect(screen.getByTestId("food-delete-dialog")).toHaveTextContent("«Osh» o'chirilsinmi?");
    fireEvent.click(screen.getByTestId("food-delete-dialog-confirm"));
    await waitFor(() => expect(deleted).toHaveBeenCalledWith("x", "Taom o'chirildi."));
  });

  it("closes the confirmation and shows a failed delete under the form", async () => {
    renderEditor(dish(), { menu_delete: apiFailure("notFound", { message: "Taom topilmadi.", status: 404 }) });
    fireEvent.click(screen.getByTestId("food-delete"));
    fireEvent.click(screen.getByTestId("food-delete-dialog-confirm"));
    expect(await screen.findByTestId("food-error")).toHaveTextContent("Taom topilmadi.");
    expect(screen.queryByTestId("food-delete-dialog")).not.toBeInTheDocument();
  });
});

describe("the photo", () => {
  const pick = () =>
    fireEvent.change(screen.getByTestId("food-image-input"), {
      target: { files: [new File([new Uint8Array([0xff, 0xd8, 0xff])], "osh.jpg")] },
    });

  it("is prepared, uploaded and put into the form", async () => {
    const food = dish({ image: "/api/media/old" });
    const { shell, saved } = renderEditor(food, {
      menu_upload_image: { id: "m9", url: "/api/media/m9", width: 640, height: 480 },
      menu_update: () => food,
    });
    pick();
    expect(await screen.findByText("Rasm yuklandi.")).toBeInTheDocument();
    expect(shell.calls("menu_upload_image")[0]).toEqual({ image: [1, 2], thumb: [3] });
    fireEvent.click(screen.getByTestId("food-save"));
    await waitFor(() => expect(saved).toHaveBeenCalled());
    expect(shell.calls("menu_update")[0]).toEqual({ foodId: food.id, patch: { image: "/api/media/m9" } });
  });

  it("keeps the earlier photo and tells the preparation's failure as it stands", async () => {
    const { ImagePrepError } = await import("./prepareDishImage");
    prepared.next = () => Promise.reject(new ImagePrepError("Rasm juda kichik (kamida 64×64 piksel)."));
    renderEditor(dish({ image: "/api/media/old" }));
    pick();
    // The status line is there from the start: wait for its text, not for the line.
    await waitFor(() => expect(screen.getByTestId("food-image-state")).toHaveTextContent("Rasm juda kichik (kamida 64×64 piksel)."));
    expect(screen.getByTestId("food-image-input")).toHaveValue("");
  });

  it("makes a save pressed while the photo uploads wait for it", async () => {
    const upload = deferred();
    const food = dish();
    const { shell, saved } = renderEditor(food, { menu_upload_image: () => upload.promise, menu_update: () => food });
    pick();
    await screen.findByText("Rasm yuklanmoqda…");
    fireEvent.submit(screen.getByTestId("food-name").closest("form")!);
    expect(shell.calls("menu_update")).toEqual([]);
    await settle(() => upload.resolve({ id: "m2", url: "/api/media/m2", width: null, height: null }));
    await waitFor(() => expect(saved).toHaveBeenCalled());
    expect(shell.calls("menu_update")).toEqual([{ foodId: food.id, patch: { image: "/api/media/m2" } }]);
  });
});

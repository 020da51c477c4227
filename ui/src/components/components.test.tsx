import { fireEvent, render, screen } from "@testing-library/react";
import { useRef, useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { Chip, ConnectionChip, OpenStateChip } from "./Chip";
import { ConfirmDialog, Dialog } from "./Dialog";
import { tabRoundThePage, useLayer, type LayerName } from "./layers";
import { SegmentedControl } from "./SegmentedControl";
import { StatCard } from "./StatCard";
import { Toast } from "./Toast";
import { tick } from "../test/act";

describe("Dialog", () => {
  function renderDialog(busy: boolean) {
    const onClose = vi.fn();
    render(
      <Dialog title="Buyurtma" onClose={onClose} busy={busy} testId="dlg" footer={<button>OK</button>}>
        <input aria-label="izoh" />
      </Dialog>,
    );
    return onClose;
  }

  it("gives the focus to the first control, the close button", () => {
    renderDialog(false);
    expect(screen.getByRole("button", { name: "Yopish" })).toHaveFocus();
    expect(screen.getByRole("dialog", { name: "Buyurtma" })).toBeInTheDocument();
  });

  it("gives the focus to its first Tab stop, past a close button that is disabled", () => {
    renderDialog(true);
    expect(screen.getByRole("textbox", { name: "izoh" })).toHaveFocus();
  });

  it("leaves the focus on a field its content focused itself", () => {
    render(
      <Dialog title="Buyurtma" onClose={() => {}}>
        <input aria-label="birinchi" />
        <input aria-label="izoh" autoFocus />
      </Dialog>,
    );
    expect(screen.getByLabelText("izoh")).toHaveFocus();
  });

  it.each([
    ["Escape when idle closes", false, (d: HTMLElement) => fireEvent.keyDown(d, { key: "Escape" }), 1],
    ["Escape when busy does nothing", true, (d: HTMLElement) => fireEvent.keyDown(d, { key: "Escape" }), 0],
    ["another key does nothing", false, (d: HTMLElement) => fireEvent.keyDown(d, { key: "Enter" }), 0],
    ["a press on the backdrop closes", false, () => fireEvent.mouseDown(screen.getByTestId("dlg-backdrop")), 1],
    ["a press on the backdrop when busy does nothing", true, () => fireEvent.mouseDown(screen.getByTestId("dlg-backdrop")), 0],
    [
      "a press that starts inside and ends on the backdrop does nothing",
      false,
      (d: HTMLElement) => {
        fireEvent.mouseDown(d);
        fireEvent.mouseUp(screen.getByTestId("dlg-backdrop"));
        fireEvent.click(screen.getByTestId("dlg-backdrop"));
      },
      0,
    ],
  ])("%s", (_, busy, act, closes) => {
    const onClose = renderDialog(busy);
    act(screen.getByTestId("dlg"));
    expect(onClose).toHaveBeenCalledTimes(closes);
  });

  it("disables the close button while busy", () => {
    renderDialog(true);
    expect(screen.getByRole("button", { name: "Yopish" })).toBeDisabled();
  });
});

describe("layers", () => {
  function Overlay({ name, onEscape }: { name: LayerName; onEscape: () => void }) {
    const root = useRef<HTMLDivElement>(null);
    useLayer(name, onEscape, true, { root });
    return <div ref={root} />;
  }

  /** Overlays opened in this order; each closes on its Escape. */
  function Stack({ names, closed }: { names: LayerName[]; closed: number[] }) {
    const [open, setOpen] = useState(() => names.map((_, i) => i));
    return open.map((i) => (
      <Overlay
        key={i}
        name={names[i] as LayerName}
        onEscape={() => {
          closed.push(i);
          setOpen((old) => old.filter((j) => j !== i));
        }}
      />
    ));
  }

  it.each<[string, LayerName[], number[]]>([
    ["the dialog opened last goes first", ["dialog", "dialog"], [1, 0]],
    ["the pop-up goes before a dialog, even one opened after it", ["popup", "dialog"], [0, 1]],
    ["a dialog opened from the pop-up goes before it", ["dialog", "popup", "overPopup"], [2, 1, 0]],
  ])("one Escape closes one overlay: %s", (_, names, order) => {
    const closed: number[] = [];
    render(<Stack names={names} closed={closed} />);
    for (let i = 1; i <= names.length; i++) {
      fireEvent.keyDown(document, { key: "Escape" });
      expect(closed).toEqual(order.slice(0, i));
    }
    fireEvent.keyDown(document, { key: "Escape" });
    expect(closed).toEqual(order);
  });
});

describe("ConfirmDialog", () => {
  it.each([
    [false, "Ha, o'chirish", true],
    [true, "Bajarilmoqda…", false],
  ])("busy %s: the confirm button reads %s", (busy, label, enabled) => {
    const onConfirm = vi.fn();
    render(
      <ConfirmDialog
        title="O'chirasizmi?"
        body="Qaytarib bo'lmaydi."
        confirmLabel="Ha, o'chirish"
        busy={busy}
        onConfirm={onConfirm}
        onClose={() => {}}
        testId="del"
      />,
    );
    const confirm = screen.getByTestId("del-confirm");
    expect(confirm).toHaveTextContent(label);
    expect(screen.getByRole("button", { name: "Bekor qilish" }).hasAttribute("disabled")).toBe(!enabled);
    fireEvent.click(confirm);
    expect(onConfirm).toHaveBeenCalledTimes(enabled ? 1 : 0);
  });

  it("uses the call-to-action style when it is not dangerous", () => {
    render(<ConfirmDialog title="t" body="b" confirmLabel="Ha" danger={false} onConfirm={() => {}} onClose={() => {}} testId="c" />);
    expect(screen.getByTestId("c-confirm")).toHaveClass("btn-cta");
  });
});

describe("Toast", () => {
  it.each([
    ["without an action after 4 s", undefined, 4_000],
    ["with an action after 9 s", { label: "Ochish", onClick: () => {} }, 9_000],
  ])("calls done %s", (_, action, ms) => {
    vi.useFakeTimers();
    const done = vi.fn();
    render(<Toast message="Saqlandi" tone="success" onDone={done} action={action} />);
    expect(screen.getByTestId("module-toast")).toHaveTextContent("Saqlandi");
    tick(ms - 1);
    expect(done).not.toHaveBeenCalled();
    tick(1);
    expect(done).toHaveBeenCalledTimes(1);
  });

  it("starts its time again when the message changes", () => {
    vi.useFakeTimers();
    const done = vi.fn();
    const { rerender } = render(<Toast message="Bir" tone="danger" onDone={done} />);
    tick(3_000);
    rerender(<Toast message="Ikki" tone="danger" onDone={done} />);
    tick(3_999);
    expect(done).not.toHaveBeenCalled();
    tick(1);
    expect(done).toHaveBeenCalledTimes(1);
  });
});

describe("chips", () => {
  it.each([
    ["OPEN", true, "success", "Ishlayapti"],
    ["OPEN", false, "warn", "Ishlayapti"],
    ["PAUSED", true, "pending", "Tanaffus"],
    ["CLOSED", false, "danger", "Offline"],
    ["SOMETHING", true, "danger", "topbar.openState.SOMETHING"],
  ])("open state %s, accepting %s: %s", (state, accepting, tone, text) => {
    render(<OpenStateChip openState={state} accepting={accepting} />);
    const chip = screen.getByTestId("open-state");
    expect(chip).toHaveAttribute("data-tone", tone);
    expect(chip).toHaveTextContent(text);
  });

  it.each([
    ["connected", true, "sse-status", "success", "Jonli aloqa ulandi", false],
    ["disconnected", true, "sse-status", "warn", "Zaxira sinxronlash ishlayapti", false],
    ["connecting", true, "sse-status", "info", "Jonli aloqa: ulanmoqda…", true],
    ["reconnecting", true, "sse-status", "info", "Qayta ulanmoqda…", true],
    ["connected", false, "net-status", "danger", "Internet uzilgan", false],
  ] as const)("live %s, online %s", (sse, online, testId, tone, text, pulses) => {
    const { container } = render(<ConnectionChip sse={sse} online={online} />);
    const chip = screen.getByTestId(testId);
    expect(chip).toHaveAttribute("data-tone", tone);
    expect(chip).toHaveTextContent(text);
    expect(container.querySelector(".pulse") !== null).toBe(pulses);
  });

  it.each([
    [true, "server-status", "warn", "Serverda nosozlik"],
    [false, "net-status", "danger", "Internet uzilgan"],
  ] as const)("a server in trouble, online %s, reads %s", (online, testId, tone, text) => {
    render(<ConnectionChip sse="reconnecting" online={online} serverTrouble />);
    const chip = screen.getByTestId(testId);
    expect(chip).toHaveAttribute("data-tone", tone);
    expect(chip).toHaveTextContent(text);
  });

  it("takes the neutral tone by default", () => {
    render(<Chip testId="c">Yangi</Chip>);
    expect(screen.getByTestId("c")).toHaveClass("bg-cream", "text-ink-soft");
  });
});

describe("StatCard", () => {
  it.each([
    ["12345678901234", "text-[16px]"],
    ["1234567890123", "text-[18px]"],
    ["123456789012", "text-[18px]"],
    ["123456789", "text-[20px]"],
    ["12345678", "text-[28px]"],
  ])("sizes a value of %s by its length", (value, size) => {
    render(<StatCard label="Tushum" value={value} testId="rev" />);
    expect(screen.getByTestId("rev-value")).toHaveClass(size);
  });

  it.each([
    ["a restricted text", { restricted: "Faqat rahbar" }, "Faqat rahbar"],
    ["a dash", {}, "—"],
  ])("shows %s for a null value", (_, extra, text) => {
    render(<StatCard label="Tushum" value={null} testId="rev" {...extra} />);
    expect(screen.getByTestId("rev-restricted")).toHaveTextContent(text);
    expect(screen.queryByTestId("rev-value")).not.toBeInTheDocument();
  });

  it("shows a placeholder instead while loading", () => {
    render(<StatCard label="Tushum" value={null} loading restricted="Faqat rahbar" testId="rev" />);
    expect(screen.queryByTestId("rev-restricted")).not.toBeInTheDocument();
    expect(screen.getByTestId("rev")).toHaveAttribute("aria-busy", "true");
  });
});

describe("SegmentedControl", () => {
  it("is a radio group whose choice follows the change action", () => {
    function Harness() {
      const [value, setValue] = useState<"a" | "b">("a");
      return (
        <SegmentedControl
          value={value}
          onChange={setValue}
          label="Qog'oz"
          testId="paper"
          options={[
            { value: "a", label: "80 mm" },
            { value: "b", label: "A4" },
          ]}
        />
      );
    }
    render(<Harness />);
    expect(screen.getByRole("radiogroup", { name: "Qog'oz" })).toBeInTheDocument();
    expect(screen.getByTestId("paper-a")).toHaveAttribute("aria-checked", "true");
    fireEvent.click(screen.getByTestId("paper-b"));
    expect(screen.getByTestId("paper-b")).toHaveAttribute("aria-checked", "true");
    expect(screen.getByTestId("paper-a")).toHaveAttribute("aria-checked", "false");
  });
});

describe("Tab at the page's ends", () => {
  it("goes round from the last stop to the first, and from the first back to the last, while no overlay has the keyboard", () => {
    tabRoundThePage();
    render(
      <>
        <button type="button">Boshqaruv paneli</button>
        <button type="button">Tayyor</button>
        <button type="button">Chiqish</button>
      </>,
    );
    const [first, , last] = screen.getAllByRole("button");
    last!.focus();
    fireEvent.keyDown(last!, { key: "Tab" });
    expect(first).toHaveFocus();
    // A real keyboard's Shift+Tab too: its own key, on Tab's key and code.
    fireEvent.keyDown(first!, { key: "Unidentified", code: "Tab", keyCode: 9, shiftKey: true });
    expect(last).toHaveFocus();
    // Between the ends Tab is the browser's own.
    screen.getByRole("button", { name: "Tayyor" }).focus();
    expect(fireEvent.keyDown(document.activeElement!, { key: "Tab" })).toBe(true);
    expect(screen.getByRole("button", { name: "Tayyor" })).toHaveFocus();
  });

  it("leaves Tab to the overlay that has the keyboard", () => {
    tabRoundThePage();
    function Page() {
      const root = useRef<HTMLDivElement>(null);
      useLayer("dialog", () => {}, true, { root });
      return (
        <>
          <button type="button">Boshqaruv paneli</button>
          <div ref={root}>
            <button type="button">Yopish</button>
            <button type="button">Saqlash</button>
          </div>
        </>
      );
    }
    render(<Page />);
    const save = screen.getByRole("button", { name: "Saqlash" });
    save.focus();
    fireEvent.keyDown(save, { key: "Tab" });
    expect(screen.getByRole("button", { name: "Yopish" })).toHaveFocus();
  });
});

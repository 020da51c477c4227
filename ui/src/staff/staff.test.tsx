import { fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { SessionProvider } from "../session/SessionProvider";
import { flush, settle } from "../test/act";
import { apiFailure, deferred, installFakeShell, type Answer } from "../test/fakeShell";
import { session, staffAccount } from "../test/fixtures";
import { StaffScreen } from "./StaffScreen";
import type { StaffAccount } from "../ipc";

const account = staffAccount;
const ME = account({
  id: "m1",
  fullName: "Dilnoza Karimova",
  login: "menejer",
  restaurantRole: "MANAGER",
  isSelf: true,
  activeSessions: 0,
});

function renderStaff(answers: Record<string, Answer>, role: "MANAGER" | "STAFF" = "MANAGER") {
  const shell = installFakeShell({ restore_session: session(role), ...answers });
  render(
    <SessionProvider>
      <StaffScreen role={role} />
    </SessionProvider>,
  );
  return shell;
}

const type = (testId: string, value: string) => fireEvent.change(screen.getByTestId(testId), { target: { value } });

describe("StaffScreen", () => {
  it("a staff user sees only that the section is the manager's, and nothing is called", async () => {
    const shell = renderStaff({}, "STAFF");
    await flush();
    expect(screen.getByTestId("staff-manager-only")).toHaveTextContent("Bu bo'lim faqat restoran rahbari uchun.");
    expect(shell.calls("staff_list")).toEqual([]);
  });

  it("a platform without the staff endpoints shows that it is missing and cannot add", async () => {
    renderStaff({ staff_list: apiFailure("notFound") });
    await flush();
    expect(screen.getByTestId("staff-missing")).toBeInTheDocument();
    expect(screen.getByTestId("staff-add")).toBeDisabled();
  });

  it("lists the accounts with their badges, sessions and the actions each allows", async () => {
    const other = account({ id: "m2", fullName: "Boshqa Rahbar", restaurantRole: "MANAGER", login: null, phone: null });
    renderStaff({ staff_list: [ME, other, account(), account({ id: "s2", status: "INACTIVE", activeSessions: 0 })] });
    await flush();
    const rows = screen.getAllByTestId("staff-row");
    expect(rows[0]).toHaveTextContent("Dilnoza KarimovaSiz");
    expect(rows[0]).toHaveTextContent("—");
    expect(rows[1]).toHaveTextContent("Markaziy Admin boshqaradi");
    expect(within(rows[1]!).queryByTestId("staff-edit")).not.toBeInTheDocument();
    expect(rows[2]).toHaveTextContent("kassir · +998 91 765 43 21");
    expect(rows[2]).toHaveTextContent("2 ta faol sessiya");
    expect(within(rows[2]!).getByTestId("staff-deactivate")).toBeInTheDocument();
    expect(within(rows[3]!).getByTestId("staff-activate")).toBeInTheDocument();
    expect(rows[3]).not.toHaveTextContent("faol sessiya");
    expect(screen.queryByTestId("staff-empty")).not.toBeInTheDocument();
  });

  it("with only the manager's own account it says there is no staff yet", async () => {
    renderStaff({ staff_list: [ME] });
    await flush();
    expect(screen.getByTestId("staff-empty")).toBeInTheDocument();
  });

  it("creates an account: the rule shows while typing, both passwords are emptied after a failure, the new row is appended", async () => {
    let attempt = 0;
    const shell = renderStaff({
      staff_list: [ME],
      staff_create: () => {
        attempt += 1;
        if (attempt === 1) return Promise.reject({ kind: "invalid", message: "Bu login band.", status: 409, retryAfterSeconds: null });
        return account({ id: "s9", fullName: "Sardor Rahimov", login: "sardor" });
      },
    });
    await flush();
    fireEvent.click(screen.getByTestId("staff-add"));
    type("staff-form-name", "  Sardor Rahimov ");
    type("staff-form-login", " Sardor ");
    type("staff-form-password", "sardor");
    expect(screen.getByTestId("staff-form")).toHaveTextContent("Parol kamida 10 belgidan iborat bo'lsin.");
    type("staff-form-password", "xxSARDORx1");
    expect(screen.getByTestId("staff-form")).toHaveTextContent("Parol loginni o'z ichiga olmasin.");
    type("staff-form-password", "yaxshi1parol");
    type("staff-form-repeat", "yaxshi1paro");
    expect(screen.getByTestId("staff-form")).toHaveTextContent("Parollar bir xil emas.");
    expect(screen.getByTestId("staff-form-submit")).toBeDisabled();
    type("staff-form-repeat", "yaxshi1parol");
    fireEvent.click(screen.getByTestId("staff-form-submit"));
    await flush();
    expect(screen.getByTestId("staff-form-error")).toHaveTextContent("Bu login band.");
    expect(screen.getByTestId("staff-form-password")).toHaveValue("");
    expect(screen.getByTestId("staff-form-repeat")).toHaveValue("");

    type("staff-form-password", "yaxshi2parol");
    type("staff-form-repeat", "yaxshi2parol");
    fireEvent.submit(screen.getByTestId("staff-form-repeat").closest("form")!);
    await flush();
    expect(shell.calls("staff_create")[1]).toEqual({
      input: { fullName: "Sardor Rahimov", login: "Sardor", password: "yaxshi2parol", phone: null },
    });
    expect(screen.queryByTestId("staff-form")).not.toBeInTheDocument();
    expect(screen.getAllByTestId("staff-row").at(-1)).toHaveTextContent("Sardor Rahimov");
    expect(screen.getByTestId("module-toast")).toHaveTextContent("Xodim qo'shildi: Sardor Rahimov");
  });

  it.each([
    ["staff-add", "staff-form-name"],
    ["staff-edit", "staff-form-name"],
    ["staff-password", "staff-form-password"],
  ])("%s opens the form with the focus in %s, so typing goes there", async (opener, field) => {
    renderStaff({ staff_list: [ME, account()] });
    await flush();
    fireEvent.click(screen.getByTestId(opener));
    await flush();
    expect(screen.getByTestId(field)).toHaveFocus();
  });

  it("an edit sends only what changed and closes without a call when nothing did", async () => {
    const shell = renderStaff({
      staff_list: [ME, account()],
      staff_update: ({ patch }: { patch: Partial<StaffAccount> }) => account({ ...patch, phone: "" }),
    });
    await flush();
    fireEvent.click(screen.getByTestId("staff-edit"));
    type("staff-form-name", " Jasur Aliyev ");
    fireEvent.click(screen.getByTestId("staff-form-submit"));
    await flush();
    expect(screen.queryByTestId("staff-form")).not.toBeInTheDocument();
    expect(shell.calls("staff_update")).toEqual([]);

    fireEvent.click(screen.getByTestId("staff-edit"));
    type("staff-form-phone", "");
    fireEvent.click(screen.getByTestId("staff-form-submit"));
    await flush();
    expect(shell.calls("staff_update")).toEqual([{ staffId: "s1", patch: { phone: "" }, login: "kassir" }]);
    expect(screen.getByTestId("module-toast")).toHaveTextContent("Saqlandi");
  });

  it.each([
    ["a new account's form", () => fireEvent.click(screen.getByTestId("staff-add"))],
    ["the first account's edit", () => fireEvent.click(screen.getAllByTestId("staff-edit")[0]!)],
  ])("an edit of a second account opened over %s shows and sends only the second account's fields", async (_, openFirst) => {
    const second = account({ id: "s2", fullName: "Malika Yusupova", login: "ofitsiant", phone: "+998 90 111 22 33" });
    const shell = renderStaff({ staff_list: [ME, account(), second], staff_update: second });
    await flush();
    openFirst();
    type("staff-form-name", "Jasur Aliyev Jr");
    type("staff-form-phone", "+998 93 000 00 00");

    fireEvent.click(screen.getAllByTestId("staff-edit")[1]!);
    await flush();
    expect(screen.getByTestId("staff-form-name")).toHaveValue("Malika Yusupova");
    expect(screen.getByTestId("staff-form-phone")).toHaveValue("+998 90 111 22 33");
    type("staff-form-phone", "+998 90 444 55 66");
    fireEvent.click(screen.getByTestId("staff-form-submit"));
    await flush();
    expect(shell.calls("staff_update")).toEqual([{ staffId: "s2", patch: { phone: "+998 90 444 55 66" }, login: "ofitsiant" }]);
  });

  it("a new password sends only the password with the account's login", async () => {
    const shell = renderStaff({ staff_list: [account({ login: null })], staff_update: account() });
    await flush();
    fireEvent.click(screen.getByTestId("staff-password"));
    expect(screen.getByTestId("staff-form")).toHaveTextContent("Yangi parol: Jasur Aliyev");
    type("staff-form-password", "kassir12345");
    type("staff-form-repeat", "kassir12345");
    fireEvent.click(screen.getByTestId("staff-form-submit"));
    await flush();
    expect(shell.calls("staff_update")).toEqual([{ staffId: "s1", patch: { password: "kassir12345" }, login: null }]);
    expect(screen.getByTestId("module-toast")).toHaveTextContent("Parol almashtirildi; xodim qayta kirishi kerak");
  });

  it("switching off asks first; a failure keeps the question open, a success changes the row in place", async () => {
    const answer = deferred();
    let first = true;
    const shell = renderStaff({
      staff_list: [ME, account()],
      staff_update: () => {
        if (first) {
          first = false;
          return Promise.reject({ kind: "server", message: null, status: 500, retryAfterSeconds: null });
        }
        return answer.promise;
      },
    });
    await flush();
    fireEvent.click(screen.getByTestId("staff-deactivate"));
    expect(screen.getByTestId("staff-confirm")).toHaveTextContent("Jasur Aliyev darhol tizimdan chiqariladi");
    fireEvent.click(screen.getByTestId("staff-confirm-confirm"));
    await flush();
    expect(screen.getByTestId("staff-confirm")).toBeInTheDocument();
    expect(screen.getByTestId("module-toast")).toHaveTextContent("Serverda xatolik.");

    fireEvent.click(screen.getByTestId("staff-confirm-confirm"));
    expect(screen.getByTestId("staff-deactivate")).toBeDisabled();
    await settle(() => answer.resolve(account({ status: "INACTIVE" })));
    expect(shell.calls("staff_update")).toEqual([
      { staffId: "s1", patch: { status: "INACTIVE" }, login: "kassir" },
      { staffId: "s1", patch: { status: "INACTIVE" }, login: "kassir" },
    ]);
    expect(screen.queryByTestId("staff-confirm")).not.toBeInTheDocument();
    expect(screen.getAllByTestId("staff-status")[1]).toHaveTextContent("O'chirilgan");
    expect(screen.getByTestId("module-toast")).toHaveTextContent("Xodim o'chirildi va tizimdan chiqarildi");
  });
});

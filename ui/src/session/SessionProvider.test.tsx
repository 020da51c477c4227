import { act, render, renderHook, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { describe, expect, it } from "vitest";
import { apiFailure, deferred, installFakeShell } from "../test/fakeShell";
import { session } from "../test/fixtures";
import { SessionProvider, useApiErrorHandler, useSession, type SessionState } from "./SessionProvider";
import { flush, settle } from "../test/act";

const wrapper = ({ children }: { children: ReactNode }) => <SessionProvider>{children}</SessionProvider>;

function mount() {
  return renderHook(() => useSession(), { wrapper });
}

describe("SessionProvider", () => {
  it.each<[string, unknown, SessionState]>([
    ["a kept session signs in", session(), { kind: "signedIn", session: session() }],
    ["no kept session signs out without a reason", null, { kind: "signedOut", reason: "none" }],
    ["a refused session has expired", apiFailure("noSession"), { kind: "signedOut", reason: "expired" }],
    ["a 401 has expired", apiFailure("unauthorized"), { kind: "signedOut", reason: "expired" }],
    [
      "an unreachable platform leaves it unverified",
      apiFailure("network"),
      { kind: "unverified", error: { kind: "network", message: null, status: null, retryAfterSeconds: null } },
    ],
    [
      "a refused account leaves it unverified",
      apiFailure("notARestaurant"),
      { kind: "unverified", error: { kind: "notARestaurant", message: null, status: null, retryAfterSeconds: null } },
    ],
  ])("restores at start: %s", async (_, answer, expected) => {
    installFakeShell({ restore_session: answer });
    const { result } = mount();
    expect(result.current.state).toEqual({ kind: "checking" });
    await flush();
    expect(result.current.state).toEqual(expected);
  });

  it("drops to expired on session:expired during the check, then takes the restore's answer", async () => {
    const restore = deferred();
    const shell = installFakeShell({ restore_session: () => restore.promise });
    const { result } = mount();
    await flush();
    act(() => shell.emit("session:expired"));
    expect(result.current.state).toEqual({ kind: "signedOut", reason: "expired" });
    await settle(() => restore.resolve(null));
    expect(result.current.state).toEqual({ kind: "signedOut", reason: "none" });
  });

  it("goes back to checking on retry and takes the new answer", async () => {
    const shell = installFakeShell({ restore_session: apiFailure("server") });
    const { result } = mount();
    await flush();
    expect(result.current.state.kind).toBe("unverified");
    shell.answer("restore_session", session("STAFF"));
    act(() => result.current.retryRestore());
    expect(result.current.state).toEqual({ kind: "checking" });
    await flush();
    expect(result.current.state).toEqual({ kind: "signedIn", session: session("STAFF") });
  });

  it("signs in with the given texts; a failure reaches the caller and changes nothing", async () => {
    const shell = installFakeShell({ restore_session: null, login: apiFailure("unauthorized", { message: "Noto'g'ri" }) });
    const { result } = mount();
    await flush();
    let failure: unknown;
    await act(() => result.current.login("kassa", "p").catch((e: unknown) => void (failure = e)));
    expect(failure).toMatchObject({ kind: "unauthorized", message: "Noto'g'ri" });
    expect(result.current.state).toEqual({ kind: "signedOut", reason: "none" });

    shell.answer("login", session());
    await act(() => result.current.login("kassa", "p2"));
    expect(result.current.state).toEqual({ kind: "signedIn", session: session() });
    expect(shell.calls("login")).toEqual([
      { login: "kassa", password: "p" },
      { login: "kassa", password: "p2" },
    ]);
  });

  it.each([
    ["succeeds", null],
    ["fails", apiFailure("network")],
  ])("signs out when the logout command %s", async (outcome, answer) => {
    installFakeShell({ restore_session: session(), logout: answer });
    const { result } = mount();
    await flush();
    let failure: unknown = "none";
    await act(() => result.current.logout().catch((e: unknown) => void (failure = e)));
    expect(failure).toEqual(outcome === "fails" ? expect.objectContaining({ kind: "network" }) : "none");
    expect(result.current.state).toEqual({ kind: "signedOut", reason: "loggedOut" });
  });

  // However the sign-out's answer and the news of a lost session interleave, a sign-out of the
  // cashier's own ends signed out with no notice; a session the platform ends while signed in
  // says so, as its time being up or not.
  it.each<[string, ("expired" | "timeUp" | "lost" | "out")[], SessionState]>([
    ["an expiry during the sign-out", ["expired", "out"], { kind: "signedOut", reason: "loggedOut" }],
    ["an expiry after the sign-out", ["out", "expired"], { kind: "signedOut", reason: "loggedOut" }],
    ["a time-up after the sign-out", ["out", "timeUp"], { kind: "signedOut", reason: "loggedOut" }],
    ["a read that found no session, during and after", ["lost", "out", "lost", "expired"], { kind: "signedOut", reason: "loggedOut" }],
    ["an expiry while signed in", ["expired"], { kind: "signedOut", reason: "expired" }],
    ["a time-up while signed in", ["timeUp"], { kind: "signedOut", reason: "timeUp" }],
  ])("a sign-out and the news of a lost session: %s", async (_, steps, expected) => {
    const logout = deferred();
    const shell = installFakeShell({ restore_session: session(), logout: () => logout.promise });
    const { result } = mount();
    await flush();
    let done: Promise<void> | null = null;
    if (steps.includes("out")) act(() => void (done = result.current.logout()));
    for (const step of steps) {
      if (step === "out")
        await act(async () => {
          logout.resolve(null);
          await done;
        });
      else if (step === "lost") act(() => result.current.sessionLost());
      else act(() => shell.emit("session:expired", { timeUp: step === "timeUp" }));
    }
    expect(result.current.state).toEqual(expected);
  });

  it.each<[string, unknown, SessionState]>([
    ["signed in: the session has expired", session(), { kind: "signedOut", reason: "expired" }],
    ["signed out: nothing changes", null, { kind: "signedOut", reason: "none" }],
    [
      "unverified: nothing changes",
      apiFailure("server"),
      { kind: "unverified", error: { kind: "server", message: null, status: null, retryAfterSeconds: null } },
    ],
  ])("sessionLost while %s", async (_, restored, expected) => {
    installFakeShell({ restore_session: restored });
    const { result } = mount();
    await flush();
    act(() => result.current.sessionLost());
    expect(result.current.state).toEqual(expected);
  });

  it("ignores a restore answered after unmount and removes its listener", async () => {
    const restore = deferred();
    const shell = installFakeShell({ restore_session: () => restore.promise });
    const { result, unmount } = mount();
    await flush();
    expect(shell.listenerCount("session:expired")).toBe(1);
    unmount();
    await settle(() => restore.resolve(session()));
    expect(result.current.state).toEqual({ kind: "checking" });
    expect(shell.listenerCount()).toBe(0);
  });

  it("does not let a late restore answer undo a sign-in", async () => {
    const restore = deferred();
    const shell = installFakeShell({ restore_session: () => restore.promise, login: session() });
    const { result } = mount();
    await flush();
    act(() => shell.emit("session:expired"));
    await act(() => result.current.login("kassa", "p"));
    await settle(() => restore.resolve(null));
    expect(result.current.state.kind).toBe("signedIn");
  });
});

describe("useSession", () => {
  it("refuses to work outside the provider", () => {
    function Lost() {
      useSession();
      return null;
    }
    expect(() => render(<Lost />)).toThrow("useSession outside SessionProvider");
  });
});

describe("useApiErrorHandler", () => {
  function Probe({ failure }: { failure: unknown }) {
    const handle = useApiErrorHandler();
    const { state } = useSession();
    return (
      <>
        <button onClick={() => (document.body.dataset.kind = handle(failure).kind)}>fail</button>
        <span data-testid="state">{state.kind}</span>
      </>
    );
  }

  it.each([
    [{ kind: "unauthorized", message: null }, "unauthorized", "signedOut"],
    [{ kind: "noSession" }, "noSession", "signedOut"],
    [{ kind: "forbidden", message: "yo'q" }, "forbidden", "signedIn"],
    ["invalid args for staff_update", "malformed", "signedIn"],
  ])("normalises %j to %s and leaves the session %s", async (failure, kind, after) => {
    installFakeShell({ restore_session: session() });
    render(
      <SessionProvider>
        <Probe failure={failure} />
      </SessionProvider>,
    );
    await flush();
    act(() => screen.getByText("fail").click());
    expect(document.body.dataset.kind).toBe(kind);
    expect(screen.getByTestId("state")).toHaveTextContent(after);
  });
});

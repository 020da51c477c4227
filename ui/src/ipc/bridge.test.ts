import { afterEach, describe, expect, it, vi } from "vitest";
import { BRIDGE_UNAVAILABLE, invoke, listen, type TavrenaInternals } from "./bridge";

type Handler = (payload: unknown) => void;

// A stand-in for the object the shell injects: it keeps real listener
// bookkeeping so that a leaked or double-removed subscription is visible.
function installShell(onInvoke: TavrenaInternals["invoke"]) {
  const handlers = new Map<number, { event: string; handler: Handler }>();
  let nextId = 41;
  const shell = {
    invoke: vi.fn(onInvoke),
    listen: vi.fn((event: string, handler: Handler) => {
      const id = nextId++;
      handlers.set(id, { event, handler });
      return id;
    }),
    unlisten: vi.fn((event: string, id: number) => {
      if (handlers.get(id)?.event === event) handlers.delete(id);
    }),
    emit(event: string, payload: unknown) {
      for (const h of handlers.values()) if (h.event === event) h.handler(payload);
    },
    handlers,
  };
  Object.defineProperty(window, "__TAVRENA_INTERNALS__", {
    value: Object.freeze({ invoke: shell.invoke, listen: shell.listen, unlisten: shell.unlisten }),
    configurable: true,
  });
  return shell;
}

afterEach(() => {
  Reflect.deleteProperty(window, "__TAVRENA_INTERNALS__");
});

describe("invoke", () => {
  it("sends the command with its arguments and resolves with the value", async () => {
    const shell = installShell((cmd, args) => Promise.resolve({ cmd, echoed: args }));
    await expect(invoke("orders_list", { page: 2, status: "new" })).resolves.toEqual({
      cmd: "orders_list",
      echoed: { page: 2, status: "new" },
    });
    expect(shell.invoke).toHaveBeenCalledTimes(1);
  });

  it("sends an empty argument object when none is given", async () => {
    const shell = installShell(() => Promise.resolve(null));
    await expect(invoke("app_info")).resolves.toBeNull();
    expect(shell.invoke).toHaveBeenCalledWith("app_info", {});
  });

  it("rejects with the command's error record untouched", async () => {
    const record = { kind: "rate_limited", message: "Juda ko'p so'rov", status: 429, retryAfterSeconds: 30 };
    installShell(() => Promise.reject(record));
    const failure = await invoke("login", { phone: "+998" }).catch((e: unknown) => e);
    expect(failure).toBe(record);
  });

  it("rejects with the shell's refusal string as is", async () => {
    installShell(() => Promise.reject("unknown command: nope"));
    await expect(invoke("nope")).rejects.toBe("unknown command: nope");
  });

  it("turns a synchronous throw of the shell into a rejection", async () => {
    installShell(() => {
      throw "invalid args for login";
    });
    await expect(invoke("login")).rejects.toBe("invalid args for login");
  });

  it('rejects with "bridge unavailable" when the shell object is missing', async () => {
    await expect(invoke("app_info")).rejects.toThrow(BRIDGE_UNAVAILABLE);
    expect(BRIDGE_UNAVAILABLE).toBe("bridge unavailable");
  });

  it("uses the shell object present at call time, not at load time", async () => {
    await expect(invoke("app_info")).rejects.toThrow("bridge unavailable");
    installShell(() => Promise.resolve("late"));
    await expect(invoke("app_info")).resolves.toBe("late");
  });
});

describe("listen", () => {
  it("delivers payloads until unsubscribed, then removes exactly its own listener", async () => {
    const shell = installShell(() => Promise.resolve(null));
    const seen: unknown[] = [];
    const other: unknown[] = [];
    const stop = await listen<{ id: number }>("order-created", (p) => seen.push(p));
    await listen("order-created", (p) => other.push(p));

    shell.emit("order-created", { id: 1 });
    shell.emit("session-expired", { id: 99 });
    expect(seen).toEqual([{ id: 1 }]);

    stop();
    shell.emit("order-created", { id: 2 });
    expect(seen).toEqual([{ id: 1 }]);
    expect(other).toEqual([{ id: 1 }, { id: 2 }]);
    expect(shell.unlisten).toHaveBeenCalledWith("order-created", 41);

    stop();
    expect(shell.unlisten).toHaveBeenCalledTimes(1);
    expect(shell.handlers.size).toBe(1);
  });

  it('rejects with "bridge unavailable" when the shell object is missing', async () => {
    await expect(listen("order-created", () => {})).rejects.toThrow("bridge unavailable");
  });
});

import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { commandApi, isSessionLost, onSessionExpired, release, toApiError, type ApiError, type SessionInfo } from "../ipc";
import { takeRestoreSession } from "../ipc/startup";

/** "expired": the platform ended the session; "timeUp": it did so because the session's time was up. */
export type SignedOutReason = "none" | "expired" | "timeUp" | "loggedOut";

export type SessionState =
  | { kind: "checking" }
  | { kind: "signedIn"; session: SessionInfo }
  | { kind: "signedOut"; reason: SignedOutReason }
  | { kind: "unverified"; error: ApiError };

export interface SessionValue {
  state: SessionState;
  login: (login: string, password: string) => Promise<void>;
  logout: () => Promise<void>;
  retryRestore: () => void;
  sessionLost: () => void;
}

const SessionContext = createContext<SessionValue | null>(null);

const EXPIRED: SessionState = { kind: "signedOut", reason: "expired" };
const TIME_UP: SessionState = { kind: "signedOut", reason: "timeUp" };
const signedOutHere = (s: SessionState) => s.kind === "signedOut" && s.reason === "loggedOut";

export function SessionProvider({ children }: { children: ReactNode }) {
  const [state, setState] = useState<SessionState>({ kind: "checking" });
  // Each restore takes a number; only the newest one's answer counts, and
  // none after unmount.
  const restoreGen = useRef(0);
  // Sign-outs of our own still in flight. Nothing that tells of a lost session
  // during one or after it (a late 401's event, a screen's read that found no
  // session) turns a deliberate sign-out into "expired".
  const loggingOut = useRef(0);

  // Asks for the kept session; the state already reads "checking".
  const restore = useCallback(() => {
    const gen = ++restoreGen.current;
    takeRestoreSession().then(
      (session) => {
        if (gen !== restoreGen.current) return;
        setState(session ? { kind: "signedIn", session } : { kind: "signedOut", reason: "none" });
      },
      (failure: unknown) => {
        if (gen !== restoreGen.current) return;
        const error = toApiError(failure);
        setState(isSessionLost(error) ? EXPIRED : { kind: "unverified", error });
      },
    );
  }, []);

  const retryRestore = useCallback(() => {
    setState({ kind: "checking" });
    restore();
  }, [restore]);

  useEffect(() => {
    const generations = restoreGen;
    restore();
    const sub = onSessionExpired((ended) => {
      if (loggingOut.current > 0) return;
      setState((s) => (signedOutHere(s) ? s : ended?.timeUp === true ? TIME_UP : EXPIRED));
    });
    return () => {
      // A restore still under way answers into nothing.
      generations.current++;
      release(sub);
    };
  }, [restore]);

  const login = useCallback(async (login: string, password: string) => {
    const session = await commandApi.login(login, password);
    // A restore still under way must not undo the sign-in with its late answer.
    restoreGen.current++;
    setState({ kind: "signedIn", session });
  }, []);

  const logout = useCallback(async () => {
    loggingOut.current++;
    try {
      await commandApi.logout();
    } finally {
      loggingOut.current--;
      setState({ kind: "signedOut", reason: "loggedOut" });
    }
  }, []);

  const sessionLost = useCallback(() => {
    if (loggingOut.current > 0) return;
    setState((s) => (s.kind === "signedIn" ? EXPIRED : s));
  }, []);

  const value = useMemo(() => ({ state, login, logout, retryRestore, sessionLost }), [state, login, logout, retryRestore, sessionLost]);
  return <SessionContext.Provider value={value}>{children}</SessionContext.Provider>;
}

export function useSession(): SessionValue {
  const value = useContext(SessionContext);
  if (!value) throw new Error("useSession outside SessionProvider");
  return value;
}

/**
 * For screens that show command failures: normalises a rejection, ends the
 * session when it was lost, and gives the error back for `errorText`.
 */
export function useApiErrorHandler(): (failure: unknown) => ApiError {
  const { sessionLost } = useSession();
  return useCallback(
    (failure: unknown) => {
      const error = toApiError(failure);
      if (isSessionLost(error)) sessionLost();
      return error;
    },
    [sessionLost],
  );
}

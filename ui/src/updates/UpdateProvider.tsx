// The updater's state for the signed-in shell: the status asked at sign-in, a
// check at once and every six hours, the installation with its progress, the
// channel switch, and the request to bring the update card into view.

import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import {
  commandApi,
  errorText,
  onUpdateProgress,
  release,
  toApiError,
  type UpdateChannel,
  type UpdateOffer,
  type UpdateProgress,
  type UpdateStatus,
} from "../ipc";
import { CHECK_PERIOD_MS } from "./updateRules";

export interface UpdatesValue {
  status: UpdateStatus | null;
  available: UpdateOffer | null;
  checking: boolean;
  installing: boolean;
  progress: UpdateProgress | null;
  error: string | null;
  lastCheckedAt: string | null;
  focusRequested: boolean;
  check: () => Promise<void>;
  install: () => Promise<void>;
  setChannel: (channel: UpdateChannel) => Promise<void>;
  requestFocus: () => void;
  clearFocus: () => void;
}

const UpdatesContext = createContext<UpdatesValue | null>(null);

const failureText = (failure: unknown) => errorText(toApiError(failure));

export function UpdateProvider({ children }: { children: ReactNode }) {
  const [status, setStatus] = useState<UpdateStatus | null>(null);
  const [available, setAvailable] = useState<UpdateOffer | null>(null);
  const [checking, setChecking] = useState(false);
  const [installing, setInstalling] = useState(false);
  const [progress, setProgress] = useState<UpdateProgress | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [lastCheckedAt, setLastCheckedAt] = useState<string | null>(null);
  const [focusRequested, setFocusRequested] = useState(false);

  const alive = useRef(true);
  // Set and cleared at once, so that a second check asked for in the same moment is refused.
  const running = useRef(false);
  const installingNow = useRef(false);
  // Changes of channel so far: a check's answer counts only for the channel it was asked on.
  const channelChanges = useRef(0);

  const check = useCallback(async (): Promise<void> => {
    if (running.current) return;
    running.current = true;
    setChecking(true);
    try {
      // A channel change while the check runs makes its answer the old channel's: it asks again.
      for (;;) {
        setError(null);
        const askedAt = channelChanges.current;
        try {
          const offer = await commandApi.updateCheck();
          if (!alive.current) return;
          if (askedAt !== channelChanges.current) continue;
          setAvailable(offer);
          setLastCheckedAt(new Date().toISOString());
        } catch (failure) {
          if (!alive.current) return;
          if (askedAt !== channelChanges.current) continue;
          setError(failureText(failure));
        }
        return;
      }
    } finally {
      running.current = false;
      if (alive.current) setChecking(false);
    }
  }, []);

  useEffect(() => {
    alive.current = true;
    let ended = false;
    let timer: ReturnType<typeof setInterval> | undefined;
    commandApi.updateStatus().then(
      (s) => {
        if (ended) return;
        setStatus(s);
        if (s.enabled) {
          void check();
          timer = setInterval(() => void check(), CHECK_PERIOD_MS);
        }
      },
      () => {},
    );
    return () => {
      ended = true;
      alive.current = false;
      if (timer !== undefined) clearInterval(timer);
    };
  }, [check]);

  const install = useCallback(async (): Promise<void> => {
    if (installingNow.current) return;
    installingNow.current = true;
    setInstalling(true);
    setError(null);
    setProgress(null);
    let subscription: ReturnType<typeof onUpdateProgress> | null = null;
    try {
      subscription = onUpdateProgress((p) => alive.current && setProgress(p));
      await subscription;
      // On success the program ends before any answer comes.
      await commandApi.updateInstall();
    } catch (failure) {
      if (alive.current) setError(failureText(failure));
      // The native side may have stopped the live desk before it failed.
      commandApi.startLiveEvents().catch(() => {});
      if (subscription) release(subscription);
      installingNow.current = false;
      if (alive.current) setInstalling(false);
    }
  }, []);

  const setChannel = useCallback(
    async (channel: UpdateChannel): Promise<void> => {
      setError(null);
      let saved: UpdateChannel;
      try {
        saved = (await commandApi.updateSetChannel(channel)).channel;
      } catch (failure) {
        if (alive.current) setError(failureText(failure));
        return;
      }
      if (!alive.current) return;
      channelChanges.current += 1;
      setStatus((s) => (s ? { ...s, channel: saved } : s));
      setAvailable(null);
      // A check running now was asked on the old channel: it asks again when it ends.
      await check();
    },
    [check],
  );

  const value = useMemo<UpdatesValue>(
    () => ({
      status,
      available,
      checking,
      installing,
      progress,
      error,
      lastCheckedAt,
      focusRequested,
      check,
      install,
      setChannel,
      requestFocus: () => setFocusRequested(true),
      clearFocus: () => setFocusRequested(false),
    }),
    [status, available, checking, installing, progress, error, lastCheckedAt, focusRequested, check, install, setChannel],
  );
  return <UpdatesContext.Provider value={value}>{children}</UpdatesContext.Provider>;
}

export function useUpdates(): UpdatesValue {
  const value = useContext(UpdatesContext);
  if (!value) throw new Error("useUpdates outside UpdateProvider");
  return value;
}

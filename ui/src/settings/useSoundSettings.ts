// The new-order sound switch, its test, the ring's live state as the native
// side reports it, and whether the ring can be heard. Each user of the hook
// has its own copy of all but the last.

import { useCallback, useEffect, useRef, useState } from "react";
import { commandApi, onRing, release, type RingState, type Settings, type SoundFailure } from "../ipc";
import { unheardReason, useSoundOutput } from "./SoundOutputProvider";

export interface SoundSettings {
  settings: Settings | null;
  busy: boolean;
  setSoundEnabled: (enabled: boolean) => Promise<void>;
  testSound: () => Promise<boolean>;
  testFailed: boolean;
  testing: boolean;
  ring: RingState | null;
  /** Why the ring cannot be heard, or null while it can or nothing says otherwise. */
  unheard: SoundFailure | null;
}

export function useSoundSettings(): SoundSettings {
  const [settings, setSettings] = useState<Settings | null>(null);
  const [busy, setBusy] = useState(false);
  const [testing, setTesting] = useState(false);
  const [testFailed, setTestFailed] = useState(false);
  const [ring, setRing] = useState<RingState | null>(null);
  const mounted = useRef(false);
  const unheard = unheardReason(useSoundOutput());

  useEffect(() => {
    mounted.current = true;
    const sub = onRing(setRing);
    commandApi.getSettings().then(
      (answer) => mounted.current && setSettings(answer),
      () => mounted.current && setSettings({ soundEnabled: true }),
    );
    return () => {
      mounted.current = false;
      release(sub);
    };
  }, []);

  const setSoundEnabled = useCallback(async (enabled: boolean) => {
    setBusy(true);
    try {
      const answer = await commandApi.setSoundEnabled(enabled);
      if (mounted.current) setSettings(answer);
    } catch {
      // The switch keeps what it showed.
    } finally {
      if (mounted.current) setBusy(false);
    }
  }, []);

  const testSound = useCallback(async () => {
    setTesting(true);
    try {
      const played = await commandApi.playTestSound();
      if (mounted.current) setTestFailed(!played);
      return played;
    } catch {
      if (mounted.current) setTestFailed(true);
      return false;
    } finally {
      if (mounted.current) setTesting(false);
    }
  }, []);

  return { settings, busy, setSoundEnabled, testSound, testFailed, testing, ring, unheard };
}

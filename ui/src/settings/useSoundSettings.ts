// The new-order sound switch, its test, and the ring's live state as the
// native side reports it. Each user of the hook has its own copy.

import { useCallback, useEffect, useRef, useState } from "react";
import { commandApi, onRing, release, type RingState, type Settings } from "../ipc";

export interface SoundSettings {
  settings: Settings | null;
  busy: boolean;
  setSoundEnabled: (enabled: boolean) => Promise<void>;
  testSound: () => Promise<boolean>;
  testFailed: boolean;
  testing: boolean;
  ring: RingState | null;
}

export function useSoundSettings(): SoundSettings {
  const [settings, setSettings] = useState<Settings | null>(null);
  const [busy, setBusy] = useState(false);
  const [testing, setTesting] = useState(false);
  const [testFailed, setTestFailed] = useState(false);
  const [ring, setRing] = useState<RingState | null>(null);
  const mounted = useRef(false);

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

  return { settings, busy, setSoundEnabled, testSound, testFailed, testing, ring };
}

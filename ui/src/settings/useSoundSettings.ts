// The new-order sound switch, its test, the ring's live state as the native
// side reports it (asked for as the hook starts, then followed), and whether
// the ring can be heard. Each user of the hook has its own copy of all but the last.

import { useCallback, useEffect, useState } from "react";
import { commandApi, onRing, release, type RingState, type Settings, type SoundFailure } from "../ipc";
import { useLoad } from "../lib/useLoad";
import { useOneAtATime } from "../lib/useOneAtATime";
import { unheardReason, useSoundOutput } from "./SoundOutputProvider";

export interface SoundSettings {
  settings: Settings | null;
  busy: boolean;
  setSoundEnabled: (enabled: boolean) => void;
  testSound: () => void;
  testFailed: boolean;
  testing: boolean;
  ring: RingState | null;
  /** Why the ring cannot be heard, or null while it can or nothing says otherwise. */
  unheard: SoundFailure | null;
}

const SOUND_ON: Settings = { soundEnabled: true };

export function useSoundSettings(): SoundSettings {
  // A setting that cannot be read works as on.
  const { value: settings, set: setSettings } = useLoad(() => commandApi.getSettings().catch(() => SOUND_ON), []);
  const { busy, run: runSwitch } = useOneAtATime();
  const { busy: testing, run: runTest } = useOneAtATime();
  const [testFailed, setTestFailed] = useState(false);
  const [ring, setRing] = useState<RingState | null>(null);
  const unheard = unheardReason(useSoundOutput());

  useEffect(() => {
    // The ring tells its state only as it changes: a screen shown after its last word asks for it.
    let heard = false;
    let mounted = true;
    const sub = onRing((next) => {
      heard = true;
      setRing(next);
    });
    // The answer is older than any event that came before it.
    commandApi.ringState().then(
      (now) => {
        if (mounted && !heard) setRing(now);
      },
      () => {},
    );
    return () => {
      mounted = false;
      release(sub);
    };
  }, []);

  const setSoundEnabled = useCallback(
    (enabled: boolean) => {
      // A switch that fails keeps what it showed.
      runSwitch(() => commandApi.setSoundEnabled(enabled), { done: setSettings });
    },
    [runSwitch, setSettings],
  );

  const testSound = useCallback(() => {
    runTest(() => commandApi.playTestSound(), {
      done: (played) => setTestFailed(!played),
      failed: () => setTestFailed(true),
    });
  }, [runTest]);

  return { settings, busy, setSoundEnabled, testSound, testFailed, testing, ring, unheard };
}

// Whether the ring can be heard, as the native side last said ("alert:sound").
// The native side speaks only when the sound output changes, so the provider,
// which lives as long as the page, also asks for the last word when it starts.

import { createContext, useContext, useEffect, useState, type ReactNode } from "react";
import { commandApi, onSoundOutput, release, type SoundOutput } from "../ipc";

const SoundOutputContext = createContext<SoundOutput | null>(null);

export function SoundOutputProvider({ children }: { children: ReactNode }) {
  const [output, setOutput] = useState<SoundOutput | null>(null);
  useEffect(() => {
    let heard = false;
    let mounted = true;
    // An unchanged word keeps the same value, so what shows it is not drawn again.
    const take = (next: SoundOutput) =>
      setOutput((old) => (old !== null && old.audible === next.audible && old.reason === next.reason ? old : next));
    const sub = onSoundOutput((next) => {
      heard = true;
      take(next);
    });
    // The answer is older than any event that came before it.
    commandApi.soundOutput().then(
      (last) => {
        if (mounted && !heard && last !== null) take(last);
      },
      () => {},
    );
    return () => {
      mounted = false;
      release(sub);
    };
  }, []);
  return <SoundOutputContext.Provider value={output}>{children}</SoundOutputContext.Provider>;
}

/** The last word on the sound output; null until the native side has said anything (or outside the provider). */
export function useSoundOutput(): SoundOutput | null {
  return useContext(SoundOutputContext);
}

/** The reason the ring cannot be heard, or null while it can (or nothing is known). */
export function unheardReason(output: SoundOutput | null): NonNullable<SoundOutput["reason"]> | null {
  if (output === null || output.audible) return null;
  return output.reason ?? "failed";
}

// Whether the ring can be heard, as the native side last said ("alert:sound").
// It listens for the whole life of the page: the native side speaks when the
// sound output changes (and again on each failed ring), so a listener that
// came later would wait for the next change.

import { createContext, useContext, useEffect, useState, type ReactNode } from "react";
import { onSoundOutput, release, type SoundOutput } from "../ipc";

const SoundOutputContext = createContext<SoundOutput | null>(null);

export function SoundOutputProvider({ children }: { children: ReactNode }) {
  const [output, setOutput] = useState<SoundOutput | null>(null);
  useEffect(() => {
    // A failing ring says so again on every retry (each second); an unchanged word keeps the
    // same value, so what shows it is not drawn again each time.
    const sub = onSoundOutput((next) =>
      setOutput((old) => (old !== null && old.audible === next.audible && old.reason === next.reason ? old : next)),
    );
    return () => release(sub);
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

import { useId } from "react";
import { translate } from "../i18n/translate";
import type { RingState, SoundFailure } from "../ipc";
import { useSoundSettings } from "./useSoundSettings";

export interface RingChip {
  look: "ringing" | "unheard" | "silent";
  text: string;
}

/**
 * What the ring chip says. A ring that cannot be heard says so, with the
 * reason, whether or not orders wait; otherwise the chip shows only while
 * orders wait: ringing, or waiting in silence because the sound is off.
 */
export function ringChip(ring: RingState | null, unheard: SoundFailure | null, soundOn: boolean): RingChip | null {
  const waiting = ring?.waiting ?? 0;
  if (ring !== null && waiting > 0 && !ring.ringing) {
    return { look: "silent", text: translate("sound.waitingSilent", { count: waiting }) };
  }
  if (unheard !== null && soundOn) {
    const cause = translate(`sound.cause.${unheard}`);
    return {
      look: "unheard",
      text: waiting > 0 ? translate("sound.unheardWaiting", { cause, count: waiting }) : translate("sound.unheard", { cause }),
    };
  }
  if (ring !== null && waiting > 0) return { look: "ringing", text: translate("sound.ringing", { count: waiting }) };
  return null;
}

const CHIP_CLASSES: Record<RingChip["look"], string> = {
  ringing: "bg-warn-tint text-warn",
  unheard: "bg-danger-tint text-danger",
  silent: "bg-cream text-muted",
};

/**
 * The orders screen's sound switch, its test button and the live ring state. Its parts are cells of
 * the orders header's grid (its own box is none): the switch and the test button the next two
 * columns, the ring state and the test's failure the subtitle's line, which they take the place
 * of, one line, each cut short rather than wrapped (the whole text in its tooltip), so nothing in
 * the header moves as they come and go.
 */
export function SoundToggle() {
  const { settings, busy, setSoundEnabled, testSound, testFailed, testing, ring, unheard } = useSoundSettings();
  const on = settings?.soundEnabled ?? true;
  const chip = ringChip(ring, unheard, on);
  const purpose = useId();
  return (
    <div className="contents" data-testid="sound-toggle">
      <button
        type="button"
        role="switch"
        aria-checked={on}
        aria-describedby={purpose}
        title={on ? undefined : translate("sound.hintOff")}
        disabled={busy || settings === null}
        onClick={() => setSoundEnabled(!on)}
        className={`row-span-2 flex min-h-10 items-center gap-2 rounded-control px-3 whitespace-nowrap text-[13.5px] font-bold transition-colors disabled:opacity-60 ${
          on ? "bg-success-tint text-success-ink" : "bg-cream text-muted"
        }`}
      >
        <span aria-hidden="true" className={`relative h-5 w-9 rounded-full transition-colors ${on ? "bg-success" : "bg-border"}`}>
          <span
            className={`absolute top-0.5 size-4 rounded-full bg-white shadow-card transition-[left] ${on ? "left-[18px]" : "left-0.5"}`}
          />
        </span>
        {translate(on ? "sound.on" : "sound.off")}
      </button>
      {/* The switch is named by what it shows ("Ovoz: yoniq"); what it switches is its description. */}
      <span id={purpose} className="sr-only">
        {translate("sound.toggleLabel")}
      </span>
      <button
        type="button"
        className="row-span-2 min-h-10 rounded-control border whitespace-nowrap border-border px-3 text-[13.5px] font-bold text-brand hover:not-disabled:bg-brand-tint disabled:opacity-60"
        disabled={testing}
        onClick={testSound}
        data-testid="sound-test"
      >
        {/* Both of its words take one place, so the header does not move as a test plays. */}
        <span className="grid">
          <span aria-hidden={testing} className={`col-start-1 row-start-1 ${testing ? "invisible" : ""}`}>
            {translate("sound.test")}
          </span>
          <span aria-hidden={!testing} className={`col-start-1 row-start-1 ${testing ? "" : "invisible"}`}>
            {translate("sound.testing")}
          </span>
        </span>
      </button>
      {(chip !== null || testFailed) && (
        <div className="sound-state col-start-1 row-start-2 mr-1 flex h-5 min-w-0 items-center gap-2 overflow-hidden">
          {chip !== null && (
            <span
              role="status"
              data-testid="ring-state"
              data-look={chip.look}
              title={chip.text}
              className={`chip min-w-0 justify-start py-0 leading-5 ${CHIP_CLASSES[chip.look]}`}
            >
              {chip.look === "ringing" && <span aria-hidden="true" className="pulse size-1.5 shrink-0 rounded-full bg-current" />}
              <span className="truncate">{chip.text}</span>
            </span>
          )}
          {testFailed && (
            <span role="status" className="min-w-0 truncate text-[13px] font-semibold text-danger" title={translate("sound.testFailed")}>
              {translate("sound.testFailed")}
            </span>
          )}
        </div>
      )}
    </div>
  );
}

import { translate } from "../i18n/translate";
import { useSoundSettings } from "./useSoundSettings";

/** The orders screen's sound switch, its test button and the live ring state. */
export function SoundToggle() {
  const { settings, busy, setSoundEnabled, testSound, testFailed, testing, ring } = useSoundSettings();
  const on = settings?.soundEnabled ?? true;
  return (
    <div className="flex shrink-0 flex-wrap items-center gap-2" data-testid="sound-toggle">
      <button
        type="button"
        role="switch"
        aria-checked={on}
        aria-label={translate("sound.toggleLabel")}
        title={on ? undefined : translate("sound.hintOff")}
        disabled={busy || settings === null}
        onClick={() => void setSoundEnabled(!on)}
        className={`flex min-h-10 items-center gap-2 rounded-control px-3 text-[13.5px] font-bold transition-colors disabled:opacity-60 ${
          on ? "bg-success-tint text-success-ink" : "bg-cream text-muted"
        }`}
      >
        <span
          aria-hidden="true"
          className={`relative h-5 w-9 rounded-full transition-colors ${on ? "bg-success" : "bg-border"}`}
        >
          <span
            className={`absolute top-0.5 size-4 rounded-full bg-white shadow-card transition-[left] ${on ? "left-[18px]" : "left-0.5"}`}
          />
        </span>
        {translate(on ? "sound.on" : "sound.off")}
      </button>
      <button
        type="button"
        className="min-h-10 rounded-control border border-border px-3 text-[13.5px] font-bold text-brand hover:not-disabled:bg-brand-tint disabled:opacity-60"
        disabled={testing}
        onClick={() => void testSound()}
        data-testid="sound-test"
      >
        {translate(testing ? "sound.testing" : "sound.test")}
      </button>
      {ring !== null && ring.waiting > 0 && (
        <span
          role="status"
          data-testid="ring-state"
          data-ringing={ring.ringing}
          className={`chip ${ring.ringing ? "bg-warn-tint text-warn" : "bg-cream text-muted"}`}
        >
          {ring.ringing && <span aria-hidden="true" className="pulse size-1.5 rounded-full bg-current" />}
          {translate(ring.ringing ? "sound.ringing" : "sound.waitingSilent", { count: ring.waiting })}
        </span>
      )}
      {testFailed && (
        <span role="status" className="text-[13px] font-semibold text-danger">
          {translate("sound.testFailed")}
        </span>
      )}
    </div>
  );
}

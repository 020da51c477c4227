import { useRovingFocus } from "../lib/useRovingFocus";

export interface SegmentOption<T extends string> {
  value: T;
  label: string;
}

export interface SegmentedControlProps<T extends string> {
  value: T;
  options: readonly SegmentOption<T>[];
  onChange: (value: T) => void;
  label: string;
  testId?: string;
}

/** A radio group of buttons: one Tab stop, the arrow keys (and Home, End) choose among them. */
export function SegmentedControl<T extends string>({ value, options, onChange, label, testId }: SegmentedControlProps<T>) {
  const values = options.map((o) => o.value);
  const roving = useRovingFocus(values, values.includes(value) ? value : null, onChange);
  return (
    <div
      role="radiogroup"
      aria-label={label}
      data-testid={testId}
      onKeyDown={roving.onKeyDown}
      className="inline-flex flex-wrap gap-1 rounded-control border border-border bg-white p-1"
    >
      {options.map((o, i) => {
        const chosen = o.value === value;
        return (
          <button
            key={o.value}
            type="button"
            role="radio"
            aria-checked={chosen}
            tabIndex={roving.tabIndex(i)}
            data-testid={testId && `${testId}-${o.value}`}
            onClick={() => onChange(o.value)}
            className={`min-h-9 rounded-[10px] px-4 text-[14px] font-semibold transition-colors ${
              chosen ? "bg-brand text-white shadow-card" : "text-ink-soft hover:bg-cream"
            }`}
          >
            {o.label}
          </button>
        );
      })}
    </div>
  );
}

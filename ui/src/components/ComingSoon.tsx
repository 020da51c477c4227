import { translate } from "../i18n/translate";
import { SparkIcon } from "./icons";

/** The card a section shows until its own screen is built. */
export function ComingSoon({ section, testId }: { section?: string; testId?: string }) {
  return (
    <section className="card flex items-start gap-4 p-6" data-testid={testId}>
      <span className="grid size-11 shrink-0 place-items-center rounded-control bg-brand-tint text-brand">
        <SparkIcon size={22} />
      </span>
      <div className="flex flex-col gap-1">
        <span className="chip w-fit bg-sun-tint text-warn">{translate("nav.comingSoon")}</span>
        {section !== undefined && (
          <p className="text-ink-soft">{translate("nav.disabledHint", { section })}</p>
        )}
      </div>
    </section>
  );
}

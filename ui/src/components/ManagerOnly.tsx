import { translate } from "../i18n/translate";

/** What a manager-only screen shows anyone else, instead of loading anything. */
export function ManagerOnly({ testId }: { testId: string }) {
  return (
    <section className="card p-6 font-semibold text-ink-soft" data-testid={testId}>
      {translate("reports.managerOnly")}
    </section>
  );
}

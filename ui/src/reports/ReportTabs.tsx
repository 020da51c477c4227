// The bodies of the report's four tabs, drawn from the report and the finance
// page of one period; the print area shows all four in turn.

import { Chip, type ChipTone } from "../components/Chip";
import { StatCard } from "../components/StatCard";
import { translate } from "../i18n/translate";
import type { Finance, Report } from "../ipc";
import { formatDateTime, formatMoney } from "../lib/format";
import { ReportSection, ReportTable } from "./ReportParts";
import { formatMedian, formatRate, formatReportDay, ledgerKindText, methodStatus, type MethodStatus, type ReportTab } from "./reportRules";
import type { ReportData } from "./useReportLoader";

const t = translate;
const count = (n: number) => String(n);
const DASH = "—";
/** A sum that a line break never splits ("1 631 000 so'm" stays whole in running text). */
const unbroken = (amount: number) => formatMoney(amount).replace(/ /g, "\u00a0");

/** `plain`: every card on white, as paper without background colours shows them. */
export function OverviewTab({ report, plain = false }: { report: Report; plain?: boolean }) {
  const { totals, money, timing, days, closed } = report;
  return (
    <div className="flex flex-col gap-4" data-testid="reports-overview">
      {/* The counts are short; the sums get the room, so that none wraps. */}
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-[0.75fr_0.75fr_1.1fr_1.9fr_1.3fr]">
        <StatCard label={t("reports.card.orders")} value={count(totals.orders)} testId="reports-card-orders" />
        <StatCard
          label={t("reports.card.delivered")}
          value={count(totals.delivered)}
          tone={plain ? "neutral" : "success"}
          testId="reports-card-delivered"
        />
        <StatCard
          label={t("reports.card.closed")}
          value={count(totals.cancelled + totals.rejected)}
          hint={`${t("reports.col.cancelled")} ${totals.cancelled} · ${t("reports.col.rejected")} ${totals.rejected}`}
          testId="reports-card-closed"
        />
        <StatCard
          label={t("reports.card.takings")}
          value={formatMoney(money.deliveredTotal)}
          tone={plain ? "neutral" : "brand"}
          hint={t("reports.card.takingsHint", {
            sub: unbroken(money.deliveredSubtotal),
            fee: unbroken(money.deliveredDeliveryFee),
            discount: unbroken(money.deliveredDiscount),
          })}
          testId="reports-card-takings"
        />
        <StatCard label={t("reports.card.average")} value={formatMoney(money.averageCheck)} testId="reports-card-average" />
      </div>
      {totals.orders === 0 && (
        <p className="text-[14px] text-muted" data-testid="reports-empty">
          {t("reports.empty")}
        </p>
      )}

      <div className="grid grid-cols-1 gap-4 lg:grid-cols-2">
        <ReportSection title={t("reports.timing.title")} testId="reports-timing">
          <ReportTable
            columns={[{}, { align: "right", width: "40%" }]}
            rows={[
              [t("reports.timing.accept"), formatMedian(timing.accept.median)],
              [t("reports.timing.kitchen"), formatMedian(timing.kitchen.median)],
              [t("reports.timing.total"), formatMedian(timing.total.median)],
            ]}
          />
        </ReportSection>
        <ReportSection title={t("reports.cash.title")} testId="reports-cash">
          <ReportTable
            columns={[{}, { align: "right", width: "40%" }]}
            rows={[
              [t("reports.cash.courier"), formatMoney(money.cashByCourier)],
              [t("reports.cash.counter"), formatMoney(money.cashAtCounter)],
            ]}
          />
        </ReportSection>
      </div>

      {days.length > 1 && (
        <ReportSection title={t("reports.days.title")} testId="reports-days">
          <ReportTable
            columns={[
              { label: t("reports.col.day"), width: "13%" },
              { label: t("reports.col.orders"), align: "right" },
              { label: t("reports.col.delivered"), align: "right" },
              { label: t("reports.col.cancelled"), align: "right" },
              { label: t("reports.col.rejected"), align: "right" },
              { label: t("reports.col.takings"), align: "right", width: "15%" },
              { label: t("reports.col.cash"), align: "right", width: "15%" },
              { label: t("reports.col.online"), align: "right", width: "15%" },
            ]}
            rows={days.map((d) => [
              formatReportDay(d.day),
              count(d.orders),
              count(d.delivered),
              count(d.cancelled),
              count(d.rejected),
              formatMoney(d.deliveredTotal),
              formatMoney(d.cash),
              formatMoney(d.onlineNet),
            ])}
          />
        </ReportSection>
      )}

      <ReportSection title={t("reports.closed.title")} testId="reports-closed">
        {closed.reasons.length === 0 ? (
          <p className="text-[14px] text-muted">{t("reports.closed.none")}</p>
        ) : (
          <ReportTable columns={[{}, { align: "right", width: "20%" }]} rows={closed.reasons.map((r) => [r.reason, count(r.count)])} />
        )}
      </ReportSection>
    </div>
  );
}

const STATUS_TONE: Record<MethodStatus, ChipTone> = { connected: "success", notConnected: "neutral", unknown: "pending" };

export function MethodsTab({ report, finance }: { report: Report; finance: Finance }) {
  const rows = finance.restaurant?.methods ?? [];
  const pending = report.money.online.refundsPending;
  return (
    <div className="flex flex-col gap-4" data-testid="reports-methods">
      <ReportSection title={t("reports.methods.title")} hint={t("reports.methods.hint")}>
        <ReportTable
          columns={[
            { label: t("reports.methods.col.method"), width: "14%" },
            { label: t("reports.methods.col.status"), width: "15%" },
            { label: t("reports.methods.col.orders"), align: "right", width: "11%" },
            { label: t("reports.methods.col.takings"), align: "right" },
            { label: t("reports.methods.col.cancelled"), align: "right", width: "7%" },
            { label: t("reports.methods.col.failed"), align: "right", width: "13%" },
            { label: t("reports.methods.col.refunds"), align: "right" },
            { label: t("reports.methods.col.net"), align: "right" },
          ]}
          rows={rows.map((m) => {
            const status = methodStatus(m, finance.paymentStatus);
            return [
              m.label,
              <Chip tone={STATUS_TONE[status]} testId={`reports-method-status-${m.key}`}>
                {t(`reports.status.${status}`)}
              </Chip>,
              count(m.deliveredOrders),
              formatMoney(m.takings),
              count(m.cancelledOrders),
              count(m.failedPayments),
              formatMoney(m.refunds),
              formatMoney(m.net),
            ];
          })}
          testId="reports-methods-table"
        />
        {pending.count > 0 && (
          <p className="text-[13.5px] text-ink-soft" data-testid="reports-refunds-pending">
            {`${t("reports.methods.col.refunds")}: ${pending.count} · ${formatMoney(pending.amount)}`}
          </p>
        )}
      </ReportSection>
    </div>
  );
}

export function BalanceTab({ finance }: { finance: Finance }) {
  const r = finance.restaurant;
  const negative = r !== null && r.balance < 0;
  return (
    <div className="flex flex-col gap-4" data-testid="reports-balance">
      {r && (
        <ReportSection title={t("reports.balance.title")}>
          <div className="grid grid-cols-1 gap-4 lg:grid-cols-[1fr_2fr]">
            <div
              className={`flex flex-col gap-1 rounded-control p-4 ${negative ? "bg-danger-tint" : "bg-brand-tint"}`}
              data-testid="reports-balance-box"
            >
              <span className="text-[13px] font-semibold text-muted">{t("reports.balance.current")}</span>
              <span
                className={`font-display text-[26px] leading-tight font-bold tabular-nums ${negative ? "text-danger" : "text-brand"}`}
                data-testid="reports-balance-value"
              >
                {formatMoney(r.balance)}
              </span>
              {negative && <span className="text-[13px] font-semibold text-danger">{t("reports.balance.negative")}</span>}
              <span className="mt-1 text-[12.5px] text-muted">{t("reports.balance.readonly")}</span>
            </div>
            <ReportTable
              columns={[{}, { align: "right", width: "35%" }]}
              rows={[
                [t("reports.balance.rate"), formatRate(r.currentRateBps)],
                [t("reports.balance.gross"), formatMoney(r.gross)],
                [t("reports.balance.commission"), formatMoney(r.commission)],
                [t("reports.balance.share"), formatMoney(r.restaurantShare)],
                [t("reports.balance.unsettled"), count(r.unsettledDelivered)],
              ]}
              testId="reports-balance-figures"
            />
          </div>
        </ReportSection>
      )}

      <ReportSection title={t("reports.ledger.title")} testId="reports-ledger">
        {finance.ledger.length === 0 ? (
          <p className="text-[14px] text-muted">{t("reports.ledger.none")}</p>
        ) : (
          <ReportTable
            columns={[
              { label: t("reports.ledger.col.at"), width: "13%" },
              { label: t("reports.ledger.col.kind"), width: "15%" },
              { label: t("reports.ledger.col.order"), width: "11%" },
              { label: t("reports.ledger.col.amount"), align: "right", width: "14%" },
              { label: t("reports.ledger.col.after"), align: "right", width: "15%" },
              { label: t("reports.ledger.col.note") },
            ]}
            rows={finance.ledger.map((line) => {
              const note = [line.reason, line.actorName].filter((s): s is string => !!s).join(" · ");
              return [
                formatDateTime(line.createdAt),
                ledgerKindText(line.kind),
                line.orderNumber ?? DASH,
                { text: formatMoney(line.amount), className: line.amount < 0 ? "text-danger" : "text-success-ink" },
                line.balanceAfter === null ? DASH : formatMoney(line.balanceAfter),
                { text: note || DASH, ...(line.reason ? { title: line.reason } : {}) },
              ];
            })}
            testId="reports-ledger-table"
          />
        )}
      </ReportSection>

      {finance.rules.length > 0 && (
        <ReportSection title={t("reports.rules.title")} testId="reports-rules">
          <ul className="list-disc pl-5 text-[13.5px] text-ink-soft">
            {finance.rules.map((rule, i) => (
              <li key={i}>{rule}</li>
            ))}
          </ul>
        </ReportSection>
      )}
    </div>
  );
}

export function DishesTab({ report }: { report: Report }) {
  return (
    <div className="flex flex-col gap-4" data-testid="reports-dishes">
      <ReportSection title={t("reports.dishes.title")}>
        {report.dishes.length === 0 ? (
          <p className="text-[14px] text-muted">{t("reports.dishes.none")}</p>
        ) : (
          <ReportTable
            columns={[
              { label: t("reports.dishes.col.name"), width: "46%" },
              { label: t("reports.dishes.col.qty"), align: "right" },
              { label: t("reports.dishes.col.orders"), align: "right" },
              { label: t("reports.dishes.col.amount"), align: "right", width: "20%" },
            ]}
            rows={report.dishes.map((d) => [d.name, count(d.quantity), count(d.orders), formatMoney(d.amount)])}
            testId="reports-dishes-table"
          />
        )}
      </ReportSection>
    </div>
  );
}

/** The period shown and when the platform made its report. */
export function PeriodLine({ data, pulsing }: { data: ReportData; pulsing: boolean }) {
  const { period, generatedAt } = data.report;
  const line = t("reports.periodLine", {
    from: formatReportDay(period.from),
    to: formatReportDay(period.to),
    days: String(period.days),
  });
  return (
    <p className={`text-[13px] text-muted ${pulsing ? "animate-pulse" : ""}`} data-testid="reports-period-line">
      {`${line} · ${t("reports.generated", { at: formatDateTime(generatedAt) })}`}
    </p>
  );
}

/** The body of one tab. */
export function TabBody({ tab, data, plain = false }: { tab: ReportTab; data: ReportData; plain?: boolean }) {
  switch (tab) {
    case "overview":
      return <OverviewTab report={data.report} plain={plain} />;
    case "methods":
      return <MethodsTab report={data.report} finance={data.finance} />;
    case "balance":
      return <BalanceTab finance={data.finance} />;
    case "dishes":
      return <DishesTab report={data.report} />;
  }
}

// The add-on groups of one dish: what customers see now with the at-once sold-out switch of
// each option, the state of the proposal under review, and the draft editor that saves a
// draft, sends it for review or takes a proposal back.

import { useId, useRef, useState } from "react";

import { Dialog } from "../../components/Dialog";
import { translate } from "../../i18n/translate";
import { commandApi, errorText } from "../../ipc";
import { formatDateTime, formatMoney } from "../../lib/format";
import { useLoad } from "../../lib/useLoad";
import { nameWith } from "../../lib/nameWith";
import { useOneAtATime } from "../../lib/useOneAtATime";
import { useApiErrorHandler } from "../../session/SessionProvider";
import type { MenuFood } from "../../ipc";
import { applyOptionAvailability, checkDraft, diffCounts, draftFromEditor, liveProposal, proposalView } from "./addonsModel";
import { DraftEditor } from "./DraftEditor";
import type { AddOnConfig, AddOnEditor, AddOnOption } from "../../ipc";

type Action = "draft" | "submit" | "withdraw";
interface Notice {
  text: string;
  tone: "success" | "error";
}

const BOX: Record<"neutral" | "highlight" | "warning", string> = {
  neutral: "border-border bg-cream",
  highlight: "border-info-tint bg-info-tint",
  warning: "border-danger-tint bg-danger-tint",
};

function ProposalSummary({ editor }: { editor: AddOnEditor }) {
  const proposal = liveProposal(editor);
  const view = proposalView(editor);
  if (!proposal || !view.box) {
    if (!editor.lastApprovedAt) return null;
    return (
      <p className="text-[13px] text-muted" data-testid="addons-last-approved">
        {translate("addons.lastApproved", {
          time: formatDateTime(editor.lastApprovedAt),
          by: editor.lastApprovedByName ?? "—",
        })}
      </p>
    );
  }
  const counts = diffCounts(proposal);
  return (
    <section
      className={`flex flex-col gap-1 rounded-control border px-4 py-3 text-[13.5px] ${BOX[view.box]}`}
      data-testid="addons-proposal"
      data-status={proposal.status}
    >
      <p className="font-semibold text-ink">{translate(`addons.status.${proposal.status}`)}</p>
      {proposal.status === "PENDING_REVIEW" && proposal.submittedAt && (
        <p className="text-ink-soft">
          {translate("addons.submittedAt", { time: formatDateTime(proposal.submittedAt), by: proposal.submittedByName ?? "—" })}
        </p>
      )}
      {counts && <p className="text-ink-soft">{translate("addons.counts", { ...counts })}</p>}
      {proposal.status === "REJECTED" && (
        <p className="font-semibold text-danger">{translate("addons.rejected", { reason: proposal.rejectionReason ?? "—" })}</p>
      )}
      {proposal.status !== "REJECTED" && <p className="text-muted">{translate("addons.waitNote")}</p>}
    </section>
  );
}

function optionLine(option: AddOnOption): string {
  const parts = [option.priceDelta > 0 ? `+${formatMoney(option.priceDelta)}` : translate("addons.free")];
  if (option.isDefault) parts.push(translate("addons.default"));
  if (option.isAvailable === false) parts.push(translate("addons.soldOut"));
  return parts.join(" · ");
}

export function AddOnsDialog({ food, onClose }: { food: MenuFood; onClose: () => void }) {
  const handleError = useApiErrorHandler();
  const {
    state: load,
    value: editor,
    reload: retry,
    set: setEditor,
  } = useLoad(() => commandApi.addonsLoad(food.id), [food.id], {
    onError: handleError,
  });
  const [draft, setDraft] = useState<AddOnConfig | null>(null);
  const { running: action, busy, run } = useOneAtATime<Action>();
  const [switching, setSwitching] = useState<ReadonlySet<string>>(new Set());
  const [notice, setNotice] = useState<Notice | null>(null);
  const ids = useId();
  // Each option switches on its own; a second click on one that is switching is ignored.
  const switchingNow = useRef(new Set<string>());

  const switchOption = async (option: AddOnOption) => {
    const id = option.id;
    if (!id || switchingNow.current.has(id)) return;
    switchingNow.current.add(id);
    setSwitching(new Set(switchingNow.current));
    setNotice(null);
    try {
      const answer = await commandApi.addonsSetOptionAvailability(id, option.isAvailable === false);
      setEditor((shown) => applyOptionAvailability(shown, answer.id, answer.isAvailable));
      setNotice({ tone: "success", text: translate(answer.isAvailable ? "addons.optionOn" : "addons.optionOff", { name: option.title }) });
    } catch (failure) {
      setNotice({ tone: "error", text: translate("addons.optionFailed", { name: option.title, error: errorText(handleError(failure)) }) });
    } finally {
      switchingNow.current.delete(id);
      setSwitching(new Set(switchingNow.current));
    }
  };

  /** Runs the one save or withdrawal; a second one meanwhile is ignored. */
  const act = (kind: Action, send: () => Promise<AddOnEditor>, done: string) => {
    const started = run(send, {
      name: kind,
      done: (answered) => {
        setEditor(answered);
        setDraft(null);
        setNotice({ tone: "success", text: translate(done) });
      },
      failed: (failure) => setNotice({ tone: "error", text: errorText(handleError(failure)) }),
    });
    if (started) setNotice(null);
  };

  const save = (submit: boolean) => {
    if (!editor || !draft || busy) return;
    const problem = checkDraft(draft, submit);
    if (problem) {
      setNotice({ tone: "error", text: translate(problem.key, problem.params) });
      return;
    }
    act(
      submit ? "submit" : "draft",
      () => commandApi.addonsSave(food.id, draft, editor.version, submit),
      submit ? "addons.sent" : "addons.draftSaved",
    );
  };

  const withdraw = () => {
    if (!editor) return;
    act("withdraw", () => commandApi.addonsWithdraw(food.id), "addons.withdrawn");
  };

  const view = editor ? proposalView(editor) : null;
  const buttons = draft ? (
    <>
      <button type="button" className="btn btn-ghost min-h-10" disabled={busy} onClick={() => setDraft(null)}>
        {translate("addons.cancelEdit")}
      </button>
      <button type="button" className="btn btn-ghost min-h-10" disabled={busy} onClick={() => save(false)} data-testid="addons-save-draft">
        {translate(action === "draft" ? "food.saving" : "addons.saveDraft")}
      </button>
      <button type="button" className="btn btn-cta min-h-10" disabled={busy} onClick={() => save(true)} data-testid="addons-submit">
        {translate(action === "submit" ? "food.saving" : "addons.submit")}
      </button>
    </>
  ) : (
    <>
      {view?.canWithdraw && (
        <button
          type="button"
          className="btn min-h-10 text-danger hover:not-disabled:bg-danger-tint"
          disabled={busy}
          onClick={withdraw}
          data-testid="addons-withdraw"
        >
          {translate(action === "withdraw" ? "food.saving" : "addons.withdraw")}
        </button>
      )}
      <button type="button" className="btn btn-ghost min-h-10" disabled={busy} onClick={onClose}>
        {translate("addons.close")}
      </button>
      {editor && view && (
        <button
          type="button"
          className="btn btn-cta min-h-10"
          disabled={busy}
          onClick={() => setDraft(draftFromEditor(editor))}
          data-testid="addons-edit"
        >
          {translate(view.editLabelKey)}
        </button>
      )}
    </>
  );

  // The notice sits over the buttons, not over the form: coming or going it moves nothing under the pointer.
  const footer = (
    <div className="flex w-full flex-col gap-3">
      {notice && (
        <p
          role={notice.tone === "error" ? "alert" : "status"}
          className={`rounded-control px-4 py-3 text-[14px] font-semibold ${notice.tone === "error" ? "bg-danger-tint text-danger" : "bg-success-tint text-success-ink"}`}
          data-testid="addons-notice"
        >
          {notice.text}
        </p>
      )}
      <div className="flex flex-wrap justify-end gap-3">{buttons}</div>
    </div>
  );

  return (
    <Dialog
      title={translate("addons.title", { name: food.name })}
      onClose={onClose}
      busy={busy}
      side
      width={680}
      testId="addons-dialog"
      footer={footer}
    >
      <div className="flex flex-col gap-4">
        <p className="text-[13.5px] text-muted">{translate("addons.explain")}</p>
        {load.kind === "loading" && <p className="text-muted">{translate("addons.loading")}</p>}
        {load.kind === "error" && (
          <div className="flex flex-wrap items-center gap-3">
            <p className="font-semibold text-danger">{errorText(load.error)}</p>
            <button type="button" className="btn btn-ghost min-h-10" onClick={() => void retry()}>
              {translate("addons.retry")}
            </button>
          </div>
        )}
        {editor && draft && <DraftEditor draft={draft} onChange={setDraft} busy={busy} />}
        {editor && !draft && (
          <>
            <ProposalSummary editor={editor} />
            <section className="flex flex-col gap-3" data-testid="addons-published">
              <h3 className="font-display text-[15px] font-semibold text-ink">{translate("addons.published")}</h3>
              {editor.published.length === 0 && <p className="text-muted">{translate("addons.none")}</p>}
              {editor.published.map((group, gi) => (
                <div key={group.id ? `id:${group.id}` : `at:${gi}`} className="card flex flex-col gap-2 p-4">
                  <p className="flex items-center justify-between gap-3">
                    <span className="font-semibold text-ink">{group.title}</span>
                    <span className="text-[12.5px] font-semibold text-muted">
                      {translate(group.isRequired ? "addons.required" : "addons.optional")}
                    </span>
                  </p>
                  <ul className="flex flex-col divide-y divide-border">
                    {group.options.map((option, oi) => (
                      <li
                        key={option.id ? `id:${option.id}` : `at:${oi}`}
                        className="flex items-center justify-between gap-3 py-2"
                        data-testid="addons-option"
                      >
                        <div className="min-w-0">
                          <p id={`${ids}${gi}-${oi}`} className={option.isAvailable === false ? "text-muted" : "text-ink"}>
                            {option.title}
                          </p>
                          <p className="text-[12.5px] text-muted">{optionLine(option)}</p>
                        </div>
                        {option.id && (
                          <button
                            type="button"
                            className={`btn min-h-9 px-3 text-[13px] ${option.isAvailable === false ? "bg-success text-white" : "bg-warn-tint text-warn"}`}
                            disabled={switching.has(option.id)}
                            onClick={() => void switchOption(option)}
                            data-testid="addons-option-toggle"
                            {...nameWith(`${ids}${gi}-${oi}-toggle`, `${ids}${gi}-${oi}`)}
                          >
                            {translate(
                              switching.has(option.id)
                                ? "menu.quick.busy"
                                : option.isAvailable === false
                                  ? "addons.markAvailable"
                                  : "addons.markSoldOut",
                            )}
                          </button>
                        )}
                      </li>
                    ))}
                  </ul>
                </div>
              ))}
            </section>
          </>
        )}
      </div>
    </Dialog>
  );
}

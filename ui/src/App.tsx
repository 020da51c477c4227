import { useEffect, useState } from "react";
import logo from "./assets/tavrena-icon-256.png";
import { failureText } from "./ipc/bridge";
import { appInfo, type AppInfo } from "./ipc/appInfo";

type InfoState =
  | { phase: "loading" }
  | { phase: "ready"; info: AppInfo }
  | { phase: "failed"; error: string };

export default function App() {
  const [state, setState] = useState<InfoState>({ phase: "loading" });

  useEffect(() => {
    let current = true;
    appInfo().then(
      (info) => current && setState({ phase: "ready", info }),
      (err: unknown) => current && setState({ phase: "failed", error: failureText(err) }),
    );
    return () => {
      current = false;
    };
  }, []);

  // Published only after the answer is on screen, so whoever waits for this
  // flag finds the values already rendered.
  useEffect(() => {
    if (state.phase !== "loading") document.documentElement.dataset.appInfo = state.phase;
  }, [state.phase]);

  return (
    <div className="flex h-full">
      <aside className="relative flex w-[440px] shrink-0 flex-col justify-between overflow-hidden bg-[linear-gradient(135deg,#3b0764_0%,#4c1d95_55%,#7c3aed_100%)] p-12 text-white">
        <div
          aria-hidden="true"
          className="pointer-events-none absolute -right-24 -bottom-24 size-[340px] rounded-full bg-white/5"
        />
        <div
          aria-hidden="true"
          className="pointer-events-none absolute -top-16 right-12 size-[180px] rounded-full bg-sun/10"
        />
        <img
          src={logo}
          alt=""
          aria-hidden="true"
          draggable={false}
          className="relative size-16 rounded-2xl shadow-float"
        />
        <h1 className="relative font-display text-[34px] leading-tight font-bold tracking-tight">
          Tavrena
          <br />
          Restaurant
        </h1>
        <div aria-hidden="true" className="relative h-1 w-16 rounded-full bg-cta" />
      </aside>

      <main className="flex flex-1 items-center justify-center p-12">
        <section className="card w-full max-w-[460px] p-8" aria-live="polite">
          <div className="mb-6 flex items-center gap-3">
            <img
              src={logo}
              alt=""
              aria-hidden="true"
              draggable={false}
              className="size-11 rounded-xl"
            />
            <span className="font-display text-[18px] font-semibold text-brand">
              Tavrena Restaurant
            </span>
          </div>
          <InfoBody state={state} />
        </section>
      </main>
    </div>
  );
}

function InfoBody({ state }: { state: InfoState }) {
  switch (state.phase) {
    case "loading":
      return (
        <p className="flex items-center gap-2 text-muted">
          <span className="pulse size-2 rounded-full bg-brand-ink" aria-hidden="true" />
          Yuklanmoqda…
        </p>
      );
    case "failed":
      return (
        <p role="alert" className="rounded-control bg-danger-tint px-4 py-3 text-danger">
          {state.error}
        </p>
      );
    case "ready":
      return (
        <dl className="grid grid-cols-[150px_1fr] gap-x-4 gap-y-3">
          <dt className="text-muted">Versiya</dt>
          <dd data-testid="app-version" className="font-semibold text-ink">
            {state.info.version}
          </dd>
          <dt className="text-muted">API manzili</dt>
          <dd data-testid="api-base-url" className="font-semibold break-all text-ink">
            {state.info.apiBaseUrl}
          </dd>
        </dl>
      );
  }
}

import { BrandIcon } from "../components/BrandIcon";
import { translate } from "../i18n/translate";
import { errorText, type AppInfo } from "../ipc";
import { LoginForm } from "./LoginForm";
import type { SessionState } from "./SessionProvider";

export interface LoginScreenProps {
  state: SessionState;
  appInfo: AppInfo;
  onRetry: () => void;
}

const BRAND_LINE =
  "Buyurtmalar, menyu va hisobotlar — Android paneli bilan bir xil hisob, bir xil qoidalar. Kompyuter kassada, telefon cho'ntakda.";

function serverHost(apiBaseUrl: string): string {
  return apiBaseUrl ? apiBaseUrl.replace(/^[A-Za-z][A-Za-z0-9+.-]*:\/\//, "") : "—";
}

function BrandName({ large }: { large: boolean }) {
  return (
    <div className="flex flex-col leading-tight">
      <span className={`font-display font-bold ${large ? "text-[22px]" : "text-[18px] text-brand"}`}>{translate("app.name")}</span>
      <span className={`text-[13px] font-semibold ${large ? "text-white/70" : "text-muted"}`}>{translate("app.product")}</span>
    </div>
  );
}

/** The brand's side of the screen, on wide windows. */
function BrandPanel({ appInfo }: { appInfo: AppInfo }) {
  return (
    <aside className="relative hidden flex-col justify-between overflow-hidden bg-[linear-gradient(135deg,#3b0764_0%,#4c1d95_60%,#7c3aed_100%)] p-12 text-white lg:flex">
      <div
        aria-hidden="true"
        className="pointer-events-none absolute -top-32 -right-28 size-[420px] rounded-full bg-[radial-gradient(closest-side,#7c3aed,transparent)] opacity-80 blur-2xl"
      />
      <div
        aria-hidden="true"
        className="pointer-events-none absolute -bottom-40 -left-32 size-[380px] rounded-full bg-[radial-gradient(closest-side,#fde047,transparent)] opacity-35 blur-2xl"
      />
      <div className="relative flex items-center gap-4">
        <BrandIcon size={64} className="shadow-float" />
        <BrandName large />
      </div>
      <div className="relative flex max-w-[440px] flex-col gap-5">
        <div aria-hidden="true" className="h-1 w-14 rounded-full bg-cta" />
        <h1 className="font-display text-[30px] leading-tight font-bold tracking-tight">{translate("app.forWindows")}</h1>
        <p className="text-[16px] leading-relaxed text-white/80">{BRAND_LINE}</p>
      </div>
      <p className="relative text-[13px] text-white/60">
        {appInfo.version ? translate("app.version", { version: appInfo.version }) : null}
      </p>
    </aside>
  );
}

export function LoginScreen({ state, appInfo, onRetry }: LoginScreenProps) {
  return (
    <div className="h-full lg:grid lg:grid-cols-[5fr_7fr]" data-testid="login-screen">
      <BrandPanel appInfo={appInfo} />

      <main className="flex h-full flex-col overflow-y-auto px-8 py-10">
        <div className="m-auto flex w-full max-w-[440px] flex-col gap-7">
          <div className="flex items-center gap-3 lg:hidden">
            <BrandIcon size={44} />
            <BrandName large={false} />
          </div>

          <header className="flex flex-col gap-2">
            <h2 className="font-display text-[26px] leading-tight font-bold text-ink">{translate("login.title")}</h2>
            <p className="text-muted">{translate("login.subtitle")}</p>
          </header>

          {state.kind === "checking" ? (
            <p className="flex items-center gap-3 font-semibold text-ink-soft" role="status" data-testid="login-checking">
              <span aria-hidden="true" className="pulse size-2.5 rounded-full bg-brand-ink" />
              {translate("login.checking")}
            </p>
          ) : state.kind === "unverified" ? (
            <div
              role="alert"
              data-testid="login-unverified"
              className="flex flex-col gap-3 rounded-card border border-danger/20 bg-danger-tint p-5"
            >
              <p className="font-semibold text-danger">{translate("login.unverified")}</p>
              <p className="text-ink-soft">{errorText(state.error)}</p>
              <button type="button" className="btn btn-cta w-fit" onClick={onRetry}>
                {translate("login.retry")}
              </button>
            </div>
          ) : (
            <LoginForm state={state} />
          )}

          <footer className="flex items-center justify-between gap-4 border-t border-border pt-4 text-[13px] text-muted">
            <span>
              {translate("login.serverLabel")}: <span data-testid="api-base-url">{serverHost(appInfo.apiBaseUrl)}</span>
            </span>
            {appInfo.version && (
              <span>
                v<span data-testid="app-version">{appInfo.version}</span>
              </span>
            )}
          </footer>
        </div>
      </main>
    </div>
  );
}

import { useEffect, useRef, useState, type FormEvent } from "react";
import { BrandIcon } from "../components/BrandIcon";
import { EyeIcon, EyeOffIcon } from "../components/icons";
import { translate } from "../i18n/translate";
import { errorText, toApiError, type AppInfo } from "../ipc";
import { useSession, type SessionState } from "./SessionProvider";
import { LOGIN_MAX, PASSWORD_MAX, validateLogin } from "./validateLogin";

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
      <span className={`font-display font-bold ${large ? "text-[22px]" : "text-[18px] text-brand"}`}>
        {translate("app.name")}
      </span>
      <span className={`text-[13px] font-semibold ${large ? "text-white/70" : "text-muted"}`}>
        {translate("app.product")}
      </span>
    </div>
  );
}

export function LoginScreen({ state, appInfo, onRetry }: LoginScreenProps) {
  const { login: signIn } = useSession();
  const [login, setLogin] = useState("");
  const [password, setPassword] = useState("");
  const [showPassword, setShowPassword] = useState(false);
  const [submitted, setSubmitted] = useState(false);
  const [busy, setBusy] = useState(false);
  const [serverError, setServerError] = useState<string | null>(null);
  const [countdown, setCountdown] = useState(0);
  const loginField = useRef<HTMLInputElement>(null);
  const passwordField = useRef<HTMLInputElement>(null);
  // Asks for the focus in the password field once the form takes input again.
  const [passwordFocusAsked, setPasswordFocusAsked] = useState(0);

  const signedOut = state.kind === "signedOut";
  useEffect(() => {
    if (signedOut) loginField.current?.focus();
  }, [signedOut]);

  useEffect(() => {
    if (passwordFocusAsked > 0) passwordField.current?.focus();
  }, [passwordFocusAsked]);

  useEffect(() => {
    if (countdown <= 0) return;
    const timer = setTimeout(() => setCountdown((n) => n - 1), 1_000);
    return () => clearTimeout(timer);
  }, [countdown]);

  const errors = submitted ? validateLogin(login, password) : {};

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    setSubmitted(true);
    if (busy || Object.keys(validateLogin(login, password)).length > 0) return;
    setBusy(true);
    setServerError(null);
    try {
      await signIn(login.trim(), password);
      setPassword("");
    } catch (failure) {
      const error = toApiError(failure);
      setServerError(errorText(error));
      if (error.kind === "rateLimited" && error.retryAfterSeconds !== null && error.retryAfterSeconds !== 0) {
        setCountdown(error.retryAfterSeconds);
      }
      // The password is typed again: the refusal is the one message shown,
      // not also "enter the password" under the field just emptied.
      setPassword("");
      setSubmitted(false);
      setPasswordFocusAsked((n) => n + 1);
    } finally {
      setBusy(false);
    }
  };

  const counting = countdown > 0;
  const ended = state.kind === "signedOut" && (state.reason === "expired" || state.reason === "timeUp") ? state.reason : null;
  const showExpired = ended !== null && serverError === null;

  return (
    <div className="h-full lg:grid lg:grid-cols-[5fr_7fr]" data-testid="login-screen">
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
          <h1 className="font-display text-[30px] leading-tight font-bold tracking-tight">
            {translate("app.forWindows")}
          </h1>
          <p className="text-[16px] leading-relaxed text-white/80">{BRAND_LINE}</p>
        </div>
        <p className="relative text-[13px] text-white/60">
          {appInfo.version ? translate("app.version", { version: appInfo.version }) : null}
        </p>
      </aside>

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
            <div role="alert" data-testid="login-unverified" className="flex flex-col gap-3 rounded-card border border-danger/20 bg-danger-tint p-5">
              <p className="font-semibold text-danger">{translate("login.unverified")}</p>
              <p className="text-ink-soft">{errorText(state.error)}</p>
              <button type="button" className="btn btn-cta w-fit" onClick={onRetry}>
                {translate("login.retry")}
              </button>
            </div>
          ) : (
            <>
              {showExpired && (
                <div role="status" data-testid="login-expired" className="flex flex-col gap-1 rounded-card border border-sun bg-sun-tint p-4">
                  <p className="font-bold text-warn">{translate("session.expiredTitle")}</p>
                  <p className="text-ink-soft">{translate(ended === "timeUp" ? "session.expiredBody" : "session.endedBody")}</p>
                </div>
              )}
              <form noValidate aria-busy={busy} onSubmit={(e) => void submit(e)} className="flex flex-col gap-5">
                <div className="flex flex-col gap-2">
                  <label htmlFor="login" className="text-[14px] font-semibold text-ink">
                    {translate("login.login")}
                  </label>
                  <input
                    ref={loginField}
                    id="login"
                    name="login"
                    type="text"
                    className="field"
                    autoComplete="username"
                    autoCapitalize="none"
                    autoCorrect="off"
                    spellCheck={false}
                    maxLength={LOGIN_MAX}
                    placeholder={translate("login.loginPlaceholder")}
                    disabled={busy}
                    value={login}
                    onChange={(e) => setLogin(e.target.value)}
                    aria-invalid={errors.login ? true : undefined}
                    aria-describedby={errors.login ? "login-error" : undefined}
                  />
                  {errors.login && (
                    <p id="login-error" className="text-[13px] font-semibold text-danger">
                      {errors.login}
                    </p>
                  )}
                </div>

                <div className="flex flex-col gap-2">
                  <label htmlFor="password" className="text-[14px] font-semibold text-ink">
                    {translate("login.password")}
                  </label>
                  <div className="relative">
                    <input
                      ref={passwordField}
                      id="password"
                      name="password"
                      type={showPassword ? "text" : "password"}
                      className="field pr-14"
                      autoComplete="current-password"
                      maxLength={PASSWORD_MAX}
                      placeholder={translate("login.passwordPlaceholder")}
                      disabled={busy}
                      value={password}
                      onChange={(e) => setPassword(e.target.value)}
                      aria-invalid={errors.password ? true : undefined}
                      aria-describedby={errors.password ? "password-error" : undefined}
                    />
                    <button
                      type="button"
                      // The focus stays in the field, so Enter signs in rather than toggling again.
                      onMouseDown={(e) => e.preventDefault()}
                      onClick={() => {
                        setShowPassword((v) => !v);
                        passwordField.current?.focus();
                      }}
                      aria-pressed={showPassword}
                      aria-label={translate(showPassword ? "login.hidePassword" : "login.showPassword")}
                      title={translate(showPassword ? "login.hidePassword" : "login.showPassword")}
                      className="absolute top-1/2 right-2 grid size-10 -translate-y-1/2 place-items-center rounded-[10px] text-muted hover:bg-cream hover:text-brand"
                    >
                      {showPassword ? <EyeOffIcon /> : <EyeIcon />}
                    </button>
                  </div>
                  {errors.password && (
                    <p id="password-error" className="text-[13px] font-semibold text-danger">
                      {errors.password}
                    </p>
                  )}
                </div>

                {serverError !== null && (
                  <p role="alert" data-testid="login-server-error" className="rounded-control bg-danger-tint px-4 py-3 font-semibold text-danger">
                    {counting ? `${serverError} (${countdown} s)` : serverError}
                  </p>
                )}

                <button type="submit" className="btn btn-cta w-full" data-testid="login-submit" disabled={busy || counting}>
                  {busy ? (
                    <>
                      <span aria-hidden="true" className="pulse size-2 rounded-full bg-current" />
                      {translate("login.submitting")}
                    </>
                  ) : (
                    translate("login.submit")
                  )}
                </button>

                <p className="text-[13px] leading-relaxed text-muted">{translate("login.hint")}</p>
              </form>
            </>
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

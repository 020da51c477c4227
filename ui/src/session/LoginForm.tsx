// The sign-in form: the login and the password checked before anything is
// sent, one sign-in at a time, and the platform's refusal (with the wait a
// refusal for too many attempts asks for) shown above the button.

import { useEffect, useRef, useState, type FormEvent, type RefObject } from "react";
import { EyeIcon, EyeOffIcon } from "../components/icons";
import { translate } from "../i18n/translate";
import { errorText, toApiError } from "../ipc";
import { useOneAtATime } from "../lib/useOneAtATime";
import { useSession, type SessionState } from "./SessionProvider";
import { LOGIN_MAX, PASSWORD_MAX, validateLogin } from "./validateLogin";

interface PasswordFieldProps {
  field: RefObject<HTMLInputElement | null>;
  value: string;
  onChange: (value: string) => void;
  disabled: boolean;
  error: string | undefined;
}

function PasswordField({ field, value, onChange, disabled, error }: PasswordFieldProps) {
  const [showPassword, setShowPassword] = useState(false);
  return (
    <div className="flex flex-col gap-2">
      <label htmlFor="password" className="text-[14px] font-semibold text-ink">
        {translate("login.password")}
      </label>
      <div className="relative">
        <input
          ref={field}
          id="password"
          name="password"
          type={showPassword ? "text" : "password"}
          className="field pr-14"
          autoComplete="current-password"
          maxLength={PASSWORD_MAX}
          placeholder={translate("login.passwordPlaceholder")}
          disabled={disabled}
          value={value}
          onChange={(e) => onChange(e.target.value)}
          aria-invalid={error ? true : undefined}
          aria-describedby={error ? "password-error" : undefined}
        />
        <button
          type="button"
          // The focus stays in the field, so Enter signs in rather than toggling again.
          onMouseDown={(e) => e.preventDefault()}
          onClick={() => {
            setShowPassword((v) => !v);
            field.current?.focus();
          }}
          aria-pressed={showPassword}
          aria-label={translate(showPassword ? "login.hidePassword" : "login.showPassword")}
          title={translate(showPassword ? "login.hidePassword" : "login.showPassword")}
          className="absolute top-1/2 right-2 grid size-10 -translate-y-1/2 place-items-center rounded-[10px] text-muted hover:bg-cream hover:text-brand"
        >
          {showPassword ? <EyeOffIcon /> : <EyeIcon />}
        </button>
      </div>
      {error && (
        <p id="password-error" className="text-[13px] font-semibold text-danger">
          {error}
        </p>
      )}
    </div>
  );
}

/** The form for a signed-out `state`; a session that ended is said above it until a refusal takes its place. */
export function LoginForm({ state }: { state: SessionState }) {
  const { login: signIn } = useSession();
  const [login, setLogin] = useState("");
  const [password, setPassword] = useState("");
  const [submitted, setSubmitted] = useState(false);
  const { busy, run } = useOneAtATime();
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

  const refused = (failure: unknown) => {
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
  };

  const submit = (e: FormEvent) => {
    e.preventDefault();
    setSubmitted(true);
    if (busy || Object.keys(validateLogin(login, password)).length > 0) return;
    const started = run(() => signIn(login.trim(), password), { done: () => setPassword(""), failed: refused });
    if (started) setServerError(null);
  };

  const counting = countdown > 0;
  const ended = state.kind === "signedOut" && (state.reason === "expired" || state.reason === "timeUp") ? state.reason : null;
  const showExpired = ended !== null && serverError === null;

  return (
    <>
      {showExpired && (
        <div role="status" data-testid="login-expired" className="flex flex-col gap-1 rounded-card border border-sun bg-sun-tint p-4">
          <p className="font-bold text-warn">{translate("session.expiredTitle")}</p>
          <p className="text-ink-soft">{translate(ended === "timeUp" ? "session.expiredBody" : "session.endedBody")}</p>
        </div>
      )}
      <form noValidate aria-busy={busy} onSubmit={submit} className="flex flex-col gap-5">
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

        <PasswordField field={passwordField} value={password} onChange={setPassword} disabled={busy} error={errors.password} />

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
  );
}

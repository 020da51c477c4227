// The interface's one way to the native side: commands, events and the error
// model. Screens import from here only.

export { commandApi, invokeCommand, COMMANDS, type CommandAnswer, type CommandApi, type CommandName } from "./commands";
export {
  EVENTS,
  onConnectionStatus,
  onFocusOrder,
  onLiveRefresh,
  onLiveStatus,
  onNewOrders,
  onOrdersPage,
  onRing,
  onSessionExpired,
  onSoundOutput,
  onUpdateProgress,
  release,
  type EventName,
  type EventPayload,
  type Unlisten,
} from "./events";
export { API_ERROR_KINDS, errorText, isSessionLost, toApiError, type ApiError, type ApiErrorKind } from "./errors";
export type * from "./addons";
export type * from "./menu";
export type * from "./orders";
export type * from "./printing";
export type * from "./reports";
export type * from "./restaurant";
export type * from "./session";
export type * from "./settings";
export type * from "./staff";
export type * from "./updates";
export type * from "./weather";
export { OPEN_STATES } from "./restaurant";

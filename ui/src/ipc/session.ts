// The session's records and commands: signing in and out and the signed-in user.

import { command } from "./commandEntry";

export type RestaurantRole = "MANAGER" | "STAFF";

export interface SessionUser {
  id: string;
  role: string;
  fullName: string;
  phone: string | null;
  restaurantId: string;
  restaurantRole: RestaurantRole;
}

/** The signed-in user, as `login`, `restore_session` and `get_current_user` answer. */
export interface SessionInfo {
  user: SessionUser;
  expiresAt: string | null;
}

/** Payload of "session:expired": whether the platform ended the session because its time was up. */
export interface SessionEnded {
  timeUp: boolean;
}

export const SESSION_COMMANDS = {
  login: command<[login: string, password: string], SessionInfo>("login", "password"),
  restore_session: command<[], SessionInfo | null>(),
  get_current_user: command<[], SessionInfo>(),
  logout: command<[], null>(),
};

import { Chip } from "../components/Chip";
import { statusText } from "../lib/orderRules";
import { statusTone } from "./boardRules";

/** The chip every order view shows for an order's status. */
export function StatusChip({ status, testId }: { status: string; testId?: string }) {
  return (
    <Chip tone={statusTone(status)} {...(testId !== undefined && { testId })}>
      {statusText(status)}
    </Chip>
  );
}

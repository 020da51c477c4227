import { ComingSoon } from "../components/ComingSoon";

/** The printing tab of the settings. */
export function PrintSettings() {
  return <ComingSoon testId="print-settings" />;
}

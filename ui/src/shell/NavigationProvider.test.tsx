import { act, render } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { NavigationProvider, useNavigation, useOptionalNavigation, type Navigation } from "./NavigationProvider";

function probeNavigation() {
  const probe = {} as { navigation: Navigation };
  function Spy() {
    probe.navigation = useNavigation();
    return null;
  }
  render(
    <NavigationProvider>
      <Spy />
    </NavigationProvider>,
  );
  return probe;
}

describe("NavigationProvider", () => {
  it("starts on the dashboard with nothing selected", () => {
    const probe = probeNavigation();
    expect(probe.navigation).toMatchObject({ section: "dashboard", selectedOrderId: null, reportsTab: null });
  });

  it("selects an order only when navigate is given one, null included", () => {
    const probe = probeNavigation();
    act(() => probe.navigation.navigate("orders", "QORN-1"));
    expect(probe.navigation).toMatchObject({ section: "orders", selectedOrderId: "QORN-1" });
    act(() => probe.navigation.navigate("dashboard"));
    expect(probe.navigation).toMatchObject({ section: "dashboard", selectedOrderId: "QORN-1" });
    act(() => probe.navigation.navigate("orders", null));
    expect(probe.navigation.selectedOrderId).toBeNull();
  });

  it("opens the reports section on a tab and forgets the tab when asked", () => {
    const probe = probeNavigation();
    act(() => probe.navigation.openReportsTab("balance"));
    expect(probe.navigation).toMatchObject({ section: "reports", reportsTab: "balance" });
    act(() => probe.navigation.clearReportsTab());
    expect(probe.navigation).toMatchObject({ section: "reports", reportsTab: null });
  });

  it("is required by useNavigation and optional for useOptionalNavigation", () => {
    function Lost() {
      useNavigation();
      return null;
    }
    let optional: Navigation | null | undefined;
    function Optional() {
      optional = useOptionalNavigation();
      return null;
    }
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => render(<Lost />)).toThrow("useNavigation outside NavigationProvider");
    render(<Optional />);
    expect(optional).toBeNull();
  });
});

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
  it("starts on the dashboard with no deep link", () => {
    const probe = probeNavigation();
    expect(probe.navigation).toMatchObject({ section: "dashboard", links: {} });
  });

  it("sets the links navigate is given, null included, and keeps the others", () => {
    const probe = probeNavigation();
    act(() => probe.navigation.navigate("orders", { "orders.selectedOrder": "QORN-1" }));
    expect(probe.navigation).toMatchObject({ section: "orders", links: { "orders.selectedOrder": "QORN-1" } });
    act(() => probe.navigation.navigate("dashboard"));
    expect(probe.navigation).toMatchObject({ section: "dashboard", links: { "orders.selectedOrder": "QORN-1" } });
    act(() => probe.navigation.navigate("reports", { "reports.tab": "balance" }));
    expect(probe.navigation.links).toEqual({ "orders.selectedOrder": "QORN-1", "reports.tab": "balance" });
    act(() => probe.navigation.navigate("orders", { "orders.selectedOrder": null }));
    expect(probe.navigation.links["orders.selectedOrder"]).toBeNull();
  });

  it("sets one link where the user is", () => {
    const probe = probeNavigation();
    act(() => probe.navigation.navigate("reports", { "reports.tab": "balance" }));
    act(() => probe.navigation.setLink("reports.tab", null));
    expect(probe.navigation).toMatchObject({ section: "reports", links: { "reports.tab": null } });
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

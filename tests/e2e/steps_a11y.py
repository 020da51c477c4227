"""The walk's look through the accessibility engine: the same engine and rules as the interface's
browser tests (axe-core, WCAG 2.0 and 2.1 at levels A and AA, and its best practices), run once in
the real window, on WebKitGTK, on the manager's dashboard with its live orders and balance card."""

from pathlib import Path

from walk import Walk, log, tid

# The engine as the interface's development packages install it (scripts/setup --tests).
AXE_SOURCE = Path(__file__).resolve().parents[2] / "ui" / "node_modules" / "axe-core" / "axe.min.js"
AXE_TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"]
# How long the engine may take over the page (WebDriver's own limit for a script is 30 s), an upper
# bound for a loaded machine; the driver's default is put back after.
AXE_LIMIT_MS = 180_000
SCRIPT_LIMIT_MS = 30_000

RUN_AXE = """
const done = arguments[arguments.length - 1];
axe.run(document, {runOnly: {type: "tag", values: arguments[0]}, resultTypes: ["violations"]})
  .then((r) => done(r.violations.map((v) => ({id: v.id, impact: v.impact,
    nodes: v.nodes.map((n) => n.target.join(" "))}))))
  .catch((e) => done({error: String(e)}));
"""


class AccessibilitySteps(Walk):
    """The accessibility engine over a screen of the real window."""

    def accessibility_engine(self):
        self.wait_present(tid("balance-card"), "the dashboard's balance card")
        self.wait_present(tid("order-row"), "the dashboard's orders")
        self.check("the engine is installed", AXE_SOURCE.is_file(), f"{AXE_SOURCE} is missing (run scripts/setup --tests)")
        self.driver.js(AXE_SOURCE.read_text(encoding="utf-8") + "\nreturn typeof axe;")
        self.check("the engine loaded in the page", self.driver.js("return typeof axe;") == "object")
        self.driver.call("POST", "/timeouts", {"script": AXE_LIMIT_MS})
        try:
            found = self.driver.call("POST", "/execute/async", {"script": RUN_AXE, "args": [AXE_TAGS]},
                                     timeout=AXE_LIMIT_MS / 1000 + 30)
        finally:
            self.driver.call("POST", "/timeouts", {"script": SCRIPT_LIMIT_MS})
        self.check("the engine ran", isinstance(found, list), f"it answered {found!r}")
        for v in found:
            log(f"  {v['id']} ({v['impact']}): {', '.join(v['nodes'][:5])}")
        serious = [v for v in found if v["impact"] in ("serious", "critical")]
        self.check("nothing serious or critical", not serious,
                   "; ".join(f"{v['id']} on {', '.join(v['nodes'][:3])}" for v in serious))
        log(f"  the engine's findings in WebKitGTK: {len(found)} rule(s), none serious")

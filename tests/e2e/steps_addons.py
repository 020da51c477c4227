"""The walk's steps of add-ons: an add-on group with two options sent for review from a dish's card.
"""

import json

from steps_menu import menu_card
from walk import Walk, tid


class AddonsSteps(Walk):
    """The add-ons' steps."""

    def addons_saved_for_review(self):
        food_id = self.orders["dish"]
        self.driver.click(menu_card(food_id, " " + tid("food-addons")))
        self.wait_present(tid("addons-dialog"), "the add-ons dialog")
        self.wait_text(tid("addons-edit"), "Qo'shimchalarni o'zgartirish", what="the edit button of a dish without add-ons")
        self.driver.click(tid("addons-edit"))
        self.driver.click(tid("addons-add-group"))
        self.driver.type(tid("addons-group-title"), "Sous")
        self.driver.click(tid("addons-group-required"))
        self.driver.type(tid("addons-option-title"), "Achchiq sous")
        self.driver.click(tid("addons-add-option"))
        titles = self.driver.find_all(tid("addons-option-title"))
        self.check("two options to fill", len(titles) == 2, f"{len(titles)}")
        self.driver.call("POST", f"/element/{titles[1]}/value", {"text": "Sarimsoqli sous"})
        prices = self.driver.find_all(tid("addons-option-price"))
        self.driver.call("POST", f"/element/{prices[1]}/clear", {})
        self.driver.call("POST", f"/element/{prices[1]}/value", {"text": "2 000"})
        self.shots_at_sizes("addons-draft")
        self.driver.click(tid("addons-submit"))
        self.wait_text(tid("addons-notice"),
                       "Taklif Markaziy adminga yuborildi. Tasdiqlanguncha mijozlar avvalgisini ko'radi.",
                       what="the sent notice")
        editor = self.platform("addons", food_id)["editor"]
        proposal = editor.get("proposal") or {}
        self.check("the proposal waits for review", proposal.get("status") == "PENDING_REVIEW", str(proposal))
        group = proposal["config"]["groups"][0]
        self.check("one required group with two options",
                   group["title"] == "Sous" and group["isRequired"] and group["minSelections"] == 1
                   and [o["title"] for o in group["options"]] == ["Achchiq sous", "Sarimsoqli sous"]
                   and [o["priceDelta"] for o in group["options"]] == [0, 2000], json.dumps(group, ensure_ascii=False))
        self.wait_text(tid("addons-proposal") + " p", "Markaziy admin tekshiruvida", what="the proposal's state")
        self.shots_at_sizes("addons-sent")
        self.driver.click(tid("addons-dialog") + ' button[aria-label="Yopish"]')
        self.wait_absent(tid("addons-dialog"), "the add-ons dialog to close")

"""The walk's steps of the menu: the dish cards with their photos, a dish switched off and on, a new
dish with a photo chosen through the page, and its price changed.
"""

from pathlib import Path

from walk import Walk, tid, wait_until

NEW_DISH = "Qovurma lag'mon"
NEW_DISH_PHOTO = Path(__file__).resolve().parents[2] / "assets" / "dishes" / "med_lagmon.jpg"


def menu_card(food_id, extra=""):
    return tid("food-card", f'[data-food-id="{food_id}"]') + extra


class MenuSteps(Walk):
    """The menu's steps."""

    def menu_food(self, food_id):
        return self.platform("menu-food", food_id)["food"]

    def choose(self, select_testid, value):
        self.driver.click(tid(select_testid, f' option[value="{value}"]'))
        wait_until(f"{select_testid} to hold {value}",
                   lambda: self.driver.js("return document.querySelector(arguments[0]).value;", tid(select_testid)) == value)

    def menu_opens(self):
        self.driver.click(tid("nav-menu"))
        self.wait_present(tid("menu-grid"), "the menu's dish cards")
        # The grid draws the cards near the view only; the counter counts every dish.
        cards = len(self.texts(tid("food-card")))
        total = int("".join(ch for ch in self.text(tid("count-total")) or "" if ch.isdigit()) or 0)
        self.check("the counter counts every dish of the platform's menu", total >= 20, f"{total} dish(es)")
        self.check("the first screen of cards is drawn", 0 < cards <= total, f"{cards} card(s) of {total}")
        # The photos load as their cards come near the view: those of the cards in view, at least a row.
        wait_until("the photos of the cards in view to load",
                   lambda: self.driver.js(
                       "const shown = Array.from(document.querySelectorAll(arguments[0])).filter((i) => {"
                       " const r = i.getBoundingClientRect(); return r.bottom > 0 && r.top < window.innerHeight; });"
                       "return shown.length >= 3 && shown.every((i) => i.complete && i.naturalWidth > 0);",
                       tid("food-image")))
        self.check("the photos came through the native side",
                   self.platform("count", "GET", "/api/media/med_osh")["count"] == 1)
        pending = menu_card("dsh_chuchvara", " " + tid("moderation-badge"))
        self.check("a dish waiting for review says so", self.text(pending) == "Moderatsiyada", str(self.text(pending)))
        self.wait_text(menu_card("dsh_norin", " " + tid("rejection-reason")),
                       "Sabab: Tavsifda taomning tarkibi ko'rsatilmagan.", what="a rejected dish's reason")
        self.shots_at_sizes("menu")

    def dish_switched_off_and_on(self):
        card = menu_card("dsh_osh")
        before = self.platform("count", "PATCH", "/api/restaurant/menu")["count"]
        self.driver.click(card + " " + tid("availability-toggle"))
        wait_until("the card to show the dish sold out", lambda: self.attr(card, "data-available") == "false")
        self.check("the platform has it sold out", self.menu_food("dsh_osh")["isAvailable"] is False)
        self.wait_text(tid("module-toast"), "«To'y oshi»: Tugagan", what="the switch's notice")
        self.driver.click(card + " " + tid("availability-toggle"))
        wait_until("the card to show the dish on sale", lambda: self.attr(card, "data-available") == "true")
        self.check("the platform has it on sale again", self.menu_food("dsh_osh")["isAvailable"] is True)
        sent = self.platform("count", "PATCH", "/api/restaurant/menu")["count"] - before
        self.check("one request for each switch", sent == 2, f"{sent} request(s)")

    def dish_created_with_photo(self):
        self.driver.click(tid("menu-add"))
        self.wait_present(tid("food-editor"), "the dish editor")
        self.driver.type(tid("food-name"), NEW_DISH)
        self.driver.type(tid("food-description"), "Qovurilgan xamir, mol go'shti va sabzavotlar.")
        self.driver.type(tid("food-price"), "38 000")
        self.choose("food-category", "gc_milliy")
        self.choose("food-section", "sec_milliy")
        uploads = self.platform("count", "POST", "/api/admin/restaurants/rst_lavash_chilonzor/media")["count"]
        self.driver.choose_file(tid("food-image-input"), NEW_DISH_PHOTO)
        self.wait_text(tid("food-image-state"), "Rasm yuklandi.", what="the photo to be prepared and uploaded")
        self.check("one upload", self.platform("count", "POST", "/api/admin/restaurants/rst_lavash_chilonzor/media")["count"]
                   == uploads + 1)
        wait_until("the editor to show the prepared photo",
                   lambda: (self.attr(tid("food-editor") + " " + tid("food-image"), "src") or "").startswith("data:image/"))
        self.shots_at_sizes("editor-new-dish")
        self.driver.click(tid("food-save"))
        self.wait_absent(tid("food-editor"), "the editor to close")
        self.wait_text(tid("module-toast"), f"«{NEW_DISH}» moderatsiyaga yuborildi.", what="the created dish's notice")
        food = self.platform("menu-food-named", *NEW_DISH.split(" "))["food"]
        self.check("the platform has the new dish", food is not None)
        self.orders["dish"] = food["id"]
        self.check("it waits for review", food["approvalStatus"] == "PENDING", food["approvalStatus"])
        self.check("its price and section", food["price"] == 38000 and food["categoryId"] == "sec_milliy", str(food))
        media_id = (food.get("image") or "").removeprefix("/api/media/")
        media = self.platform("menu-media", media_id)
        self.check("its photo is stored, re-encoded within the budgets",
                   media.get("bytes", 0) > 1000 and media["bytes"] <= 614400 and 0 < media["thumbBytes"] <= 153600,
                   str(media))
        first = self.attr(tid("food-card"), "data-food-id")
        self.check("the new dish is the first card", first == food["id"], f"the first is {first!r}")
        wait_until("the new dish's photo to show on its card",
                   lambda: self.driver.js(
                       "const i = document.querySelector(arguments[0]); return !!i && i.complete && i.naturalWidth > 0;",
                       menu_card(food["id"], " " + tid("food-image"))))

    def price_edited(self):
        food_id = self.orders["dish"]
        self.driver.click(menu_card(food_id, " " + tid("food-edit")))
        self.wait_present(tid("food-editor"), "the dish editor")
        self.wait_text(tid("food-editor") + " .font-display", "Taomni tahrirlash", what="the editor's title")
        self.driver.type(tid("food-price"), "39 500")
        self.driver.click(tid("food-save"))
        self.wait_absent(tid("food-editor"), "the editor to close")
        self.wait_text(tid("module-toast"), "Saqlandi.", what="the saved notice")
        self.check("the platform has the new price", self.menu_food(food_id)["price"] == 39500)
        self.wait_text(menu_card(food_id, " " + tid("food-card-price")), "39 500 so'm", what="the card's price")

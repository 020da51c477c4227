#!/usr/bin/env python3
"""The headless tool drives every menu and add-on command against the demo platform.

Starts the demo platform on a free port, signs in through tavrena-invoke and runs each of the
sixteen commands once with arguments a restaurant would send, checking that each answers
(not an error, not a refusal) and what a few answers hold.

    headless_menu.py <tavrena-invoke> <demo platform program> <a JPEG photo>
"""

import json
import subprocess
import sys


def start_platform(program):
    platform = subprocess.Popen([program, "--demo", "--port", "0", "--quiet"], stdout=subprocess.PIPE, text=True)
    for line in platform.stdout:
        if line.startswith("Tavrena demo platform at "):
            return platform, line.split(" at ", 1)[1].strip()
    raise SystemExit("the demo platform did not start")


class Tool:
    def __init__(self, program, origin):
        self.proc = subprocess.Popen([program, origin], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True)

    def call(self, name, args=None):
        self.proc.stdin.write(f"{name} {json.dumps(args or {})}\n")
        self.proc.stdin.flush()
        for line in self.proc.stdout:
            reply = json.loads(line)
            if "event" in reply:
                continue
            if "answer" not in reply:
                raise SystemExit(f"{name} did not answer: {line.strip()}")
            return reply["answer"]
        raise SystemExit(f"{name}: the tool ended")

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=10)


def main():
    invoke, platform_program, photo = sys.argv[1:4]
    platform, origin = start_platform(platform_program)
    tool = Tool(invoke, origin)
    seen = set()

    def call(name, args=None):
        seen.add(name)
        return tool.call(name, args)

    try:
        tool.call("login", {"login": "menejer", "password": "demo1234"})
        menu = call("menu_load")
        assert len(menu["foods"]) > 20 and menu["sections"] and menu["globalCategories"], menu.keys()
        assert [s["id"] for s in call("menu_sections")] == [s["id"] for s in menu["sections"]]

        section = call("menu_section_create", {"name": " Nonushta "})
        assert section["name"] == "Nonushta", section
        assert call("menu_section_update", {"sectionId": section["id"], "isActive": False}) is None
        ids = [s["id"] for s in menu["sections"]] + [section["id"]]
        assert call("menu_sections_order", {"ids": list(reversed(ids))}) is None

        with open(photo, "rb") as f:
            picture = list(f.read())
        uploaded = call("menu_upload_image", {"image": picture, "thumb": picture})
        assert uploaded["url"].startswith("/api/media/") and uploaded["width"] == 640, uploaded
        shown = call("menu_image", {"src": uploaded["url"], "thumb": True})
        assert shown.startswith("data:image/jpeg;base64,/9j/"), shown[:40]

        dish = call("menu_create", {"input": {"name": "Qovurma lag'mon", "description": "Qovurilgan xamir, go'sht",
                                              "price": 38000, "preparationTimeMinutes": 20,
                                              "foodCategoryId": "gc_milliy", "categoryId": section["id"],
                                              "image": uploaded["url"]}})
        assert dish["approvalStatus"] == "PENDING", dish
        changed = call("menu_update", {"foodId": dish["id"], "patch": {"price": 39000}})
        assert changed["price"] == 39000, changed
        switched = call("menu_set_availability", {"foodIds": [dish["id"], "dsh_osh"], "isAvailable": False})
        assert [f["isAvailable"] for f in switched] == [False, False], switched

        editor = call("addons_load", {"foodId": "dsh_osh"})
        saved = call("addons_save", {"foodId": "dsh_osh", "config": editor["proposal"]["config"],
                                     "baseVersion": editor["version"], "submit": True})
        assert saved["proposal"]["status"] == "PENDING_REVIEW", saved["proposal"]
        option = call("addons_set_option_availability", {"optionId": "opt_jalapeno", "isAvailable": True})
        assert option == {"id": "opt_jalapeno", "isAvailable": True}, option
        withdrawn = call("addons_withdraw", {"foodId": "dsh_osh"})
        assert withdrawn["proposal"]["status"] == "WITHDRAWN", withdrawn["proposal"]

        assert call("menu_section_delete", {"sectionId": section["id"]}) is None
        deleted = call("menu_delete", {"foodId": dish["id"]})
        assert deleted == {"mode": "DELETED", "message": None}, deleted
    finally:
        tool.close()
        platform.terminate()
        platform.wait(timeout=10)

    expected = {"menu_load", "menu_create", "menu_update", "menu_delete", "menu_set_availability",
                "menu_upload_image", "menu_image", "menu_sections", "menu_section_create", "menu_section_update",
                "menu_section_delete", "menu_sections_order", "addons_load", "addons_save", "addons_withdraw",
                "addons_set_option_availability"}
    assert seen == expected, expected - seen
    print(f"{len(seen)} menu and add-on commands answered through the headless tool")


if __name__ == "__main__":
    main()

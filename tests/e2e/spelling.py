"""End-to-end step for spell check: a misspelt word typed into a CRM page's field is underlined,
and the context menu, opened with a right click, puts a suggestion in its place. Real input
only; DevTools only reads the page."""
import re
import time

from checks import navigation
from harness import Failure, wait_for

WRITING = "/public/writing"


def _underline_pixels(run, selector):
    """Pixels of the spelling underline's red inside the element on screen."""
    left, top, width, height = run.screen_rect(selector)
    text = run.h.run(["import", "-window", "root", "-crop", f"{width}x{height}+{left}+{top}",
                      "-depth", "8", "txt:-"])
    count = 0
    for match in re.finditer(r"^\d+,\d+:\s*\((\d+),(\d+),(\d+)", text, re.MULTILINE):
        red, green, blue = (int(v) for v in match.groups())
        if red > 180 and green < 90 and blue < 90:
            count += 1
    return count


def suggestion_from_the_menu(run):
    h = run.h
    run.step("a misspelt word in a CRM field is underlined; the right-click menu corrects it")
    start = run.mark()
    h.run(["gio", "open", "mivo-crm://public/writing"])
    run.wait_record("the writing page", start, navigation("navigation_done", WRITING))
    run.click_page("#notes")
    run.type_text("qoutation ")
    wait_for("the word in the field",
             lambda: run.devtools.evaluate(h.origin + WRITING,
                                           "document.querySelector('#notes').value")
             == "qoutation ")
    wait_for("the red underline under the misspelt word",
             lambda: _underline_pixels(run, "#notes") > 5, timeout=20)
    h.screenshot("09-misspelt-word")
    left, top, _, _ = run.screen_rect("#notes")
    word = (left + 25, top + 10)
    h.xdotool("mousemove", str(word[0]), str(word[1]))
    wait_for(f"the pointer at {word}", lambda: h.xdotool("getmouselocation").startswith(
        f"x:{word[0]} y:{word[1]} "))
    def windows():
        return len(h.xdotool("search", "--onlyvisible", "--pid", str(h.program.pid),
                             check=False).split())
    before = windows()
    h.xdotool("click", "3")
    # The menu is a popup window of the program's own over the page.
    wait_for("the context menu", lambda: windows() > before)
    time.sleep(0.3)
    h.screenshot("10-spelling-menu")
    # The first entry is the first suggestion.
    h.xdotool("key", "Down")
    h.xdotool("key", "Return")
    try:
        wait_for("the suggestion in place of the misspelt word",
                 lambda: run.devtools.evaluate(h.origin + WRITING,
                                               "document.querySelector('#notes').value")
                 == "quotation ", timeout=10)
    except Failure:
        value = run.devtools.evaluate(h.origin + WRITING, "document.querySelector('#notes').value")
        raise Failure(f"the field holds {value!r} after picking the first suggestion")
    start = run.mark()
    h.xdotool("key", "alt+Left")
    run.wait_record("back on /crm/home", start, navigation("navigation_done", "/crm/home"))

"""Whether a part of the page is in the hand's pause, asked the one way the benchmarks and the
walks of the real window ask it. Whatever has just come under the hand or taken the keyboard
marks itself with aria-disabled="true" (the body, while the whole page waits for the pointer),
and a press made there does nothing: a click sent without a pointer there would even start the
pause again. While keys wait for the hand to rest (those that took the focus on from where it
landed, or those already moving as the new-order pop-up came), the page's root element carries
data-keys-wait, and an Enter then acts on nothing.

These are texts of JavaScript, for the scripts the page runs.
"""

# How long the hand's pause lasts, in ms: a press comes to a part of the page only that long after
# what it shows changed, or after the last press there of a hand that has not moved.
HAND_PAUSE_MS = 1000

# A function of one element: whether it lies in a part of the page in the hand's pause.
PAUSED = "((el) => el.closest('[aria-disabled=\"true\"]') !== null)"


def paused(element):
    """An expression: whether the element `element` (an expression) is in the hand's pause."""
    return f"{PAUSED}({element})"


# An expression: whether the whole page waits for the hand's pause.
PAGE_PAUSED = paused("document.body")

# An expression: whether keys wait for the hand to rest, so that an Enter would act on nothing.
KEYS_WAIT = "document.documentElement.hasAttribute('data-keys-wait')"

// Hands the selected text, exactly as the browser's Copy would give it, to TARVEN's share sheet
// through the native host. Nothing is kept: the text lives only for the one message.
"use strict";

const api = globalThis.browser ?? globalThis.chrome;
const HOST = "org.tarven.share";
const MENU_ID = "review-selection";
const TITLE = "Review with TARVEN";
const UNREACHABLE = "TARVEN could not be reached. Install TARVEN, then try again.";
const NOTHING_SELECTED = "No text is selected on this page.";
// A held key repeats its command: an action this soon after the one before is its repeat.
const REPEAT_MS = 1000;

// Where no extension may read the page (the PDF viewer, a frame of another site, the browser's
// own pages), Chromium still puts the exact selection, as Copy gives it, on the desktop's
// selection. Firefox's PDF viewer puts there only the pages it has drawn, and the extension
// cannot tell its viewer from other such places, so Firefox gets a refusal instead.
const DESKTOP_SELECTION_IS_EXACT = typeof api.runtime.getBrowserInfo !== "function";

// Runs inside the page's frame, so it must stand alone. A focused text control's selection wins,
// as the page's own selection does not cover what is selected inside it. `focused` marks the
// innermost frame with the keyboard focus: its parents' documents report focus too, with the
// frame's element as their active element. `inward` marks a parent whose focus went into a
// frame it cannot see into (another site's, or a plugin's), which is all such a frame, closed
// to this extension as well, shows of itself. A PDF document is the browser's viewer, whose
// selection no script sees.
function readSelection() {
  const field = document.activeElement;
  const framed = field instanceof HTMLIFrameElement || field instanceof HTMLFrameElement ||
      field instanceof HTMLEmbedElement || field instanceof HTMLObjectElement;
  const inward = document.hasFocus() && framed && field.contentDocument === null;
  const focused = document.hasFocus() && !framed;
  const withheld = document.contentType === "application/pdf";
  if (field instanceof HTMLTextAreaElement ||
      (field instanceof HTMLInputElement && field.type !== "password")) {
    let start = null;
    let end = null;
    try {
      start = field.selectionStart;
      end = field.selectionEnd;
    } catch (_) { /* input types without a text selection */ }
    if (start !== null && end !== null && end > start) {
      return { text: field.value.slice(start, end), focused, inward, withheld };
    }
  }
  const selection = window.getSelection();
  const text = selection && !selection.isCollapsed ? selection.toString() : "";
  return { text, focused, inward, withheld };
}

// Stands for a selection that lies where no script of this extension may read it.
const WITHHELD = Symbol("withheld");

// The frames' answers to a key or a button: the focused frame's selection first, as a page may
// keep stale selections in frames the user has left. With the focus in a frame that did not
// answer, or in a PDF, the selection is where the extension cannot read it.
function pick(answers) {
  const focused = answers.find((r) => r.focused);
  if (focused?.withheld || (!focused && answers.some((r) => r.inward))) return WITHHELD;
  if (focused && focused.text !== "") return focused.text;
  return answers.find((r) => r.text !== "")?.text ?? null;
}

// The selection in the tab, or in the one frame a menu was opened on: a string, null when
// nothing is selected, or WITHHELD.
async function readSelectionIn(tabId, frameId) {
  const target = frameId === null ? { tabId, allFrames: true } : { tabId, frameIds: [frameId] };
  let results;
  try {
    results = await api.scripting.executeScript({ target, func: readSelection });
  } catch (_) {
    return WITHHELD;  // the browser refused the script this frame or tab
  }
  const answers = (results ?? []).map((r) => r.result).filter((r) => r);
  if (frameId === null) return pick(answers);
  if (answers[0]?.withheld) return WITHHELD;
  return answers[0]?.text || null;
}

async function showOutcome(error) {
  await api.action.setBadgeText({ text: error ? "!" : "" });
  await api.action.setTitle({ title: error ?? TITLE });
}

// What Copy gives: a lone surrogate becomes U+FFFD, and a NUL is left out.
function asCopyGivesIt(text) {
  return text.toWellFormed().replaceAll("\0", "");
}

function messageFor(text) {
  if (text !== WITHHELD) return { text: asCopyGivesIt(text) };
  return { selection: DESKTOP_SELECTION_IS_EXACT ? "desktop" : "unreadable" };
}

// With nothing selected no sheet opens: an empty one would offer nothing to review.
async function send(text) {
  if (text === null || text === "") return showOutcome(NOTHING_SELECTED);
  let reply;
  try {
    reply = await api.runtime.sendNativeMessage(HOST, messageFor(text));
  } catch (_) {
    return showOutcome(UNREACHABLE);
  }
  if (reply && reply.ok === true) return showOutcome(null);
  return showOutcome(reply && typeof reply.error === "string" ? reply.error : UNREACHABLE);
}

let lastAction = -Infinity;

// Whether this action repeats one less than REPEAT_MS before it; each repeat extends the
// window, so a key held down opens one sheet however long it is held.
function isRepeat() {
  const now = performance.now();
  const repeat = now - lastAction < REPEAT_MS;
  lastAction = now;
  return repeat;
}

async function review(tab, frameId) {
  await send(await readSelectionIn(tab.id, frameId));
}

api.runtime.onInstalled.addListener(() => {
  api.contextMenus.create({ id: MENU_ID, title: TITLE, contexts: ["selection"] });
});

api.contextMenus.onClicked.addListener((info, tab) => {
  if (info.menuItemId === MENU_ID && tab && !isRepeat()) review(tab, info.frameId ?? 0);
});

api.commands.onCommand.addListener(async (command, tab) => {
  if (command !== "review-selection" || isRepeat()) return;
  const target = tab ?? (await api.tabs.query({ active: true, currentWindow: true }))[0];
  if (target) review(target, null);
});

api.action.onClicked.addListener((tab) => {
  if (!isRepeat()) review(tab, null);
});

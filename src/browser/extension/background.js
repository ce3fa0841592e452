// Hands the selected text, exactly as the browser's Copy would give it, to TARVEN's share sheet
// through the native host. Nothing is kept: the text lives only for the one message.
"use strict";

const api = globalThis.browser ?? globalThis.chrome;
const HOST = "org.tarven.share";
const MENU_ID = "review-selection";
const TITLE = "Review with TARVEN";
const UNREACHABLE = "TARVEN could not be reached. Install TARVEN, then try again.";
const NOTHING_SELECTED = "No text is selected on this page.";

// Runs inside the page's frame, so it must stand alone. A focused text control's selection wins,
// as the page's own selection does not cover what is selected inside it. `focused` marks the
// innermost frame with the keyboard focus: its parents' documents report focus too, with the
// frame's element as their active element.
function readSelection() {
  const field = document.activeElement;
  const focused = document.hasFocus() &&
      !(field instanceof HTMLIFrameElement || field instanceof HTMLFrameElement);
  if (field instanceof HTMLTextAreaElement ||
      (field instanceof HTMLInputElement && field.type !== "password")) {
    let start = null;
    let end = null;
    try {
      start = field.selectionStart;
      end = field.selectionEnd;
    } catch (_) { /* input types without a text selection */ }
    if (start !== null && end !== null && end > start) {
      return { text: field.value.slice(start, end), focused };
    }
  }
  const selection = window.getSelection();
  if (selection && !selection.isCollapsed) {
    const text = selection.toString();
    if (text !== "") return { text, focused };
  }
  return null;
}

// The frames' answers: the focused frame's selection first, as a page may keep stale selections
// in frames the user has left.
function pick(results) {
  const found = (results ?? []).map((r) => r.result).filter((r) => r && r.text !== "");
  return (found.find((r) => r.focused) ?? found[0])?.text ?? null;
}

async function readFrames(tabId, frameIds) {
  const target = frameIds ? { tabId, frameIds } : { tabId, allFrames: true };
  return pick(await api.scripting.executeScript({ target, func: readSelection }));
}

async function showOutcome(error) {
  await api.action.setBadgeText({ text: error ? "!" : "" });
  await api.action.setTitle({ title: error ?? TITLE });
}

// With nothing selected no sheet opens: an empty one would offer nothing to review.
async function send(text) {
  if (text === null || text === undefined || text === "") return showOutcome(NOTHING_SELECTED);
  let reply;
  try {
    reply = await api.runtime.sendNativeMessage(HOST, { text });
  } catch (_) {
    return showOutcome(UNREACHABLE);
  }
  if (reply && reply.ok === true) return showOutcome(null);
  return showOutcome(reply && typeof reply.error === "string" ? reply.error : UNREACHABLE);
}

// Where the browser refuses scripting (its own pages, the PDF viewer), the menu's own copy of
// the selection is all there is, lossy as it is.
async function reviewFromMenu(info, tab) {
  let text = null;
  try {
    text = await readFrames(tab.id, [info.frameId ?? 0]);
  } catch (_) {
    text = info.selectionText ?? null;
  }
  await send(text);
}

async function reviewFromCommand(tab) {
  let text = null;
  try {
    text = await readFrames(tab.id, null);
  } catch (_) { /* nothing to fall back on: a command carries no selection */ }
  await send(text);
}

api.runtime.onInstalled.addListener(() => {
  api.contextMenus.create({ id: MENU_ID, title: TITLE, contexts: ["selection"] });
});

api.contextMenus.onClicked.addListener((info, tab) => {
  if (info.menuItemId === MENU_ID && tab) reviewFromMenu(info, tab);
});

api.commands.onCommand.addListener(async (command, tab) => {
  if (command !== "review-selection") return;
  const target = tab ?? (await api.tabs.query({ active: true, currentWindow: true }))[0];
  if (target) reviewFromCommand(target);
});

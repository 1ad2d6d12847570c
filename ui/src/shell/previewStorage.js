// The browser preview keeps its edits in the page's local storage; a browser that refuses it
// gives none, and the preview then starts empty each time.
export function previewStorage() {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

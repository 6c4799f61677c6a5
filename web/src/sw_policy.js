// What the page's service worker keeps and where it looks: pure rules
// that service-worker.js carries out, and that the tests check under node.

// The page as built ends with this mark (page.html): a page cut short
// on its way, or another page the server gives at its address, does not.
const PAGE_END = '<template id="page-end"></template>\n</body>\n</html>';

// Whether an answer is a whole copy of the page, to be kept in place of
// the one kept: { status, type, text }.
function isWholePage({ status, type, text }) {
  return status === 200 && (type === "basic" || type === "default") &&
    typeof text === "string" && text.startsWith("<!DOCTYPE html>") &&
    text.trimEnd().endsWith(PAGE_END);
}

// Whether an answer is the page's manifest.
function isManifest({ status, type, text }) {
  if (status !== 200 || !(type === "basic" || type === "default")) return false;
  try {
    const manifest = JSON.parse(text);
    return Boolean(manifest) && typeof manifest.name === "string" && typeof manifest.start_url === "string";
  } catch (e) {
    return false;
  }
}

// Which of the kept files a request asks for: "page", "manifest" or ""
// (not one of them: the worker leaves it to the network). A request
// for the page with a query is a request for the page.
function keptFile(url, { page, manifest, origin }) {
  const asked = new URL(url);
  if (asked.origin !== origin) return "";
  const path = asked.origin + asked.pathname;
  if (path === page) return "page";
  if (path === manifest && asked.search === "") return "manifest";
  return "";
}

// The cache of one copy of the page: named after the worker's scope, so
// that copies at two paths of one host keep caches of their own.
const cacheName = (version, scope) => "iloczynek-" + version + "@" + scope;

// Whether a cache is an older one of this copy (its version replaced),
// to be deleted when this worker takes over; another copy's never is.
function isOwnOlderCache(name, current, scope) {
  return name !== current && name.startsWith("iloczynek-") && name.endsWith("@" + scope);
}

export { PAGE_END, isWholePage, isManifest, keptFile, cacheName, isOwnOlderCache };

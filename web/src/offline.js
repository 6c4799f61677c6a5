// Served over http(s), the page installs as a web app and keeps working
// offline: it links its web manifest and registers its service worker,
// both built beside it (iloczynek.webmanifest, iloczynek-sw.js). Opened
// from disk it is one file with nothing beside it, and does neither.
// The manifest starts the installed app at iloczynek.html (a start page
// that browsers require to be named, not taken from the address), so a page
// served under another name is not offered for installation, which would
// open a page the server does not have; it still keeps working offline.

export function offerOffline() {
  if (!/^https?:$/.test(location.protocol)) return;
  // The page asks the server once whether it has changed, so that the
  // browser's cache (or the worker's) holds the newest copy at the next
  // open, whatever cache headers the server sends.
  addEventListener("load", () => {
    setTimeout(() => {
      fetch(location.href.replace(/#.*/, ""), { cache: "no-cache" }).catch(() => {});
    }, 1000);
  });
  if (!("serviceWorker" in navigator)) return;
  if (/\/iloczynek\.html$/.test(location.pathname)) {
    const manifest = document.createElement("link");
    manifest.rel = "manifest";
    manifest.href = "iloczynek.webmanifest";
    document.head.append(manifest);
  }
  // The worker keeps this page under the name it was served by. It is
  // registered once the page has loaded, so that starting it does not
  // compete with the page's own start.
  const worker = "iloczynek-sw.js?page=" + encodeURIComponent(location.pathname);
  addEventListener("load", () => {
    navigator.serviceWorker.register(worker, { updateViaCache: "none" }).catch(() => {
      // A server without the worker beside the page: the page works online.
    });
  });
}

// The page served by a plain web server on this machine: it runs as from
// disk, installs its service worker, and after one visit opens and runs a
// whole program with the network gone. Under its own name it can be
// installed as an app; under another name it is not offered for that (its
// app would start at a page the server does not have) but still works
// offline.

import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";

import { PAGE, openBrowser, screen, typeLine, waitInput, waitPause, waitScreen,
         waitStatus } from "./page.mjs";

const BESIDE = {
  "/iloczynek.html": ["text/html", PAGE],
  "/iloczynek.webmanifest": ["application/manifest+json",
                             join(dirname(PAGE), "iloczynek.webmanifest")],
  "/iloczynek-sw.js": ["text/javascript", join(dirname(PAGE), "iloczynek-sw.js")],
};

// Serves these files (path: [type, file]) on 127.0.0.1; anything else is 404.
async function serve(files) {
  const server = createServer((request, response) => {
    const file = files[new URL(request.url, "http://x").pathname];
    if (!file) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": file[0], "Cache-Control": "no-cache" });
    response.end(readFileSync(file[1]));
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return { server, origin: `http://127.0.0.1:${server.address().port}` };
}

let server;
let origin;
let browser;
before(async () => {
  for (const [, path] of Object.values(BESIDE)) {
    if (!existsSync(path)) throw new Error(`missing: ${path} (cmake --workflow --preset web)`);
  }
  ({ server, origin } = await serve(BESIDE));
  browser = await openBrowser();
});
after(async () => {
  await browser?.close();
  server?.close();
});

async function workerReady(page) {
  await page.evaluate(() => Promise.race([
    navigator.serviceWorker.ready,
    new Promise((_, fail) => setTimeout(() => fail(new Error("no service worker")), 10_000)),
  ]));
}

// Chromium's own verdict on installing the page as an app, and the start
// page its manifest gives (none without a manifest).
async function installability(page) {
  const cdp = await browser.context.newCDPSession(page);
  try {
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    const { manifest } = await cdp.send("Page.getAppManifest");
    return { errors: installabilityErrors.map((e) => e.errorId), start: manifest?.startUrl };
  } finally {
    await cdp.detach();
  }
}

async function keptPaths(page) {
  return page.evaluate(async () => {
    const names = await caches.keys();
    const cache = await caches.open(names.find((n) => n.startsWith("iloczynek-")));
    return (await cache.keys()).map((r) => new URL(r.url).pathname).sort();
  });
}

async function quickRun(page) {
  await page.click("#run-ilo_08");
  const [, left, right] = await waitScreen(page, /^1\) (\d+) x (\d+) =$/m);
  await typeLine(page, String(left * right));
  await waitScreen(page, /^2\) \d+ x \d+ =$/m);
  await typeLine(page, "koniec");
  await waitPause(page);
  await page.keyboard.press("Enter");
  await waitStatus(page, /zakończone/);
  assert.match(await screen(page), /^  Odpowiedzi poprawnych : 1 \(100%\)$/m);
}

describe("served over http", () => {
  test("visited once, the page reloads and runs a whole program offline", async () => {
    const page = await browser.context.newPage();
    const errors = [];
    page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.goto(`${origin}/iloczynek.html`);
    await workerReady(page);
    // The manifest is linked, the app it makes starts at this page, and the
    // worker keeps the page.
    const manifest = await page.getAttribute("link[rel=manifest]", "href");
    assert.equal(manifest, "iloczynek.webmanifest");
    assert.deepEqual(await installability(page),
                     { errors: [], start: `${origin}/iloczynek.html` });
    assert.deepEqual(await keptPaths(page), ["/iloczynek.html", "/iloczynek.webmanifest"]);
    await quickRun(page);

    await browser.context.setOffline(true);
    try {
      await page.reload();
      await page.waitForSelector("#run-ilo_08");
      await quickRun(page);
      // A fresh tab too.
      const fresh = await browser.context.newPage();
      await fresh.goto(`${origin}/iloczynek.html#ilo_04`);
      await waitInput(fresh);
      await typeLine(fresh, "-1");
      await waitStatus(fresh, /zakończone/);
    } finally {
      await browser.context.setOffline(false);
    }
    assert.deepEqual(errors, []);
  });

  test("under another name, with the files beside it, it is not offered as an app " +
       "and still runs offline", async () => {
    const renamed = { ...BESIDE, "/tabliczka.html": BESIDE["/iloczynek.html"] };
    delete renamed["/iloczynek.html"];
    const other = await serve(renamed);
    try {
      const page = await browser.context.newPage();
      await page.goto(`${other.origin}/tabliczka.html`);
      await workerReady(page);
      assert.equal(await page.$("link[rel=manifest]"), null);
      assert.ok((await installability(page)).errors.includes("no-manifest"));
      assert.deepEqual(await keptPaths(page), ["/iloczynek.webmanifest", "/tabliczka.html"]);
      await browser.context.setOffline(true);
      try {
        await page.reload();
        await page.waitForSelector("#run-ilo_08");
        await quickRun(page);
      } finally {
        await browser.context.setOffline(false);
      }
      await page.close();
    } finally {
      other.server.close();
    }
  });

  test("under another name, without the files beside it, it runs as from disk",
       async () => {
    const other = createServer((request, response) => {
      if (new URL(request.url, "http://x").pathname !== "/tabliczka.html") {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { "Content-Type": "text/html" });
      response.end(readFileSync(PAGE));
    });
    await new Promise((done) => other.listen(0, "127.0.0.1", done));
    try {
      const page = await browser.context.newPage();
      await page.goto(`http://127.0.0.1:${other.address().port}/tabliczka.html#ilo_04`);
      await waitInput(page);
      await typeLine(page, "-1");
      await waitStatus(page, /zakończone/);
      await page.close();
    } finally {
      other.close();
    }
  });
});

// The service worker against a careless server: a page cut short, errors
// in place of the page, a second copy of the page at another path of the
// same host, requests with a query and for files that are not the page's.
// The rules (src/sw_policy.js) under node first, then the worker in
// Chromium, served by a server this test runs on 127.0.0.1.

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";

import { PAGE, openBrowser } from "./page.mjs";
import * as Policy from "../src/sw_policy.js";

describe("what the worker keeps (its rules)", () => {
  const page = "<!DOCTYPE html>\n<html><body>x\n" + Policy.PAGE_END + "\n";
  test("only a whole page, answered 200, replaces the kept copy", () => {
    const cases = [
      [{ status: 200, type: "basic", text: page }, true],
      [{ status: 200, type: "default", text: page.trimEnd() }, true],
      [{ status: 200, type: "basic", text: page.slice(0, -20) }, false],
      [{ status: 200, type: "basic", text: page.slice(0, 30) }, false],
      [{ status: 200, type: "basic", text: "" }, false],
      [{ status: 200, type: "basic", text: "<html>Błąd serwera</html>" }, false],
      [{ status: 500, type: "basic", text: page }, false],
      [{ status: 404, type: "basic", text: page }, false],
      [{ status: 203, type: "basic", text: page }, false],
      [{ status: 200, type: "opaque", text: page }, false],
      [{ status: 200, type: "basic", text: page + "<script>x</script>" }, false],
    ];
    for (const [answer, kept] of cases) {
      assert.equal(Policy.isWholePage(answer), kept, JSON.stringify({ ...answer, text: answer.text.slice(-30) }));
    }
  });
  test("the manifest is kept only as JSON with its name and start page", () => {
    const manifest = JSON.stringify({ name: "Iloczynek", start_url: "./iloczynek.html" });
    const cases = [[200, manifest, true], [200, manifest.slice(0, -5), false], [404, manifest, false],
                   [200, "<html>", false], [200, "{}", false]];
    for (const [status, text, kept] of cases) {
      assert.equal(Policy.isManifest({ status, type: "basic", text }), kept, text);
    }
  });
  test("only the page's own files are answered from the cache; a query gets the page", () => {
    const files = { page: "http://h/a/iloczynek.html", manifest: "http://h/a/iloczynek.webmanifest",
                    origin: "http://h" };
    const cases = [
      ["http://h/a/iloczynek.html", "page"], ["http://h/a/iloczynek.html?x=1", "page"],
      ["http://h/a/iloczynek.html#ilo_10", "page"], ["http://h/a/iloczynek.webmanifest", "manifest"],
      ["http://h/a/iloczynek.webmanifest?v=2", ""], ["http://h/a/other.html", ""],
      ["http://h/secret/data.json", ""], ["http://h/b/iloczynek.html", ""],
      ["http://other/a/iloczynek.html", ""], ["http://h/a/", ""],
    ];
    for (const [url, which] of cases) assert.equal(Policy.keptFile(url, files), which, url);
  });
  test("each copy deletes only its own older caches", () => {
    const a = "http://h/a/";
    const current = Policy.cacheName("2", a);
    const cases = [[Policy.cacheName("1", a), true], [current, false],
                   [Policy.cacheName("1", "http://h/b/"), false], [Policy.cacheName("1", "http://h/a/b/"), false],
                   ["iloczynek-0123456789abcdef", false], ["other", false]];
    for (const [name, deleted] of cases) assert.equal(Policy.isOwnOlderCache(name, current, a), deleted, name);
  });
});

// The built page and the files beside it, served under /a/ and /b/; what
// the server answers for the page can be changed by the test.
const built = {
  "iloczynek.html": ["text/html", readFileSync(PAGE)],
  "iloczynek-sw.js": ["text/javascript", readFileSync(join(dirname(PAGE), "iloczynek-sw.js"))],
  "iloczynek.webmanifest": ["application/manifest+json",
                            readFileSync(join(dirname(PAGE), "iloczynek.webmanifest"))],
};
const server = {
  answer: "page", // "page", "changed", "truncated", or a status to answer with
  seen: [],
};
const extra = {
  "/a/other.html": ["text/html", Buffer.from("<!DOCTYPE html><title>other</title><h1>Inna strona</h1>")],
  "/secret/data.json": ["application/json", Buffer.from('{"secret":1}')],
};
let http;
let origin;
let device;

function answer(request, response) {
  const path = new URL(request.url, "http://x").pathname;
  server.seen.push(request.url);
  const match = /^\/[ab]\/(.+)$/.exec(path);
  const file = extra[path] || (match && built[match[1]]);
  if (!file) {
    response.writeHead(404, { "Content-Type": "text/html" }).end("<h1>404</h1>");
    return;
  }
  let body = file[1];
  if (match && match[1] === "iloczynek.html") {
    if (typeof server.answer === "number") {
      response.writeHead(server.answer, { "Content-Type": "text/html" })
        .end(`<!DOCTYPE html><h1>Błąd ${server.answer}</h1>`);
      return;
    }
    if (server.answer === "truncated") body = body.subarray(0, Math.floor(body.length / 2));
    if (server.answer === "changed") {
      body = Buffer.from(body.toString().replace("<h1>Iloczynek</h1>", "<h1>Iloczynek 2</h1>"));
    }
  }
  response.writeHead(200, { "Content-Type": file[0], "Cache-Control": "no-cache" }).end(body);
}

before(async () => {
  http = createServer(answer);
  await new Promise((done) => http.listen(0, "127.0.0.1", done));
  origin = `http://127.0.0.1:${http.address().port}`;
  device = await openBrowser();
});
after(async () => {
  await device?.close();
  http?.close();
});

// Opens a copy of the page (its path) and gives its heading; waits for the
// worker the first time.
async function heading(path, { ready = false } = {}) {
  const page = await device.context.newPage();
  try {
    await page.goto(origin + path);
    if (ready) await page.evaluate(() => navigator.serviceWorker.ready);
    return await page.textContent("h1");
  } finally {
    await page.close();
  }
}

// The cache names and what each holds (paths with queries).
async function caches(path) {
  const page = await device.context.newPage();
  try {
    await page.goto(origin + path);
    return await page.evaluate(async () => {
      const out = {};
      for (const name of await globalThis.caches.keys()) {
        const cache = await globalThis.caches.open(name);
        out[name] = (await cache.keys()).map((r) => new URL(r.url).pathname + new URL(r.url).search).sort();
      }
      return out;
    });
  } finally {
    await page.close();
  }
}

describe("the worker in Chromium against a careless server", () => {
  test("a page cut short or an error from the server: the kept copy serves", async () => {
    server.answer = "page";
    assert.equal(await heading("/a/iloczynek.html", { ready: true }), "Iloczynek");
    server.answer = "truncated";
    assert.equal(await heading("/a/iloczynek.html"), "Iloczynek");
    for (const status of [500, 404, 503]) {
      server.answer = status;
      assert.equal(await heading("/a/iloczynek.html"), "Iloczynek", String(status));
    }
    // Offline, the copy kept is still the whole page.
    await device.context.setOffline(true);
    try {
      const page = await device.context.newPage();
      await page.goto(origin + "/a/iloczynek.html");
      assert.equal(await page.textContent("h1"), "Iloczynek");
      assert.ok((await page.content()).trimEnd().endsWith("</html>"));
      await page.close();
    } finally {
      await device.context.setOffline(false);
    }
    // A changed page, whole, is taken at the next open.
    server.answer = "changed";
    assert.equal(await heading("/a/iloczynek.html"), "Iloczynek 2");
    server.answer = "page";
  });

  test("a second copy at another path keeps a cache of its own; both work offline", async () => {
    server.answer = "page";
    assert.equal(await heading("/a/iloczynek.html", { ready: true }), "Iloczynek");
    assert.equal(await heading("/b/iloczynek.html", { ready: true }), "Iloczynek");
    const names = Object.keys(await caches("/b/iloczynek.html"));
    assert.equal(names.filter((n) => n.endsWith("@" + origin + "/a/")).length, 1, names.join());
    assert.equal(names.filter((n) => n.endsWith("@" + origin + "/b/")).length, 1, names.join());
    await device.context.setOffline(true);
    try {
      for (const path of ["/a/iloczynek.html", "/b/iloczynek.html"]) {
        assert.equal(await heading(path), "Iloczynek", path);
      }
    } finally {
      await device.context.setOffline(false);
    }
  });

  test("other files and queries are not kept; a query gets the newest page", async () => {
    server.answer = "page";
    const page = await device.context.newPage();
    await page.goto(origin + "/a/iloczynek.html");
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.evaluate(async () => {
      await fetch("other.html");
      await fetch("/secret/data.json");
      await fetch("iloczynek.html?x=1");
    });
    await page.close();
    assert.equal(await heading("/a/iloczynek.html?x=1"), "Iloczynek");
    server.answer = "changed";
    assert.equal(await heading("/a/iloczynek.html"), "Iloczynek 2");
    assert.equal(await heading("/a/iloczynek.html?x=1"), "Iloczynek 2");
    server.answer = "page";
    const kept = Object.entries(await caches("/a/iloczynek.html"))
      .filter(([name]) => name.endsWith("@" + origin + "/a/")).map(([, paths]) => paths);
    assert.deepEqual(kept, [["/a/iloczynek.html", "/a/iloczynek.webmanifest"]]);
    // Offline, the page's query still gets the page; the other file is the network's.
    await device.context.setOffline(true);
    try {
      assert.equal(await heading("/a/iloczynek.html?y=2"), "Iloczynek");
      const probe = await device.context.newPage();
      await probe.goto(origin + "/a/iloczynek.html");
      const other = await probe.evaluate(() => fetch("other.html").then((r) => r.status, () => "failed"));
      assert.equal(other, "failed");
      await probe.close();
    } finally {
      await device.context.setOffline(false);
    }
  });
});

// The page served by a plain web server on this machine: it runs as from
// disk, installs its service worker, and after one visit opens and runs a
// whole program with the network gone. Under its own name it can be
// installed as an app; under another name it is not offered for that (its
// app would start at a page the server does not have) but still works
// offline.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, utimesSync,
         writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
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

  test("a plain server, no Cache-Control, files dated in the past: the next open shows a changed page, offline too",
       async () => {
    // A static server as schools run them: Last-Modified, answers to
    // If-Modified-Since, no Cache-Control. The page changes between opens.
    const day = 24 * 60 * 60 * 1000;
    const versions = [
      { body: readFileSync(PAGE), modified: new Date(Date.now() - 30 * day) },
      { body: Buffer.from(readFileSync(PAGE, "utf8").replace("<h1>Iloczynek</h1>",
                                                             "<h1>Iloczynek 2</h1>")),
        modified: new Date(Date.now() - 2 * day) },
    ];
    let current = 0;
    const plain = createServer((request, response) => {
      const path = new URL(request.url, "http://x").pathname;
      const file = BESIDE[path];
      if (!file) {
        response.writeHead(404).end();
        return;
      }
      const { body, modified } = path === "/iloczynek.html"
        ? versions[current]
        : { body: readFileSync(file[1]), modified: versions[0].modified };
      const since = Date.parse(request.headers["if-modified-since"] || "");
      const stamp = Math.floor(modified.getTime() / 1000) * 1000;
      if (since >= stamp) {
        response.writeHead(304).end();
        return;
      }
      response.writeHead(200, { "Content-Type": file[0], "Last-Modified": modified.toUTCString() });
      response.end(body);
    });
    await new Promise((done) => plain.listen(0, "127.0.0.1", done));
    const address = `http://127.0.0.1:${plain.address().port}/iloczynek.html`;
    const device = await openBrowser();
    const heading = async () => {
      const page = await device.context.newPage();
      await page.goto(address);
      const text = await page.textContent("h1");
      return { page, text };
    };
    try {
      const first = await heading();
      await first.page.evaluate(() => navigator.serviceWorker.ready);
      await first.page.close();
      const second = await heading();
      assert.equal(second.text, "Iloczynek");
      await second.page.close();
      current = 1;
      const third = await heading();
      assert.equal(third.text, "Iloczynek 2");
      await third.page.close();
      await device.context.setOffline(true);
      const offline = await heading();
      assert.equal(offline.text, "Iloczynek 2");
      await quickRun(offline.page);
    } finally {
      await device.context.setOffline(false);
      await device.close();
      plain.close();
    }
  });

  // The README's nginx block, run by nginx (when installed) on this machine.
  const NGINX = "/usr/sbin/nginx";
  test("the README's nginx example: the headers, and a changed page seen at the next open",
       { skip: !existsSync(NGINX) && "nginx is not installed" }, async () => {
    const readme = readFileSync(new URL("../../README.md", import.meta.url), "utf8");
    const block = readme.match(/```nginx\n([\s\S]*?)```/);
    assert.ok(block, "README.md has an nginx block");
    // README.pl.md gives the same block, indented in its list.
    const polish = readFileSync(new URL("../../README.pl.md", import.meta.url), "utf8")
      .match(/```nginx\n([\s\S]*?) *```/);
    assert.equal(polish?.[1].replace(/^ {2}/gm, ""), block[1]);
    const dir = mkdtempSync(join(tmpdir(), "ilo-nginx-"));
    const www = join(dir, "www");
    mkdirSync(www);
    mkdirSync(join(dir, "tmp"));
    const past = new Date(Date.now() - 30 * 24 * 60 * 60 * 1000);
    for (const [path, [, file]] of Object.entries(BESIDE)) {
      copyFileSync(file, join(www, path));
      utimesSync(join(www, path), past, past);
    }
    // The page's policy as a header line, where nginx's include finds it.
    copyFileSync(join(dirname(PAGE), "iloczynek-csp.conf"), join(dir, "iloczynek-csp.conf"));
    const policy = readFileSync(PAGE, "utf8")
      .match(/<meta http-equiv="Content-Security-Policy" content="([^"]+)">/)[1];
    // A free port: the system picks one, and nginx takes it over.
    const port = await new Promise((done) => {
      const probe = createServer().listen(0, "127.0.0.1", () => {
        const { port } = probe.address();
        probe.close(() => done(port));
      });
    });
    const temp = ["client_body", "proxy", "fastcgi", "uwsgi", "scgi"]
      .map((name) => `${name}_temp_path ${join(dir, "tmp", name)};`).join(" ");
    writeFileSync(join(dir, "nginx.conf"), `daemon off; master_process off;
pid ${join(dir, "nginx.pid")}; error_log ${join(dir, "error.log")};
events {}
http {
  access_log off; ${temp}
  include /etc/nginx/mime.types;
  server {
    listen 127.0.0.1:${port};
    root ${www};
${block[1]}
  }
}
`);
    const nginx = spawn(NGINX, ["-p", dir, "-c", join(dir, "nginx.conf"), "-e", join(dir, "error.log")],
                        { stdio: "ignore" });
    const device = await openBrowser();
    try {
      const base = `http://127.0.0.1:${port}`;
      let answered = null;
      for (let i = 0; i < 100 && !answered; ++i) {
        answered = await fetch(`${base}/iloczynek.html`).catch(() => null);
        if (!answered) await new Promise((done) => setTimeout(done, 50));
      }
      assert.ok(answered, `nginx did not answer: ${readFileSync(join(dir, "error.log"), "utf8")}`);
      const expected = {
        "/iloczynek.html": "text/html",
        "/iloczynek-sw.js": "text/javascript",
        "/iloczynek.webmanifest": "application/manifest+json",
      };
      for (const [path, type] of Object.entries(expected)) {
        const response = await fetch(base + path);
        assert.deepEqual([response.status, response.headers.get("cache-control"),
                          response.headers.get("content-type"),
                          Boolean(response.headers.get("last-modified")),
                          response.headers.get("content-security-policy")],
                         [200, "no-cache", type, true, policy], path);
      }
      const open = async () => {
        const page = await device.context.newPage();
        const blocked = [];
        page.on("console", (message) => {
          if (/Content Security Policy/.test(message.text())) blocked.push(message.text());
        });
        await page.goto(`${base}/iloczynek.html`);
        await page.evaluate(() => navigator.serviceWorker.ready);
        const text = await page.textContent("h1");
        // Under the header too, the page's own scripts run and nothing is refused.
        assert.equal(await page.evaluate(() => typeof globalThis.iloczynek), "object");
        assert.deepEqual(blocked, []);
        await page.close();
        return text;
      };
      assert.equal(await open(), "Iloczynek");
      const changed = join(www, "iloczynek.html");
      writeFileSync(changed, readFileSync(PAGE, "utf8").replace("<h1>Iloczynek</h1>",
                                                                 "<h1>Iloczynek 2</h1>"));
      const later = new Date(Date.now() - 24 * 60 * 60 * 1000);
      utimesSync(changed, later, later);
      assert.equal(await open(), "Iloczynek 2");
    } finally {
      await device.close();
      nginx.kill();
      rmSync(dir, { recursive: true, force: true });
    }
  });
});

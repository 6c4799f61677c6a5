// A page benchmark run on its own (node bench/web_<name>_bench.mjs): a
// Chromium of its own on a scratch profile, the page given by --page
// (build/web/iloczynek.html by default) and the browser by --chromium. Each
// figure is one line with its target; the exit status is 0 when every
// target is met, 2 when one is missed and 1 when the run fails.
//
//   if (isMain(import.meta.url)) await runAlone(measureThings);
//
// `measure(context, url, row, dir)` takes the browser's context, the page's
// address, `row(name, value, target, met)` and a scratch directory that is
// removed afterwards.

import { mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
// playwright-core is the page's npm package (web/package.json).
const require = createRequire(join(root, "web", "package.json"));

const FLAGS = ["--no-sandbox", "--headless", "--disable-gpu", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--no-first-run",
               "--disable-default-apps"];

// Whether the module at `moduleUrl` is the script node was started with.
export function isMain(moduleUrl) {
  return Boolean(process.argv[1]) && resolve(process.argv[1]) === fileURLToPath(moduleUrl);
}

export async function runAlone(measure, { targetWidth = 22 } = {}) {
  const { chromium } = require("playwright-core");
  const { values: args } = parseArgs({
    options: {
      page: { type: "string", default: join(root, "build", "web", "iloczynek.html") },
      chromium: { type: "string", default: "/usr/bin/chromium" },
    },
  });
  const dir = mkdtempSync(join(tmpdir(), "ilo-bench-"));
  const rows = [];
  const row = (name, value, target, met) => {
    rows.push(met);
    console.log(`${name.padEnd(44)} ${value.padStart(22)}   target ${target.padEnd(targetWidth)} ` +
                `${met ? "met" : "MISSED"}`);
  };
  let context;
  try {
    context = await chromium.launchPersistentContext(join(dir, "profile"), {
      executablePath: args.chromium, headless: true, args: FLAGS,
    });
    await measure(context, pathToFileURL(resolve(args.page)).href, row, dir);
  } catch (e) {
    console.error(`pomiar nie powiódł się: ${e.stack || e}`);
    process.exitCode = 1;
  } finally {
    await context?.close();
    rmSync(dir, { recursive: true, force: true });
  }
  if (process.exitCode !== 1) process.exitCode = rows.every(Boolean) ? 0 : 2;
}

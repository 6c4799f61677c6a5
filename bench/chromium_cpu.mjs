// Shared by the page's benchmarks.

import { readFileSync, readdirSync } from "node:fs";

// The CPU time (user and system, in seconds) of this process's
// descendants: Chromium's processes.
export function chromiumCpuSeconds() {
  const tick = 100; // USER_HZ on Linux
  const stats = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      stats.set(Number(name), { parent: Number(fields[1]),
                                cpu: (Number(fields[11]) + Number(fields[12])) / tick });
    } catch (e) {
      // gone meanwhile
    }
  }
  let total = 0;
  for (const [pid, { cpu }] of stats) {
    for (let up = stats.get(pid)?.parent; up; up = stats.get(up)?.parent) {
      if (up === process.pid) {
        total += cpu;
        break;
      }
    }
  }
  return total;
}

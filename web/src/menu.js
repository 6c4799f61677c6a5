// The menu of programs: the buttons that start the console programs (in
// the page as built, tools/assemble.mjs: each program's among the
// versions, 10.0's also at the head of the menu), every control that
// starts a run (off while one runs), and Trening's place at the head of
// the menu for a pupil who has runs here.

class Menu {
  // programs: the console programs, 10.0 first; start(program) starts one.
  constructor({ doc = globalThis.document, programs, start }) {
    this.doc = doc;
    this.controls = []; // every control that starts a run
    const $ = (id) => doc.getElementById(id);
    this.list = $("programs");
    this.practiceItem = $("menu-practice");
    // A program without a button in the page gets one here, at the end of
    // the versions.
    for (const program of [...programs].reverse()) {
      const buttons = [$("run-" + program.name), $("version-" + program.name)].filter(Boolean);
      if (buttons.length === 0) {
        const item = doc.createElement("li");
        const button = doc.createElement("button");
        button.type = "button";
        button.id = "run-" + program.name;
        button.textContent = program.title;
        item.append(button);
        $("versions").append(item);
        buttons.push(button);
      }
      for (const button of buttons) {
        button.addEventListener("click", () => start(program));
        this.add(button);
      }
    }
  }

  // A control that starts a run, made by another part (Trening's form, a
  // teacher's set's panel).
  add(control) {
    this.controls.push(control);
  }

  setEnabled(enabled) {
    for (const control of this.controls) control.disabled = !enabled;
  }

  // Trening leads the menu for a pupil who has runs here (as the script in
  // the menu puts it before the first paint); the focus stays on a button
  // that moves.
  practiceLeads(leads) {
    const { list, practiceItem } = this;
    if (leads === (list.firstElementChild === practiceItem)) return;
    const focused = this.doc.activeElement;
    if (leads) list.prepend(practiceItem);
    else list.append(practiceItem);
    if (focused && focused !== this.doc.activeElement) focused.focus({ preventScroll: true });
  }
}

export { Menu };

// The input at the prompt.
//
// One entry per run, made as the run starts and kept at the end of the log
// until it ends: the answer field with OK and Koniec, and Dalej for the
// closing pause. It is never removed while the run lasts, so the focus
// (and a phone's on-screen keyboard) stays in the field: while the program
// types, the field is read-only and nothing is typed ahead; at the next
// prompt it takes a line again.

class RunEntry {
  // view: the run's ConsoleView (the entry stands last in its log);
  // stopButton: Przerwij, kept in view below the entry where there is room;
  // onLine(text): the pupil sent a line; onEndInput(text): Ctrl-D, what was
  // typed going without a line end; speak(prompt): reads a question out;
  // framed(): whether the page's first frame has begun.
  constructor({ doc = globalThis.document, view, stopButton, onLine, onEndInput,
                speak = () => {}, framed = () => true }) {
    this.doc = doc;
    this.view = view;
    this.stopButton = stopButton;
    this.onLine = onLine;
    this.onEndInput = onEndInput;
    this.speak = speak;
    this.framed = framed;
    this.parts = null; // { box, keys, input, ok, quit, next, levels } while a run has it
    this.mode = ""; // "line" at a prompt, "pause" at the closing pause, "" while the program types
    this.quits = ""; // the entry that ends the run, sent by Koniec
    this.gap = false; // the next wait is a pause whatever its prompt
    this.nextShown = 0; // when Dalej appeared (performance.now())
    this.pauseTimer = 0;
    this.lastPress = -Infinity; // when the last press of a pointer began
    doc.addEventListener("pointerdown", (event) => { this.lastPress = event.timeStamp; },
                         { capture: true, passive: true });
  }

  // The answer field, while a run has the entry.
  get input() {
    return this.parts && this.parts.input;
  }

  // A button that a tap presses without taking the focus from the field.
  button(text, className, action) {
    const button = this.doc.createElement("button");
    button.type = "button";
    button.className = className;
    button.textContent = text;
    button.addEventListener("mousedown", (event) => {
      if (this.parts && this.doc.activeElement === this.parts.input) event.preventDefault();
    });
    button.addEventListener("click", action);
    return button;
  }

  // Sends the pupil's line; the echo goes to the log, and the field empties
  // and turns read-only until the program asks again.
  send(text) {
    if (this.mode === "") return;
    this.idle();
    this.onLine(text);
  }

  make() {
    const doc = this.doc;
    const box = doc.createElement("div");
    box.className = "entry";
    const input = doc.createElement("input");
    input.type = "text";
    input.id = "answer";
    input.inputMode = "numeric";
    input.enterKeyHint = "send";
    input.autocomplete = "off";
    input.setAttribute("autocapitalize", "off");
    input.spellcheck = false;
    input.readOnly = true;
    input.setAttribute("aria-label", "Odpowiedź");
    input.addEventListener("keydown", (event) => {
      if (event.isComposing) return;
      if (event.key === "Enter") {
        event.preventDefault();
        if (this.mode === "line") this.send(input.value);
      } else if (event.ctrlKey && event.key.toLowerCase() === "d") {
        // Ctrl-D, as on a console: what is typed goes without a line end;
        // on an empty line it is the end of input.
        event.preventDefault();
        if (this.mode !== "line") return;
        const text = input.value;
        this.idle();
        this.onEndInput(text);
      }
    });
    const ok = this.button("OK", "ok", () => {
      if (this.mode === "line") this.send(input.value);
    });
    const quit = this.button("Koniec", "quit", () => {
      if (this.mode === "line" && this.quits) this.send(this.quits);
    });
    // Dalej stands where no other control of the entry stood, and takes a
    // tap only from a press that began after it appeared: the second tap of
    // a double tap on Koniec does not skip the pause.
    const next = this.button("Dalej", "next", (event) => {
      if (this.mode !== "pause") return;
      if (event.detail > 0 && this.lastPress < this.nextShown) return;
      this.send("");
    });
    next.hidden = true;
    // At 10.0's level question, a button for each level beside the field:
    // each sends its digit as if typed.
    const levels = doc.createElement("span");
    levels.className = "entry-levels";
    levels.append(...[["1", "1 — podstawowy"], ["2", "2 — rozszerzony"]].map(([digit, text]) =>
      this.button(text, "level", () => {
        if (this.mode === "line") this.send(digit);
      })));
    levels.hidden = true;
    const keys = doc.createElement("span");
    keys.className = "entry-keys";
    keys.append(input, ok, levels);
    box.append(keys, next, quit);
    this.parts = { box, keys, input, ok, quit, next, levels };
    this.mode = "";
    this.gap = false;
    return box;
  }

  // The run's entry: made as the run starts and focused there, inside the
  // pupil's tap, so that a phone opens its keyboard; read-only until the
  // first prompt. quits: the entry that ends the run's program.
  open(focusNow, quits) {
    this.close();
    this.quits = quits;
    this.view.keepLast(this.make());
    if (focusNow) this.parts.input.focus({ preventScroll: true });
  }

  close() {
    clearTimeout(this.pauseTimer);
    this.view.keepLast(null);
    this.parts = null;
    this.mode = "";
    this.gap = false;
  }

  // The program types: the field stays, read-only and empty.
  idle() {
    if (!this.parts) return;
    clearTimeout(this.pauseTimer);
    this.mode = "";
    this.parts.input.readOnly = true;
    this.parts.input.value = "";
    this.parts.levels.hidden = true;
    this.parts.box.classList.add("idle");
  }

  // Whether the wait about to show is a pause that Dalej ends, whatever
  // its prompt says (a check's question whose time ran out).
  pauseNext(gap) {
    this.gap = gap;
  }

  // Keeps the entry (and Przerwij below it, where the window has room for
  // both, as on a phone) in view; the log above gives way, never the entry.
  scrollTo(focus) {
    const box = this.parts.box;
    const height = globalThis.innerHeight;
    box.scrollIntoView({ block: "nearest" });
    // Scrolling stops at whole pixels; the field may still stand a fraction
    // of one below the window's edge.
    const below = focus.getBoundingClientRect().bottom - height;
    if (below > 0) globalThis.scrollBy(0, Math.ceil(below));
    const stopBelow = this.stopButton.getBoundingClientRect().bottom - height;
    const entryTop = box.getBoundingClientRect().top;
    if (stopBelow > 0 && entryTop > 0) {
      globalThis.scrollBy(0, Math.min(Math.ceil(stopBelow), Math.floor(entryTop)));
    }
  }

  // The program waits. At a prompt the field takes a line: the question is
  // read out after what the program said before it (the verdict, the
  // correction), and the focus, already in the field, stays. At the closing
  // pause Dalej takes the focus once the summary has been read out.
  show() {
    const parts = this.parts;
    if (!parts) return;
    const prompt = this.view.currentLine().trim();
    this.view.markEntry();
    this.view.announce(prompt);
    parts.box.classList.remove("idle");
    if (this.gap || /ENTER\.\.\.$/.test(prompt)) {
      this.mode = "pause";
      // In a task of its own, after the summary's lines have reached the
      // live region.
      this.pauseTimer = setTimeout(() => {
        if (this.mode !== "pause" || this.parts !== parts) return;
        parts.next.hidden = false;
        this.nextShown = performance.now();
        parts.box.classList.add("pause");
        parts.next.focus({ preventScroll: true });
        parts.keys.hidden = true;
        this.scrollTo(parts.next);
      }, 0);
      return;
    }
    this.mode = "line";
    parts.keys.hidden = false;
    parts.next.hidden = true;
    parts.box.classList.remove("pause");
    parts.input.setAttribute("aria-label", "Odpowiedź: " + prompt);
    const level = /poziom/i.test(prompt);
    parts.quit.hidden = level;
    parts.levels.hidden = !level;
    if (this.quits) parts.quit.setAttribute("aria-label", "Koniec (wysyła " + this.quits + ")");
    parts.input.readOnly = false;
    // Only when the pupil has gone elsewhere (OK pressed from the keyboard,
    // another control): the field normally has the focus already. Before the
    // page's first frame (a program started from the address, at its first
    // prompt) the focus and the scroll wait for that frame: taken here they
    // would style and lay out the whole page inside the page's script, before
    // the program's first lines count as shown; in the frame the page is
    // laid out once anyway.
    const input = parts.input;
    const focus = () => {
      if (this.parts !== parts || this.mode !== "line") return;
      if (this.doc.activeElement !== input) input.focus({ preventScroll: true });
      this.scrollTo(input);
    };
    if (this.framed()) focus();
    else requestAnimationFrame(focus);
    this.speak(prompt);
  }
}

export { RunEntry };

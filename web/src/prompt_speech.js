// Reading the questions aloud.
//
// Off until the pupil turns it on; only where the browser has a Polish
// voice (the list of voices may come after the page has loaded).

class PromptSpeech {
  // box: the checkbox that turns it on; note: what the page says while the
  // browser has no Polish voice (its text as the template gives it).
  constructor({ box, note, speech = globalThis.speechSynthesis || null }) {
    this.box = box;
    this.note = note;
    this.speech = speech;
    this.noVoice = note.textContent;
    this.checkVoices();
    if (speech && speech.addEventListener) {
      speech.addEventListener("voiceschanged", () => this.checkVoices());
    }
  }

  polishVoice() {
    if (!this.speech || typeof globalThis.SpeechSynthesisUtterance !== "function") return null;
    return this.speech.getVoices().find((voice) =>
      /^pl([-_]|$)/i.test(String(voice.lang))) || null;
  }

  checkVoices() {
    const voice = this.polishVoice();
    this.box.disabled = !voice;
    if (!voice) this.box.checked = false;
    this.note.textContent = voice ? "" : this.noVoice;
  }

  // "3) 7 x 8 =" read as "7 razy 8"; other prompts as they are.
  speak(prompt) {
    if (!this.box.checked) return;
    const voice = this.polishVoice();
    if (!voice) return;
    const pair = /(\d+)\s*x\s*(\d+)\s*=$/.exec(prompt);
    const utterance = new SpeechSynthesisUtterance(pair ? pair[1] + " razy " + pair[2] : prompt);
    // The language picks the Polish voice.
    utterance.lang = "pl-PL";
    try {
      this.speech.cancel();
      this.speech.speak(utterance);
    } catch (e) {
      // A voice that fails leaves the question on the screen, as it always is.
    }
  }
}

export { PromptSpeech };

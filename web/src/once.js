// A value made at its first use, not while the page opens: the engine
// takes milliseconds to make a collator, plural rules or a decoder.
export function once(make) {
  let value = null;
  return () => value || (value = make());
}

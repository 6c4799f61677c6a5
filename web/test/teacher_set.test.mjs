// A teacher's set in the page's address (web/src/teacher_set.js), without
// a browser: every set the form can make comes back from its link the
// same, and a fragment that names no set the page can give says why.

import assert from "node:assert/strict";
import { describe, test } from "node:test";

import * as T from "../src/teacher_set.js";

describe("a set's link read back", () => {
  // [set, its short name]
  const cases = [
    [{ tables: [7, 8], questions: 20, hardFirst: true }, "tabliczki 7 i 8, 20 pytań"],
    [{ tables: [1], questions: 10, hardFirst: true }, "tabliczka 1, 10 pytań"],
    [{ tables: [10], questions: 30, hardFirst: false }, "tabliczka 10, 30 pytań, po równo"],
    [{ tables: [2, 3, 5], questions: 10, hardFirst: false }, "tabliczki 2, 3 i 5, 10 pytań, po równo"],
    [{ tables: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10], questions: 30, hardFirst: true },
     "wszystkie tabliczki, 30 pytań"],
  ];
  for (const [set, name] of cases) {
    test(name, () => {
      const link = T.setLink("file:///home/nauczyciel/iloczynek.html", set);
      assert.ok(link.startsWith("file:///home/nauczyciel/iloczynek.html#zestaw?"), link);
      const hash = link.slice(link.indexOf("#"));
      assert.deepEqual(T.decodeFragment(hash),
                       { kind: "set", set: { ...set, forms: ["product"], upTo: null, bar: null }, name });
    });
  }

  test("the forms of a question and the range to 50: in the link where they are not the default", () => {
    // [set as the form gives it, fragment, name]
    const cases = [
      [{ tables: [7], questions: 10, hardFirst: true, forms: ["product"] },
       "#zestaw?t=7&n=10&h=1", "tabliczka 7, 10 pytań"],
      [{ tables: [7], questions: 10, hardFirst: true, forms: ["quotient", "product"] },
       "#zestaw?t=7&n=10&f=product.quotient&h=1", "tabliczka 7, 10 pytań, mnożenie i dzielenie"],
      [{ tables: [6, 7], questions: 20, hardFirst: false, forms: ["factor"], upTo: 50 },
       "#zestaw?t=6.7&n=20&f=factor&u=50&h=0",
       "tabliczki 6 i 7 do 50, 20 pytań, brakujący czynnik, po równo"],
      [{ tables: [3], questions: 30, hardFirst: true, upTo: null },
       "#zestaw?t=3&n=30&h=1", "tabliczka 3, 30 pytań"],
      // The diploma's bar: 18 right first answers of 20.
      [{ tables: [3], questions: 20, hardFirst: true, bar: 18 },
       "#zestaw?t=3&n=20&d=18&h=1", "tabliczka 3, 20 pytań"],
    ];
    for (const [set, hash, name] of cases) {
      assert.equal(T.encodeSet(set), hash);
      const read = T.decodeFragment(hash);
      assert.deepEqual(read, { kind: "set", name, set: {
        tables: set.tables, questions: set.questions, hardFirst: set.hardFirst,
        forms: set.forms ? ["product", "quotient", "factor"].filter((f) => set.forms.includes(f)) : ["product"],
        upTo: set.upTo ?? null, bar: set.bar ?? null } });
    }
  });

  test("a check (Sprawdzian of 25), against the clock or not, with the teacher's bar or not", () => {
    // [set as the teacher's part gives it, fragment, name]
    const cases = [
      [{ check: { questions: 25, timed: true } }, "#zestaw?s=czas", "sprawdzian, 25 pytań, 6 s na odpowiedź"],
      [{ check: { questions: 25, timed: false } }, "#zestaw?s=bez", "sprawdzian, 25 pytań, bez limitu czasu"],
      [{ check: { questions: 25, timed: true }, bar: 23 }, "#zestaw?s=czas&d=23",
       "sprawdzian, 25 pytań, 6 s na odpowiedź"],
      [{ check: { questions: 25, timed: false }, bar: 25 }, "#zestaw?s=bez&d=25",
       "sprawdzian, 25 pytań, bez limitu czasu"],
    ];
    for (const [set, hash, name] of cases) {
      assert.equal(T.encodeSet(set), hash);
      assert.deepEqual(T.decodeFragment(hash), { kind: "set", name, set: { bar: null, ...set } });
    }
    // The bar may come first; a Trening choice left in the set does not
    // go into a check's link.
    assert.deepEqual(T.decodeFragment("#zestaw?d=20&s=bez").set,
                     { check: { questions: 25, timed: false }, bar: 20 });
    assert.equal(T.encodeSet({ tables: [7], questions: 10, hardFirst: true, forms: ["quotient"],
                               check: { questions: 25, timed: true } }), "#zestaw?s=czas");
  });

  test("the page's own fragment goes; the address before it stays as it is", () => {
    const set = { tables: [9, 6], questions: 10, hardFirst: true };
    assert.equal(T.setLink("https://szkola.example/klasa%203/iloczynek.html?x=1#ilo_10", set),
                 "https://szkola.example/klasa%203/iloczynek.html?x=1#zestaw?t=6.9&n=10&h=1");
  });

  test("tables in any order read as the same set; h may be left out (najpierw trudne)", () => {
    assert.deepEqual(T.decodeFragment("#zestaw?n=20&t=8.7").set,
                     { tables: [7, 8], questions: 20, hardFirst: true, forms: ["product"], upTo: null,
                       bar: null });
  });
});

describe("fragments that are no set of this page", () => {
  test("no set at all: the page opens as usual, nothing said", () => {
    for (const hash of ["", "#", "#ilo_10", "#practice", "#zestawy", "#zestaw-t=7"]) {
      assert.deepEqual(T.decodeFragment(hash), { kind: "none" }, hash);
    }
  });

  // [fragment, what the message says of it]
  const cases = [
    ["#zestaw", /link nie podaje zestawu/],
    ["#zestaw?", /link nie podaje zestawu/],
    ["#zestaw?t=7.8", /brak pola „n”/],
    ["#zestaw?n=20", /brak pola „t”/],
    ["#zestaw?t=&n=20", /tabliczki „” — do wyboru 1 do 10/],
    ["#zestaw?t=0.7&n=20", /tabliczki „0\.7”/],
    ["#zestaw?t=11&n=20", /tabliczki „11”/],
    ["#zestaw?t=07&n=20", /tabliczki „07”/],
    ["#zestaw?t=7,8&n=20", /tabliczki „7,8”/],
    ["#zestaw?t=7..8&n=20", /tabliczki „7\.\.8”/],
    ["#zestaw?t=7.7&n=20", /tabliczka podana dwa razy/],
    ["#zestaw?t=7&n=15", /liczba pytań „15” — do wyboru 10, 20 albo 30/],
    ["#zestaw?t=7&n=020", /liczba pytań „020”/],
    ["#zestaw?t=7&n=1e1", /liczba pytań „1e1”/],
    ["#zestaw?t=7&n=20&h=2", /„najpierw trudne” to 0 albo 1, nie „2”/],
    ["#zestaw?t=7&n=20&f=sum", /rodzaj pytań „sum”/],
    ["#zestaw?t=7&n=20&f=product.product", /rodzaj pytań podany dwa razy/],
    ["#zestaw?t=7&n=20&f=", /rodzaj pytań „”/],
    ["#zestaw?t=7&n=20&u=30", /zakres „do 30” — do wyboru do 50/],
    ["#zestaw?t=7&n=10&d=12", /próg dyplomu 12 z 10 pytań/],
    ["#zestaw?t=7&n=10&d=0", /próg dyplomu „0”/],
    ["#zestaw?t=7&n=10&d=x", /próg dyplomu „x”/],
    ["#zestaw?t=7&t=8&n=20", /pole „t” podane dwa razy/],
    ["#zestaw?s=", /sprawdzian „” — do wyboru czas albo bez/],
    ["#zestaw?s=1", /sprawdzian „1” — do wyboru czas albo bez/],
    ["#zestaw?s=CZAS", /sprawdzian „CZAS”/],
    ["#zestaw?s=czas&s=bez", /pole „s” podane dwa razy/],
    ["#zestaw?s=czas&d=26", /próg dyplomu 26 z 25 pytań/],
    ["#zestaw?s=bez&d=0", /próg dyplomu „0”/],
    ["#zestaw?s=czas&t=7", /pole „t” nie pasuje do sprawdzianu, który ma własne pytania/],
    ["#zestaw?t=7&n=20&s=bez", /pole „t” nie pasuje do sprawdzianu/],
    ["#zestaw?s=czas&n=10", /pole „n” nie pasuje do sprawdzianu/],
    ["#zestaw?s=czas&h=1", /pole „h” nie pasuje do sprawdzianu/],
    ["#zestaw?t=7&n=20&x=1", /nieznane pole „x” — może link jest z nowszej wersji strony/],
    ["#zestaw?t=7&n=20&", /uszkodzony fragment „”/],
    ["#zestaw?t=7&n", /uszkodzony fragment „n”/],
    ["#zestaw?t=%E0%A4%A&n=20", /uszkodzony fragment/],
    ["#zestaw?" + "x".repeat(500) + "=1", /nieznane pole „x{20}…”/],
  ];
  for (const [hash, reason] of cases) {
    test(hash.length > 40 ? hash.slice(0, 40) + "…" : hash, () => {
      const read = T.decodeFragment(hash);
      assert.equal(read.kind, "bad");
      assert.match(read.message, reason);
      assert.match(read.message, /^Nie można otworzyć zestawu od nauczyciela z tego linku \(.*\)\. Strona otwiera się jak zwykle/);
    });
  }
});

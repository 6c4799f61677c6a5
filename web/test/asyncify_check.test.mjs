// The check of the Asyncify lists (tools/asyncify_check.mjs) over a small
// module written as llvm-dis writes clang's bitcode: a platform class whose
// pause waits, a source class whose standard input waits and whose file in
// memory does not, and the callers the lists may name.

import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { checkList, parseModule, wasmFunctionNames } from "../tools/asyncify_check.mjs";

// A virtual call through slot `slot` of class `id` (as clang emits one with
// -fwhole-program-vtables), numbered n to keep its values apart.
const virtualCall = (id, slot, n) => [
  `  %a${n} = bitcast %"class.X"* %0 to void (%"class.X"*)***`,
  `  %vt${n} = load void (%"class.X"*)**, void (%"class.X"*)*** %a${n}, align 4, !tbaa !9`,
  `  %c${n} = bitcast void (%"class.X"*)** %vt${n} to i8*`,
  `  %t${n} = tail call i1 @llvm.type.test(i8* %c${n}, metadata !"${id}")`,
  `  tail call void @llvm.assume(i1 %t${n})`,
  `  %s${n} = getelementptr inbounds void (%"class.X"*)*, void (%"class.X"*)** %vt${n}, i32 ${slot}`,
  `  %f${n} = load void (%"class.X"*)*, void (%"class.X"*)** %s${n}, align 4`,
  `  tail call void %f${n}(%"class.X"* noundef %0) #3`,
];
const call = (name) => `  tail call void @${name}(%"class.X"* noundef %0) #3`;
const define = (name, ...body) => [`define void @${name}(%"class.X"* noundef %0) {`, ...body.flat(), "  ret void", "}"];
const slot = (name) => `i8* bitcast (void (%"class.X"*)* @${name} to i8*)`;
const vtable = (name, slots, ...types) =>
  `@${name} = linkonce_odr unnamed_addr constant { [${slots.length + 2} x i8*] } { [${slots.length + 2} x i8*] ` +
  `[i8* null, i8* null, ${slots.map(slot).join(", ")}] }, align 4, ${types.map((t) => `!type !${t}`).join(", ")}`;

const PLATFORM = "_ZTS8Platform";
const SOURCE = "_ZTS6Source";
const MODULE = [
  'declare void @host_wait(i8* noundef) #1',
  'declare void @host_write(i8* noundef) #2',
  // Platform: slot 0 the pause, 1 a write, 2 standard input.
  ...define("Web_Sleep", '  tail call void @host_wait(i8* null) #3'),
  ...define("Web_Write", '  tail call void @host_write(i8* null) #3'),
  ...define("Web_Input"),
  vtable("_ZTV3Web", ["Web_Sleep", "Web_Write", "Web_Input"], 0, 1),
  // Source: slot 0 peek, 1 refill; standard input's refill waits.
  ...define("Term_Peek", call("Term_Refill")),
  ...define("Term_Refill", '  tail call void @host_wait(i8* null) #3'),
  ...define("Mem_Peek"),
  ...define("Mem_Refill"),
  vtable("_ZTV4Term", ["Term_Peek", "Term_Refill"], 2, 3),
  vtable("_ZTV3Mem", ["Mem_Peek", "Mem_Refill"], 2, 4),
  // The callers.
  ...define("Banner", virtualCall(PLATFORM, 1, 1)),
  ...define("Pause", virtualCall(PLATFORM, 0, 1)),
  ...define("Prompt", call("Banner"), call("Pause")),
  ...define("SkipLines", virtualCall(SOURCE, 0, 1)),
  ...define("CountLines", call("SkipLines")),
  ...define("ReadEntry", virtualCall(PLATFORM, 2, 1), virtualCall(SOURCE, 1, 2)),
  ...define("DrillLambda", call("ReadEntry")),
  ...define("VerdictLambda", call("CountLines")),
  ...define("ReadTemplate", call("ReadEntry")),
  ...define("Register", '  store void (%"class.X"*)* @Pause, void (%"class.X"*)** null, align 4'),
  ...define("Hook", [
    '  %p = load void (%"class.X"*)*, void (%"class.X"*)** null, align 4',
    '  tail call void %p(%"class.X"* noundef %0) #3',
  ]),
  ...define("Inline"),
  `!0 = !{i64 8, !"${PLATFORM}"}`,
  '!1 = !{i64 8, !"_ZTS3Web"}',
  `!2 = !{i64 8, !"${SOURCE}"}`,
  '!3 = !{i64 8, !"_ZTS4Term"}',
  '!4 = !{i64 8, !"_ZTS3Mem"}',
  'attributes #1 = { "wasm-import-module"="env" "wasm-import-name"="__asyncjs__host_wait" }',
  'attributes #2 = { "wasm-import-module"="env" "wasm-import-name"="host_write" }',
].join("\n");

// What the module's names section calls each function.
const NAMES = {
  Web_Sleep: "Web::SleepMs(unsigned int)",
  Web_Write: "Web::Write(std::string_view)",
  Web_Input: "Web::Input()",
  Term_Peek: "Term::Peek()",
  Term_Refill: "Term::Refill()",
  Mem_Peek: "Mem::Peek()",
  Mem_Refill: "Mem::Refill()",
  Banner: "WriteBanner(Platform&)",
  Pause: "Pause(Platform&)",
  Prompt: "WritePrompt(Platform&, int)",
  SkipLines: "SkipLines(Source&)",
  CountLines: "CountLines(Platform&)",
  ReadEntry: "ReadEntry(Platform&)",
  DrillLambda: "std::__2::__function::__func<Drill(Platform&)::$_0, std::string (bool)>::operator()(bool&&)",
  VerdictLambda: "std::__2::__function::__func<Verdicts(Platform&)::$_0, std::string (bool)>::operator()(bool&&)",
  ReadTemplate: "std::__2::basic_string<char> Read<int>(Platform&)",
  Register: "Register()",
  Hook: "Hook()",
  Inline: "Inline()",
  _ZTV4Term: "vtable for Term",
  _ZTV3Mem: "vtable for Mem",
  _ZTV3Web: "vtable for Web",
};
const STANDARD_INPUT = { source: "Term", getter: "Web::Input()" };

const check = ({ entries = [], fileEntries = [], moduleNames = Object.values(NAMES), text = MODULE }) =>
  checkList({
    entries,
    fileEntries,
    standardInput: STANDARD_INPUT,
    moduleNames,
    modules: [parseModule(text, "module.o")],
    demangled: new Map(Object.entries(NAMES)),
  }).errors;

describe("the Asyncify lists against the module's calls", () => {
  const cases = [
    {
      name: "a good list passes: writes through the platform, a file reader, the verdicts' lambda calling it",
      entries: ["WriteBanner(*)", "std::__2::__function::__func<Verdicts*", "Mem::*"],
      fileEntries: ["CountLines(*)", "SkipLines(*)"],
      errors: [],
    },
    {
      name: "a listed function that pauses is named with the calls by which it waits",
      entries: ["WritePrompt(*)"],
      errors: [
        'WritePrompt(Platform&, int) (listed as "WritePrompt(*)") can wait: WritePrompt(Platform&, int) -> ' +
          "Pause(Platform&) -> Web::SleepMs(unsigned int) -> host_wait",
      ],
    },
    {
      name: "an entry that matches no function fails",
      entries: ["WriteBanner(*)", "Gone*"],
      errors: ['"Gone*" matches no function of the module: take it off the list'],
    },
    {
      name: "an exact name must be the whole name",
      entries: ["WriteBanner"],
      errors: ['"WriteBanner" matches no function of the module: take it off the list'],
    },
    {
      name: "std::* swallowing a std::function invoker and a template with a std:: return type that read",
      entries: ["std::*"],
      fileEntries: ["CountLines(*)", "SkipLines(*)"],
      errors: [
        `${NAMES.DrillLambda} (listed as "std::*") can wait: ${NAMES.DrillLambda} -> ReadEntry(Platform&) -> Term::Refill() -> host_wait`,
        `${NAMES.ReadTemplate} (listed as "std::*") can wait: ${NAMES.ReadTemplate} -> ReadEntry(Platform&) -> Term::Refill() -> host_wait`,
      ],
    },
    {
      name: "a reader of a source listed as never waiting fails: standard input is a source too",
      entries: ["SkipLines(*)"],
      errors: ['SkipLines(Source&) (listed as "SkipLines(*)") can wait: SkipLines(Source&) -> Term::Peek() -> Term::Refill() -> host_wait'],
    },
    {
      name: "a file reader that asks for standard input or pauses fails",
      fileEntries: ["ReadEntry(*)", "WritePrompt(*)"],
      errors: [
        'ReadEntry(Platform&) (listed as "ReadEntry(*)") can wait: ReadEntry(Platform&) -> Web::Input() -> standard input (Web::Input())',
        'WritePrompt(Platform&, int) (listed as "WritePrompt(*)") can wait: WritePrompt(Platform&, int) -> Pause(Platform&) -> ' +
          "Web::SleepMs(unsigned int) -> host_wait",
      ],
    },
    {
      name: "a call through a function pointer may reach any function whose address is taken",
      entries: ["Hook()"],
      errors: ['Hook() (listed as "Hook()") can wait: Hook() -> Pause(Platform&) -> Web::SleepMs(unsigned int) -> host_wait'],
    },
    {
      name: "a listed function of the project's own missing from the bitcode cannot be judged",
      entries: ["ilo::Inlined()"],
      moduleNames: [...Object.values(NAMES), "ilo::Inlined()"],
      errors: ['ilo::Inlined() (listed as "ilo::Inlined()") is not in the bitcode, so whether it waits is unknown'],
    },
    {
      name: "bitcode in which nothing waits is not the module's",
      entries: ["WriteBanner(*)"],
      text: MODULE.replace(/"__asyncjs__host_wait"/, '"host_wait"'),
      errors: ["no function of the module calls an import that waits: the bitcode given is not the module's"],
    },
    {
      name: "standard input's class and getter must be found",
      fileEntries: ["CountLines(*)"],
      text: MODULE.replace("@_ZTV4Term", "@_ZTV5Other").replace("define void @Web_Input(", "define void @Web_Gone("),
      errors: [
        "standard input's class Term has no vtable in the bitcode",
        "no function of the bitcode is Web::Input(), the call that hands standard input out",
        'CountLines(Platform&) (listed as "CountLines(*)") can wait: CountLines(Platform&) -> SkipLines(Source&) -> ' +
          "Term::Peek() -> Term::Refill() -> host_wait",
      ],
    },
  ];
  for (const c of cases) test(c.name, () => assert.deepEqual(check(c), c.errors));
});

test("the function names of a module's names section", () => {
  const leb = (n) => [n];
  const text = (s) => [...leb(s.length), ...Buffer.from(s)];
  const names = [...leb(2), 0, ...text("ilo_run"), 1, ...text("Web::Input()")];
  const sub = [1, ...leb(names.length), ...names];
  const custom = [...text("name"), ...sub];
  const type = [1, 1, 0];
  const bytes = Uint8Array.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, ...type, 0, ...leb(custom.length), ...custom]);
  assert.deepEqual(wasmFunctionNames(bytes), ["ilo_run", "Web::Input()"]);
});

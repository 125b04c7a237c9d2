// Parses every T-SQL text of the client and of the SQL Server scripts with a
// real T-SQL parser (@polyglot-sql/sdk, installed here by
// scripts/install-deps.sh). No SQL Server runs on the build machines: this is
// the check that a statement or a script at least reads as T-SQL.
//
//   node check.mjs --catalogue PROGRAM SCRIPT.sql...
//
// PROGRAM prints the client's statements as a JSON array of {source, text}
// (statement_catalogue.cpp). Each script is split into its batches on GO
// lines and each batch into its statements; the parser does not take
// IF … BEGIN … END, so of such a block the condition (as SELECT 1 WHERE …)
// and each statement inside are checked.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';

let validate;
try {
  ({ validate } = await import('@polyglot-sql/sdk'));
} catch (e) {
  console.error(`tsql-check: @polyglot-sql/sdk is not installed beside check.mjs (run scripts/install-deps.sh): ${e.message}`);
  process.exit(1);
}

const options = { strictSyntax: true, dialectStrict: true };

// Tokens of a T-SQL text: words, quoted texts and identifiers, comments,
// punctuation; each with its place in the text.
function tokens(text) {
  const out = [];
  let i = 0;
  const push = (type, start, end) => out.push({ type, start, end, text: text.slice(start, end) });
  while (i < text.length) {
    const c = text[i];
    const start = i;
    if (/\s/.test(c)) { i++; continue; }
    if (text.startsWith('--', i)) {
      while (i < text.length && text[i] !== '\n') i++;
      push('comment', start, i);
    } else if (text.startsWith('/*', i)) {
      const end = text.indexOf('*/', i + 2);
      i = end < 0 ? text.length : end + 2;
      push('comment', start, i);
    } else if (c === "'" || ((c === 'N' || c === 'n') && text[i + 1] === "'")) {
      i += c === "'" ? 1 : 2;
      for (;;) {
        if (i >= text.length) break;
        if (text[i] === "'") {
          if (text[i + 1] === "'") { i += 2; continue; }
          i++;
          break;
        }
        i++;
      }
      push('string', start, i);
    } else if (c === '[' || c === '"') {
      const close = c === '[' ? ']' : '"';
      const end = text.indexOf(close, i + 1);
      i = end < 0 ? text.length : end + 1;
      push('quoted', start, i);
    } else if (/[\w@#$]/.test(c)) {
      while (i < text.length && /[\w@#$]/.test(text[i])) i++;
      push('word', start, i);
    } else {
      // Two-character operators the extra checks look for.
      const two = text.slice(i, i + 2);
      i += ['::', '||', '<=', '>=', '<>', '!='].includes(two) ? 2 : 1;
      push('punct', start, i);
    }
  }
  return out;
}

const isWord = (t, w) => t && t.type === 'word' && t.text.toUpperCase() === w;

// What the parser lets through although SQL Server refuses it (forms of the
// other engines).
function foreignForms(text) {
  const found = [];
  const ts = tokens(text).filter((t) => t.type !== 'comment');
  ts.forEach((t, k) => {
    if (t.type === 'punct' && (t.text === '::' || t.text === '||')) found.push(`"${t.text}" is not T-SQL`);
    if (t.type === 'punct' && t.text === '`') found.push('backquoted names are not T-SQL');
    if (t.type === 'word' && /^\$\d+$/.test(t.text)) found.push(`placeholder ${t.text} is not T-SQL (use ?)`);
    for (const w of ['LIMIT', 'ILIKE', 'RETURNING', 'STRFTIME', 'TO_CHAR'])
      if (isWord(t, w)) found.push(`${w} is not T-SQL`);
    if (isWord(t, 'ON') && isWord(ts[k + 1], 'CONFLICT')) found.push('ON CONFLICT is not T-SQL (MERGE)');
  });
  return found;
}

function check(text) {
  const result = validate(text, 'tsql', options);
  const errors = result.valid ? [] : result.errors.filter((e) => e.severity === 'error')
    .map((e) => `${e.message}${e.line ? ` (line ${e.line}, column ${e.column})` : ''}`);
  if (!result.valid && errors.length === 0) errors.push('rejected');
  return errors.concat(foreignForms(text));
}

// The statements of one batch: [{text, what}], IF blocks taken apart.
function statements(text) {
  const ts = tokens(text).filter((t) => t.type !== 'comment');
  const out = [];
  const slice = (a, b) => text.slice(ts[a].start, ts[b - 1].end);
  // Index after the END that closes the BEGIN at `begin` (CASE … END nests too).
  const blockEnd = (begin) => {
    let depth = 0;
    for (let k = begin; k < ts.length; k++) {
      if (isWord(ts[k], 'BEGIN') || isWord(ts[k], 'CASE')) depth++;
      else if (isWord(ts[k], 'END') && --depth === 0) return k + 1;
    }
    throw new Error('BEGIN without END');
  };
  const parse = (from, to) => {
    let k = from;
    while (k < to) {
      if (ts[k].type === 'punct' && ts[k].text === ';') { k++; continue; }
      if (isWord(ts[k], 'IF')) {
        let begin = k + 1;
        let depth = 0;
        for (; begin < to; begin++) {
          if (ts[begin].text === '(') depth++;
          else if (ts[begin].text === ')') depth--;
          else if (depth === 0 && isWord(ts[begin], 'BEGIN')) break;
        }
        if (begin >= to) throw new Error(`IF without BEGIN … END: ${slice(k, to)}`);
        out.push({ text: `SELECT 1 WHERE ${slice(k + 1, begin)}`, what: 'IF condition' });
        let end = blockEnd(begin);
        parse(begin + 1, end - 1);
        if (isWord(ts[end], 'ELSE')) {
          if (!isWord(ts[end + 1], 'BEGIN')) throw new Error('ELSE without BEGIN … END');
          const elseEnd = blockEnd(end + 1);
          parse(end + 2, elseEnd - 1);
          end = elseEnd;
        }
        k = end;
        continue;
      }
      let depth = 0;
      let e = k;
      for (; e < to; e++) {
        if (ts[e].text === '(') depth++;
        else if (ts[e].text === ')') depth--;
        else if (depth === 0 && ts[e].type === 'punct' && ts[e].text === ';') break;
      }
      out.push({ text: slice(k, e), what: 'statement' });
      k = e;
    }
  };
  parse(0, ts.length);
  return out;
}

// The parser must tell broken and foreign statements from good ones, or the
// checks below would prove nothing.
function selfTest() {
  const good = [
    'select * from tab_total where name like ? and place = ?',
    'merge min_stock with (holdlock) as m using (select ? as num) as s on m.num = s.num'
      + ' when matched then update set min_quantity = 1 when not matched then insert (num) values (s.num);',
  ];
  const bad = [
    'select * from tab_total where name like ? and place =',
    'select num, name, from tab_total',
    'INSERT INTO tab_total (num,name) VALUES (?,?',
    'update tab_total set quantity=?  where',
    "SELECT to_char(now(), 'YYYY') AS now",
    'insert into min_stock (num) values (?) on conflict (num) do nothing',
    'select * from tab_total limit 5',
    'select quantity::text from tab_total',
  ];
  const wrong = [];
  for (const s of good) if (check(s).length) wrong.push(`refused a good statement: ${s}: ${check(s).join('; ')}`);
  for (const s of bad) if (!check(s).length) wrong.push(`accepted a broken statement: ${s}`);
  const split = statements('IF OBJECT_ID(N\'dbo.t\', N\'U\') IS NULL\nBEGIN\n  CREATE TABLE dbo.t (a int);\n'
    + '  CREATE INDEX ix ON dbo.t (a);\nEND');
  if (split.length !== 3 || split[0].what !== 'IF condition')
    wrong.push(`an IF block splits into ${JSON.stringify(split)}`);
  return wrong;
}

const args = process.argv.slice(2);
const at = args.indexOf('--catalogue');
if (at < 0 || !args[at + 1]) {
  console.error('usage: node check.mjs --catalogue PROGRAM SCRIPT.sql...');
  process.exit(2);
}
const program = args[at + 1];
const scripts = args.filter((_, k) => k !== at && k !== at + 1);

const problems = selfTest();
if (problems.length) {
  for (const p of problems) console.log(`tsql-check self-test: ${p}`);
  console.log('0 passed, 1 failed');
  process.exit(1);
}

let passed = 0;
let failed = 0;
const report = (where, text, errors) => {
  if (!errors.length) { passed++; return; }
  failed++;
  console.log(`REJECTED ${where}\n  ${text.replace(/\n/g, '\n  ')}\n  -> ${errors.join('\n  -> ')}`);
};

const catalogue = JSON.parse(execFileSync(program, { encoding: 'utf8', maxBuffer: 64 << 20 }));
if (!Array.isArray(catalogue) || catalogue.length === 0) {
  console.log(`tsql-check: ${program} listed no statement`);
  process.exit(1);
}
for (const { source, text } of catalogue) report(`client: ${source}`, text, check(text));
const fromClient = passed + failed;

for (const file of scripts) {
  const batches = readFileSync(file, 'utf8').split(/^[ \t]*GO[ \t]*\r?$/im);
  let count = 0;
  batches.forEach((batch, b) => {
    let parts;
    try {
      parts = statements(batch);
    } catch (e) {
      report(`${basename(file)} batch ${b + 1}`, batch.trim(), [e.message]);
      return;
    }
    for (const { text, what } of parts) {
      count++;
      report(`${basename(file)} batch ${b + 1} (${what})`, text, check(text));
    }
  });
  if (count === 0) report(basename(file), '', ['no statement found']);
}

console.log(`tsql-check: ${fromClient} client statements, ${passed + failed - fromClient} script statements`
  + ` from ${scripts.length} scripts`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);

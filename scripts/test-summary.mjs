// One closing line over every suite of `make test`: Vitest's JSON reports and CTest's JUnit files.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

const dir = process.argv[2];
let passed = 0;
let failed = 0;
let skipped = 0;
for (const name of readdirSync(dir)) {
  const text = readFileSync(join(dir, name), 'utf8');
  if (name.endsWith('.json')) {
    const report = JSON.parse(text);
    passed += report.numPassedTests;
    failed += report.numFailedTests;
    skipped += report.numPendingTests + report.numTodoTests;
  } else if (name.endsWith('.xml')) {
    for (const suite of text.matchAll(/<testsuite\b([^>]*)>/g)) {
      const count = (attribute) => Number(suite[1].match(new RegExp(`\\b${attribute}="(\\d+)"`))?.[1] ?? 0);
      const broken = count('failures') + count('errors');
      const notRun = count('skipped') + count('disabled');
      passed += count('tests') - broken - notRun;
      failed += broken;
      skipped += notRun;
    }
  }
}
console.log(`${passed} passed, ${failed} failed, ${skipped} skipped`);

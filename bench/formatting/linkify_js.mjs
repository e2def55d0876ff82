// Times the JavaScript linkifiers a web developer would reach for on the
// same 1 MiB message as bench_convert_links: finding every link and writing
// the message with each as <a href='...'>...</a>, median of several runs.
//   node linkify_js.mjs BODY_FILE
import { readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';
import LinkifyIt from 'linkify-it';
import * as linkifyjs from 'linkifyjs';

const text = readFileSync(process.argv[2], 'utf8');
const runs = 11;

function median(work) {
    const times = [];
    let result;
    for (let k = 0; k < runs; ++k) {
        const start = performance.now();
        result = work();
        times.push(performance.now() - start);
    }
    times.sort((a, b) => a - b);
    return { ms: times[runs >> 1], result };
}

const linkifyIt = new LinkifyIt();
const withLinkifyIt = () => {
    let out = '';
    let last = 0;
    for (const match of linkifyIt.match(text) || []) {
        out += text.slice(last, match.index) + "<a href='" + match.url + "'>" + match.text + '</a>';
        last = match.lastIndex;
    }
    return out + text.slice(last);
};
const withLinkifyjs = () => {
    let out = '';
    let last = 0;
    for (const link of linkifyjs.find(text)) {
        out += text.slice(last, link.start) + "<a href='" + link.href + "'>" + link.value + '</a>';
        last = link.end;
    }
    return out + text.slice(last);
};

for (const [name, work] of [['linkify-it', withLinkifyIt], ['linkifyjs', withLinkifyjs]]) {
    const { ms, result } = median(work);
    const links = (result.match(/<a href=/g) || []).length;
    console.log(`${name.padEnd(12)} median of ${runs} runs: ${ms.toFixed(3).padStart(9)} ms, ${links} links`);
}

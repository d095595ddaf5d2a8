// One profile request over HTTP on the page's own origin: no cache, no
// redirects, a time-out, and a reply text of at most 524,288 characters.
// Answers the status and the parsed body (undefined when it is not JSON).

import { failure } from './answers.js';

export const largestReplyChars = 524_288;

// `unreachable`: the text of a request that got no answer; `tooLarge`:
// the text of an answer over the limit.
export async function fetchProfile(path, { method = 'GET', headers = {}, body, timeoutMs, credentials = 'same-origin', unreachable, tooLarge }) {
  let answer;
  let text;
  try {
    answer = await fetch(path, { method, headers, body, credentials, cache: 'no-store', redirect: 'error', signal: AbortSignal.timeout(timeoutMs) });
    text = await answer.text();
  } catch {
    throw failure(unreachable);
  }
  if (text.length > largestReplyChars) throw failure(tooLarge);
  let value;
  try {
    value = JSON.parse(text);
  } catch {}
  return { status: answer.status, value };
}

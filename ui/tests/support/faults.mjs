// The one watcher every browser test runs its pages under: a page error, a
// console error (Chromium reports content-security refusals and failed
// loads there too), a failed request or an answer of 400 or more is a fault.

// Content-security refusals also reach the console through this event, in
// case a browser reports one without a console line of its own.
function reportRefusals() {
  document.addEventListener('securitypolicyviolation', (event) => {
    console.error(`content-security refusal: ${event.violatedDirective} ${event.blockedURI}`);
  });
}

// Starts watching `page`; `allow` lists patterns of faults the test itself
// causes. Answers the faults seen so far, those that were allowed, and
// `stop`, after which nothing more is recorded (requests that a closing page
// cuts off are no fault of the page).
export async function watchFaults(page, { allow = [] } = {}) {
  const faults = [];
  const allowed = [];
  let watching = true;
  let reloading = false;
  const record = (text) => {
    if (watching) (allow.some((pattern) => pattern.test(text)) ? allowed : faults).push(text);
  };
  page.on('pageerror', (error) => record(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') record(`console error: ${message.text()} (${message.location().url})`);
  });
  page.on('requestfailed', (request) => {
    const error = request.failure()?.errorText;
    if (reloading && error === 'net::ERR_ABORTED') return;
    record(`failed request: ${request.url()} (${error})`);
  });
  page.on('response', (response) => {
    if (response.status() >= 400) record(`answer ${response.status()}: ${response.url()}`);
  });
  await page.addInitScript(reportRefusals);
  return {
    faults,
    allowed,
    stop() {
      watching = false;
    },
    // Reloads the page; the requests the page being left had in flight are
    // cut off by the reload, which is no fault of the page.
    async reload() {
      reloading = true;
      try {
        await page.reload();
      } finally {
        reloading = false;
      }
    },
  };
}

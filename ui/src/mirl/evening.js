// The assistant's one question of an evening: whether the member will be
// there. Asked once per page, not before the delay and only while the page
// allows it; any failure stays silent, as the question is a courtesy.
//
// `createEveningPrompt({ask, show, canAsk, delay, timers})`: `ask()` answers
// the service's question, `show(question)` puts it on the page.

const periods = ['avond', 'ochtend', 'middag'];

export function validQuestion(answer) {
  return (
    answer?.ask === true &&
    typeof answer.question === 'string' &&
    typeof answer.date === 'string' &&
    /^\d{4}-\d{2}-\d{2}$/.test(answer.date) &&
    periods.includes(answer.period)
  );
}

export function createEveningPrompt({ ask, show, canAsk, delay = 180_000, timers = globalThis }) {
  let tried = false;
  let timer = null;
  async function attempt() {
    if (tried || !canAsk()) return;
    tried = true;
    try {
      const answer = await ask();
      if (validQuestion(answer) && canAsk()) show(answer);
    } catch {
      // No question tonight.
    }
  }
  return {
    start() {
      if (timer === null && !tried) timer = timers.setTimeout(() => attempt(), delay);
    },
    // A later chance, once the page allows asking again.
    retry() {
      if (timer !== null && !tried) attempt();
    },
  };
}

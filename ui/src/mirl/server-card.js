// The confirmation card the assistant service prepared for one of its own
// actions, checked before anything of it is shown: an action already done,
// or a ticket with its title, lines, warnings and reason.
//
// `serverCard(value)`: the card in its checked form, or throws with
// `invalidCard`.

export const invalidCard = 'Ongeldige bevestigingskaart; niets uitgevoerd.';
const doneSummary = 'Bandagenda: al uitgevoerd';
const ticketForm = /^[0-9a-fA-F-]{36}$/;

const length = (text) => [...text].length;
const cut = (text, most) => [...text].slice(0, most).join('');
const isText = (value, most) => typeof value === 'string' && length(value) <= most;

function texts(value) {
  if (value === undefined) return [];
  if (!Array.isArray(value) || value.length > 30 || !value.every((line) => isText(line, 300))) throw new Error(invalidCard);
  return value.slice();
}

export function serverCard(value) {
  if (!value || typeof value !== 'object' || Array.isArray(value)) throw new Error(invalidCard);
  if (value.already_done === true) {
    const summary = value.summary === undefined ? doneSummary : value.summary;
    if (!isText(value.content, 8000) || !isText(summary, 200)) throw new Error(invalidCard);
    return { already_done: true, content: value.content, summary };
  }
  if (typeof value.ticket !== 'string' || !ticketForm.test(value.ticket) || typeof value.title !== 'string')
    throw new Error(invalidCard);
  const reason = value.reason === undefined ? '' : value.reason;
  if (typeof reason !== 'string') throw new Error(invalidCard);
  return {
    ticket: value.ticket,
    title: cut(value.title, 160),
    lines: texts(value.lines),
    warnings: texts(value.warnings),
    reason: cut(reason, 300),
  };
}

// What the assistant did on this device, kept in the page's storage under
// "mirl.journal.v1": the latest 200 entries, oldest first. A damaged or
// missing list reads as empty; a storage that refuses the write keeps the
// journal as it was.

export const journalKey = 'mirl.journal.v1';
export const journalLimit = 200;

export function createJournal(storage, now = () => new Date()) {
  const list = () => {
    try {
      const entries = JSON.parse(storage.getItem(journalKey) || '[]');
      return Array.isArray(entries) ? entries : [];
    } catch {
      return [];
    }
  };
  const add = ({ conversation = null, tool, input = null, outcome, detail = '' }) => {
    const entries = [...list(), { at: now().toISOString(), conversation, tool, input, outcome, detail }];
    try {
      storage.setItem(journalKey, JSON.stringify(entries.slice(-journalLimit)));
    } catch {
      // A full or closed storage: the journal is a convenience, the action stands.
    }
  };
  return { list, add };
}

// Storage writes of the replica, one after the other: each takes the record
// to write when its turn comes (none: nothing to write) and merges it with
// what is stored then.

export function changeStore(storage) {
  let chain = Promise.resolve();
  return (key, take, merge) => {
    const turn = chain.then(async () => {
      const taken = take();
      if (!taken) return { taken, value: null };
      const value = await storage.update(key, (stored) => merge(stored, taken));
      return { taken, value };
    });
    chain = turn.catch(() => {});
    return turn;
  };
}

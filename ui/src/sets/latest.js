// Only the answer to the latest question counts: `ask` gives a check that
// holds until the next question is asked, or until `drop`.
export function latestOnly() {
  let serial = 0;
  return {
    ask() {
      serial += 1;
      const mine = serial;
      return () => mine === serial;
    },
    drop() {
      serial += 1;
    },
  };
}

// Who the member profile belongs to: the identity asked again on every
// look, one look after the other, and a change of access that forgets the
// member until the next look. A look that a later change overtook changes
// nothing.

import { isObject, hollow } from './tree.js';

export function sameIdentity(a, b) {
  return Boolean(a && b && a.namespace === b.namespace && a.member === b.member);
}

function validIdentity(value) {
  return isObject(value) && typeof value.namespace === 'string' && typeof value.member === 'string' && value.namespace && value.member
    ? { namespace: value.namespace, member: value.member }
    : null;
}

// `identity()` answers the member; `seed(identity)` the data a profile
// never synced starts from. `left()` hears that the member is gone,
// `entered()` that another member came.
export function createIdentityWatch({ identity, replica, seed, left, entered }) {
  let current = null;
  let context = 0;
  let lookedUp = -1;
  let switching = Promise.resolve();

  async function seedNew(found, asked) {
    let offered = null;
    try {
      offered = await seed(found);
    } catch {}
    if (asked === context && isObject(offered) && !hollow(offered)) await replica.seed(offered);
  }

  async function switchTo() {
    const asked = context;
    let found = null;
    try {
      found = validIdentity(await identity());
    } catch {}
    if (asked !== context) return;
    lookedUp = asked;
    if (!found) {
      if (current) {
        current = null;
        left();
        replica.clearIdentity();
      }
      return;
    }
    if (sameIdentity(found, current)) return;
    current = found;
    entered();
    await replica.setIdentity(found.namespace, found.member);
    if (asked !== context || replica.snapshot().revision !== null) return;
    await seedNew(found, asked);
  }

  function observe() {
    switching = switching.then(switchTo).catch(() => {});
    return switching;
  }

  // After a login or a renewal the member is looked up again; an edit made
  // meanwhile waits for that instead of being lost and then undone by the
  // profile applied back. Null when no member is known after the last look.
  function memberKnown() {
    if (current) return switching;
    return lookedUp === context ? null : observe();
  }

  function accessChanged() {
    context += 1;
    current = null;
    left();
    replica.clearIdentity();
  }

  return { current: () => current, observe, memberKnown, accessChanged };
}

// The member profile replica for the pages that keep one, as
// `window.MemberProfileReplica`.

import { MemberProfileReplica } from './profile/replica.js';

window.MemberProfileReplica = MemberProfileReplica;

// The profile's roads through the native program: `member-profile/cloud`
// for the online copy and `member-profile/lan` for the band Wi-Fi journal.

import { cloudAnswer, cloudBody, journalAnswer } from './answers.js';

export function nativeTransport(api) {
  const ask = async (method, namespace, member, envelope, ifMatch) =>
    cloudAnswer(await api('member-profile/cloud', cloudBody(method, envelope, ifMatch)), namespace, member);
  return {
    get: (namespace, member) => ask('GET', namespace, member),
    put: (namespace, member, envelope, { ifMatch } = {}) => ask('PUT', namespace, member, envelope, ifMatch),
  };
}

export function nativeJournal(api) {
  return {
    async exchange({ namespace, member }, snapshot) {
      return journalAnswer(await api('member-profile/lan', { snapshot }), namespace, member);
    },
  };
}

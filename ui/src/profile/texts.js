// The member profile's own messages, as the user reads them.

export const texts = {
  forbiddenKey: 'Profieldata bevat een niet-toegestane sleutel.',
  tooDeep: 'Profieldata is te diep genest.',
  badValue: 'Profielwaarde is ongeldig of te groot.',
  badSection: 'Niet-toegestane profielsectie.',
  badPath: 'Ongeldig profielpad.',
  badEnvelope: 'Ongeldig persoonlijk profielantwoord.',
  badConfirmed: 'Bevestigde LAN-profielbasis is ongeldig.',
  badPatch: 'LAN-profielpatch is ongeldig.',
  badFrame: 'LAN-profieljournal hoort niet bij dit lid of is ongeldig.',
  unwritableFrame: 'Ongeldig LAN-profieljournal.',
  frameTooLarge: 'LAN-profieljournal is te groot.',
  badStorage: 'Profielopslag moet get/update ondersteunen.',
  badTransport: 'Profieltransport moet get/put ondersteunen.',
  invalid: 'Ongeldige ',
  noIdentity: 'Meld je eerst met je eigen naam aan.',
  tooManyPending: 'Er zijn te veel niet-gesynchroniseerde profielwijzigingen.',
  keptApart: 'Je eerdere instellingen zijn apart bewaard bij Bewaarde offline wijziging en zijn niet online toegepast.',
  noNewRevision: 'Serverprofiel heeft geen nieuwe revisie bevestigd.',
  stillKept: 'Er staan nog eerdere instellingen bij Bewaarde offline wijziging.',
  syncFailed: 'Profielsynchronisatie mislukt.',
};

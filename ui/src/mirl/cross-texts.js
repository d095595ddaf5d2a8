// The texts of the assistant's cross-app requests in a browser.

export const texts = Object.freeze({
  asleep: 'App gepauzeerd',
  unknownApp: 'Onbekende app',
  mixlaneNotReady: 'Open Mixlane in deze browser, meld je aan en kies je eigen naam.',
  otherBand: 'De twee webapps zijn aan verschillende bands gekoppeld.',
  badRead: 'Ongeldige leesactie',
  unknownRead: 'Onbekende leesfunctie',
  unknownAction: 'Onbekende actie',
  synced: 'Webbibliotheek opnieuw gelezen. Geen mixer- of MIDI-opdracht.',
  rechecked: 'Webverbinding opnieuw gecontroleerd. Geen instellingen gewijzigd.',
  smallOnly:
    'Je kunt alleen synchroniseren of de band- en internetverbinding opnieuw controleren. De mixerverbinding beheren kan alleen in de geïnstalleerde Mixlane-app met Beheerrechten.',
  followingLive: 'Kies eerst Zelf bedienen via een apart bevestigd voorstel.',
  noSet: 'Zezododa ontbreekt',
  noSong: 'Nummer ontbreekt',
  emptyList: 'De lijst is leeg',
  allSongs: 'Alle nummers',
  expired: 'Voorstel verlopen of gegevens veranderd; niets uitgevoerd.',
  executed: 'Uitgevoerd op deze webapp. Geen opdracht naar de native nummerleider of MIDI.',
  onlyHere: 'Alleen Zezododa op dit toestel verandert. Andere bandleden en de Zezododa-leider blijven ongewijzigd.',
  webWarning: 'Geen MIDI op dit webapparaat. Voorstel vervalt na 45 seconden.',
});

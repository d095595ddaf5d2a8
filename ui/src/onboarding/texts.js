// The onboarding screens' Dutch texts, byte for byte.

export const texts = {
  title: 'Aanmelden bij DIVADI',
  choose: 'Kies je naam',
  chooseFirst: 'Kies je naam.',
  password: 'Bandwachtwoord',
  member: 'Naam',
  signIn: 'AANMELDEN',
  signingIn: 'Aanmelden…',
  signedInAs: 'Aangemeld als ',
  keptOnUpdate: '. Je toegang blijft bij updates bewaard.',
  signedInNoMember: 'Aangemeld. Je toegang en gegevens blijven op dit toestel bewaard.',
  access: 'Bandtoegang',
  repair: 'HERSTEL BANDVERBINDING',
  repairSubmit: 'VERBINDING HERSTELLEN',
  repairHint: 'Meld je opnieuw aan om de bandverbinding te controleren. Je bibliotheek en vaste gebruiker blijven behouden.',
  whoAmI: 'WIE BEN IK',
  whoAmISubmit: 'BEVESTIG MIJN NAAM',
  whoAmIHint:
    'Kies jouw naam en vul het bandwachtwoord in. Koppeling, bibliotheek, bewaarde mixes en Beheerrechten blijven behouden.',
  cancel: 'ANNULEREN',
  invalidAddress: 'Dit DIVADI-adres is niet geldig.',
  expiredAddress: 'Dit DIVADI-adres is verlopen of ongeldig.',
};

// The invitation scanner of the browser web app.
export const scanTexts = {
  heading: 'Koppelcode scannen',
  close: 'SLUIT',
  photo: 'Kies een QR-foto',
  opening: 'Camera openen…',
  aim: 'Richt de camera op jouw DIVADI-QR.',
  decoderFailed: 'QR-lezer kon niet worden geladen.',
  decoderMissing: 'QR-lezer niet beschikbaar.',
  noCamera: 'Camera niet beschikbaar of geen toestemming. Kies een QR-foto of gebruik Koppel mij.',
  photoTooLarge: 'Kies een foto van maximaal 12 MB.',
  photoUnreadable: 'QR-foto niet leesbaar.',
  photoNoCode: 'Geen DIVADI-QR gevonden. Kies een andere foto.',
};

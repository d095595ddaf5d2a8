// The troubleshooting card the assistant panel shows without internet:
// short steps for what goes wrong on stage, in the order a band meets them.

export const storingskaart = Object.freeze({
  version: '2026-10-24.1',
  markdown: `## 7. Storingskaart

### X32 of Mixlane offline
- Kijk of de mixer aan staat en of het netwerkkabeltje vastzit.
- Open Mixlane opnieuw en wacht tot de mixer groen staat.
- Blijft hij weg: herstart de router van de band en daarna Mixlane.

### Zezododa volgt de leider niet
- Kijk in Instellingen → Nummerkeuze of **Volgen** aan staat.
- Staat er **Zelf bedienen**, kies dan weer Volgen.
- Zit dit toestel op de band-wifi? Zonder band-wifi ziet het de leider niet.

### Webtoegang herstellen of uitloggen
- Vraag een bandlid met een gekoppeld toestel om een nieuwe QR-code.
- Uitloggen wist alleen de gegevens van de webapp op dit toestel.

### Webapp offline of live verbinding weg
- De webapp werkt door met de laatst bekende bibliotheek.
- Druk op **OPNIEUW** in de bandbalk zodra de band-wifi terug is.

### Mirl of internet via Brug werkt niet
- Mirl heeft internet nodig via een toestel dat aan de online bibliotheek gekoppeld is.
- Kijk of dat toestel aan staat en niet gepauzeerd is.
- Deze storingskaart werkt altijd, ook zonder internet.

### Songtitels zijn wit
- Wit betekent: nog geen kleur voor jouw instrument.
- Kies je eigen naam in je profiel; de kleuren komen dan terug.

### Sampleknop of USB-opname niet beschikbaar
- Samples en opnamen lopen via het toestel met de USB-aansluiting.
- Kijk of de USB-stick of het audiokastje goed vastzit en herstart dat toestel.

### Recorder meldt een onzekere USB-status
- Stop niet halverwege een nummer; wacht tot de melding verdwijnt.
- Controleer na de show de opname op het toestel zelf.

### Ik hoor de verkeerde IEM-mix
- Kijk in Mixlane of je eigen naam gekozen is.
- Kies zo nodig opnieuw je naam; je mix komt dan terug.

### Soundcheck toont geen of weinig signaal
- Kijk of de kabel in de juiste ingang zit en of phantom power nodig is.
- Vraag de beheerder van de band de ingang in Mixlane te controleren.

### Hulp of een update nodig
- Instellingen → Hulp opent de ingebouwde hulp.
- Updates staan in Instellingen onder **Updates**.
`,
});

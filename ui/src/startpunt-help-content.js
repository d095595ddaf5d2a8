// The built-in start-point help as one HTML text of our own (no outside
// text in it): `window.DivadiStartpuntContent`.

const content = `
<section class="fqhelp-section">
  <h3>DIVADI in 1 minuut</h3>
  <p class="fqhelp-lead">Voor een gewone repetitie</p>
  <ol>
    <li>Verbind met het wifi-netwerk van de band (DIVADI-band).</li>
    <li>Open Mixlane en controleer je eigen mix.</li>
    <li>Zet de balans met de faders; met <b>Mijn volume</b> regel je je eigen totaal.</li>
    <li>Bewaar de balans als A of B onder <b>Mixopties</b>.</li>
  </ol>
  <h4>Nummer en songtekst</h4>
  <p>Open Zezododa en kies <b>Volgen</b> (of <b>Zelf bedienen</b> om zelf te kiezen). Tik op een nummer om het te kiezen en tik twee keer voor de songtekst.</p>
  <p>Meeluisteren bij een ander stop je met <b>TERUG NAAR MIJN MIX</b>.</p>
  <p>Elke app legt zichzelf uit: kijk bij twijfel naar de melding in beeld.</p>
</section>
<section class="fqhelp-section">
  <h3>Iets werkt niet?</h3>
  <details><summary>Mixlane is offline</summary>
    <p>Controleer het wifi-netwerk, de mixer en de kabel. Open de geïnstalleerde Mixlane-app die met de mixer verbindt, lees de melding en maak opnieuw verbinding.</p></details>
  <details><summary>Het nummer volgt niet</summary>
    <p>Zit op hetzelfde wifi-netwerk, houd Zezododa open op het leidende toestel en kies <b>Volgen</b>. Met <b>Mij volgen</b> wordt een toestel de leider.</p></details>
  <details><summary>Mirl of internet werkt niet</summary>
    <p>Lees de precieze melding. Controleer de aparte brugtelefoon, de mobiele data en de bandbrug. Groen is bevestigd direct internet, lichtblauw een bevestigde mobiele tunnel, rood geen bevestigde route.</p></details>
  <details><summary>Naam, rechten of uitloggen</summary>
    <p>Kies je vaste naam met <b>Wie ben ik</b> en bevestig met het bandwachtwoord. Beheerrechten horen bij het toestel en worden online gecontroleerd. In de webapp wist uitloggen onder de bandverbinding de lokale appgegevens van dat webadres.</p></details>
  <details><summary>Een andere scène op de X32</summary>
    <p>Mixlane leest de mix binnen enkele seconden opnieuw; namen en kleuren kunnen ongeveer 30 seconden achterlopen. A/B en de soundcheckbasis blijven apart. Verkeerde routing blokkeert de bediening. De recorder volgt de USB-status. Het nummer in Zezododa verandert niet.</p></details>
</section>`;

window.DivadiStartpuntContent = content;

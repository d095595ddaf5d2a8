// The LAN page's choice between following the band's device and browsing
// on its own (or leading): the choice is made at the device, then the
// library is exchanged again; a failure keeps the choice shown as it holds.

export function startFollowChoice(runtime, panel, tell) {
  const { exchange, showMode } = runtime;
  const setChoice = () => {
    panel.choice.value = showMode.following ? 'follow' : 'self';
  };
  async function choose(mode) {
    exchange.stopFollowing();
    panel.choice.disabled = true;
    runtime.render();
    try {
      await showMode.choose(mode);
      await exchange.exchange();
      return true;
    } catch (error) {
      tell(error);
      return false;
    } finally {
      setChoice();
      panel.choice.disabled = false;
      runtime.render();
    }
  }
  runtime.chooseFollow = choose;
  setChoice();
  panel.choice.addEventListener('change', () => choose(panel.choice.value));
  panel.lead.addEventListener('click', () => choose('lead'));
}

// The song choice of a page that follows the band live: stepping (the
// page's and the reader's), the set choice and the song buttons. A watch in
// the page records every moment one of them was offered, also one undone
// in the same task, that no look from outside would catch, and any end of
// following meanwhile.

// Starts the watch in `page`, which follows live by then.
export function watchChoiceLock(page) {
  return page.evaluate(() => {
    const ids = ['previous', 'next', 'readerPrevious', 'readerNext', 'setSelect'];
    const songs = document.getElementById('songs');
    const watched = (node) => ids.includes(node.id) || node.matches('button.song');
    const name = (node) => (node.matches('button.song') ? `song ${node.querySelector('.song-title')?.textContent}` : node.id);
    const following = (classes) => String(classes ?? '').split(' ').includes('following-live');
    const seen = [];
    const offered = (node, when) => seen.push(`${name(node)} offered ${when}`);
    // Each record holds the value before it; the value after it is the
    // next record's of that node, or the node's own now.
    const take = (records) => {
      const after = new Map();
      const disabledAfter = (node) => (after.has(node) ? after.get(node) : node.hasAttribute('disabled'));
      for (const record of [...records].reverse()) {
        const node = record.target;
        if (record.type === 'childList') {
          if (!songs.contains(node) && node !== songs) continue;
          for (const added of record.addedNodes) {
            if (added.nodeType !== Node.ELEMENT_NODE) continue;
            const buttons = added.matches('button.song') ? [added] : added.querySelectorAll('button.song');
            for (const button of buttons) if (!disabledAfter(button)) offered(button, 'when listed');
          }
        } else if (record.attributeName === 'class' && node === document.body) {
          const classes = after.has(node) ? after.get(node) : node.className;
          if (following(record.oldValue) && !following(classes)) seen.push('following ended');
          after.set(node, record.oldValue);
        } else if (record.attributeName === 'disabled' && watched(node)) {
          if (record.oldValue !== null && !disabledAfter(node)) offered(node, 'by a change');
          after.set(node, record.oldValue !== null);
        }
      }
    };
    for (const node of document.querySelectorAll('#songs button.song, #' + ids.join(', #'))) {
      if (!node.disabled) offered(node, 'as the watch began');
    }
    const observer = new MutationObserver(take);
    observer.observe(document.body, {
      subtree: true,
      childList: true,
      attributeFilter: ['disabled', 'class'],
      attributeOldValue: true,
    });
    window.choiceLockSeen = () => {
      take(observer.takeRecords());
      return [...seen];
    };
    window.choiceLockStop = () => observer.disconnect();
  });
}

// What the watch saw so far: an empty list while the choice stayed locked.
export function choiceOffers(page) {
  return page.evaluate(() => window.choiceLockSeen());
}

export function stopChoiceWatch(page) {
  return page.evaluate(() => window.choiceLockStop());
}

// The song choice's controls on the page that are offered now, by name.
export function offeredChoice(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('#previous, #next, #readerPrevious, #readerNext, #setSelect, #songs button.song')]
      .filter((node) => !node.disabled)
      .map((node) => node.id || node.querySelector('.song-title').textContent),
  );
}

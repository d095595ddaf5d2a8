// The recordings that exist as built-in samples. Placeholders until the
// band's own recordings are known: the program's own catalogue lists the
// same ten entries, and both change together.
(function () {
  'use strict';

  var entries = [
    { recording_id: 'PH0001', file: 'ZVS_PH0001.wav', label: 'Plaatshouder-sample 1', songs: [{ source_id: 'PHS001', title: 'Plaatshouder 1' }], folder: 'DIVADI-Samples' },
    { recording_id: 'PH0002', file: 'ZVS_PH0002.wav', label: 'Plaatshouder-sample 2', songs: [{ source_id: 'PHS002', title: 'Plaatshouder 2' }], folder: 'DIVADI-Samples' },
    { recording_id: 'PH0003', file: 'ZVS_PH0003.wav', label: 'Plaatshouder-sample 3', songs: [{ source_id: 'PHS003', title: 'Plaatshouder 3' }], folder: 'DIVADI-Samples' },
    { recording_id: 'PH0004', file: 'ZVS_PH0004.wav', label: 'Plaatshouder-sample 4', songs: [{ source_id: 'PHS004', title: 'Plaatshouder 4' }], folder: 'DIVADI-Samples' },
    { recording_id: 'PH0005', file: 'ZVS_PH0005.wav', label: 'Plaatshouder-sample 5', songs: [{ source_id: 'PHS005', title: 'Plaatshouder 5' }], folder: 'DIVADI-Samples' },
    { recording_id: 'PH0006', file: 'ZVS_PH0006.wav', label: 'Plaatshouder-sample 6', songs: [{ source_id: 'PHS006', title: 'Plaatshouder 6' }], folder: 'DIVADI-Samples' },
    { recording_id: 'PH0007', file: 'ZVS_PH0007.wav', label: 'Plaatshouder-sample 7', songs: [{ source_id: 'PHS007', title: 'Plaatshouder 7' }], folder: 'DIVADI-Samples' },
    { recording_id: 'PH0008', file: 'ZVS_PH0008.wav', label: 'Plaatshouder-sample 8', songs: [{ source_id: 'PHS008', title: 'Plaatshouder 8' }], folder: 'DIVADI-Samples' },
    { recording_id: 'PH0009', file: 'ZVS_PH0009.wav', label: 'Plaatshouder-sample 9', songs: [{ source_id: 'PHS009', title: 'Plaatshouder 9' }], folder: 'DIVADI-Samples' },
    { recording_id: 'PH0010', file: 'ZVS_PH0010.wav', label: 'Plaatshouder-sample 10', songs: [{ source_id: 'PHS010', title: 'Plaatshouder 10' }], folder: 'DIVADI-Samples' },
  ];

  window.DivadiSampleCatalog = Object.freeze(entries.map(function (entry) {
    return Object.freeze(entry);
  }));
})();

// The fixed texts that the browser shares byte for byte with the band's
// devices and the maker's service. The native side holds the same values in
// browser-bridge/constants.hpp and core/maker_origin.hpp; a unit test
// compares the two.

export { makerOrigin } from '../lib/maker-origin.js';
// A bridge's host name is "<id>.<service>." followed by this domain.
export const bridgeDomain = 'divadi.local';
export const grantTag = 'divadi-grant-1';
export const browserProofTag = 'divadi-webkey-v1';
export const localAccessTag = 'divadi-local-access-1';
export const localSessionTag = 'divadi-local-session-1';
export const localDiscoveryTag = 'divadi-local-discovery-1';
// The proof of a directory request to the maker's service.
export const directoryProofTag = 'divadi-webdir-v1';
// Signed requests to the maker's onboarding service (the native side signs
// its own with the same tag).
export const onboardingProofTag = 'divadi-onboard-1';

export const browserProtocol = 'divadi-browser-1';
export const localBrowserProtocol = 'divadi-local-browser-1';
export const directoryProtocol = 'divadi-browser-directory-1';
export const localHttpPorts = Object.freeze({ setlist: 17775, mix: 17774 });

// The online library: the first field of a device code and the manifest's
// protocol, the device token's prefix, and the tag of the browser's proof
// on each online request (what the maker's service checks).
export const cloudLabel = 'divadi-cloud-1';
export const cloudTokenPrefix = 'divadi_token1_';
export const cloudProofTag = 'divadi-webcloud-v1';

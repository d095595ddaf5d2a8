// The maker's one origin, as core/maker_origin.hpp names it for the native
// side (a unit test holds the two equal): the start page and the update
// files live there.

export const makerOrigin = 'https://divadi.nl';

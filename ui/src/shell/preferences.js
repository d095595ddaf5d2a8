// `DivadiSetlistPreferences`: the reader preferences a member profile
// stores, gathered from the song colours, the presentation and the reader,
// and given back to them. Each is read at use: all are optional.

import { page } from './page-state.js';

function valueOf(member, owner) {
  return typeof member === 'function' ? member.call(owner) : member;
}

function profileOf(screen) {
  return screen && typeof screen.profile === 'function' ? screen.profile() : {};
}

function profile() {
  const colors = window.DivadiSongColors;
  const colorProfile = colors && typeof colors.profile === 'function' ? colors.profile() : null;
  const colorMode = (colorProfile && colorProfile.colorMode) || (colors && valueOf(colors.instrument, colors)) || 'bass';
  return Object.assign({ colorMode }, profileOf(page.presentation), profileOf(window.DivadiReader));
}

function applyProfile(value, member) {
  const colors = window.DivadiSongColors;
  const given = value || {};
  if (member !== undefined && colors && typeof colors.setMember === 'function') colors.setMember(member);
  if ((given.colorMode === 'bass' || given.colorMode === 'guitar') && colors && typeof colors.applyProfile === 'function') {
    colors.applyProfile({ colorMode: given.colorMode });
  }
  const { presentation } = page;
  if (presentation && typeof presentation.applyProfile === 'function') presentation.applyProfile(given);
  const reader = window.DivadiReader;
  if (reader && typeof reader.applyProfile === 'function') reader.applyProfile(given);
}

export const preferences = { profile, applyProfile };

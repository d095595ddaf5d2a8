// The browser web app's enrolment, as an ES module: `Enrollment` signs the
// requests to the maker's onboarding service and draws the join request's
// QR code.

export { Enrollment } from './onboarding/enrollment.js';

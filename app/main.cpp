/*
 * Hands over to `app::run`, whose result becomes the exit status.
 */
#include "app/run.hpp"

int main() { return app::run(); }

/*
 * Hands control to `run` and exits with status 0 when it returns.
 */
#include "app/run.hpp"

int main() { tavrena::run(); }

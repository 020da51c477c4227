#include "lib/run.hpp"

int main() { tavrena::run(); }

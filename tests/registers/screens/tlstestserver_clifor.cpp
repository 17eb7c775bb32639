// The loopback HTTPS server of the look-up tests, shared with the register screens' tests.
#include "../tlstestserver.cpp"

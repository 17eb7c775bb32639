// The loopback HTTPS server of the look-up tests, shared with the collection tests.
#include "../registers/tlstestserver.cpp"

// The loopback HTTPS server of the look-up tests, for the index update.
#include "../../registers/tlstestserver.cpp"

#pragma once

// Fills the registry of data corrections, in the order the corrections
// screen lists them; a second call registers nothing.
void RegistraCorrecoesSistema();

#pragma once

// Puts the purchasing services that lower areas call through their own small
// interfaces (the requisitions generated from sales orders) in place. Called
// at start-up and by the tests that need them. Safe to call more than once.
void InstalaCompras();

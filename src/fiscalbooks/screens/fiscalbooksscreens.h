#pragma once

// The fiscal and accounting screens, registered by class name.
void RegisterFiscalbooksScreens();

#pragma once

// The screens of the exchange with outside systems, registered by class name.
void RegisterIntegrationScreens();

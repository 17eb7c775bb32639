#pragma once

// The equipment and field-service screens, registered for the action list.
void RegisterFieldserviceScreens();
// The area's services the program installs at start: the data modules.
void InstalaManutencao();

#pragma once

// Gives order printing the report generator's report host: a report-pack
// template is opened only from the program's reports folder.
void InstalaImpressaoPedidos();
